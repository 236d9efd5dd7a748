// The command line: "-s" scenario and "-v" vehicle, and the build identification text.
#include <cstring>
#include <iostream>
#include <string>

#include "application/application.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "platform/console.h"

#ifndef ZQ_BUILD_TYPE
#ifdef NDEBUG
#define ZQ_BUILD_TYPE "Release"
#else
#define ZQ_BUILD_TYPE "Debug"
#endif
#endif
#ifndef ZQ_COMMIT_TIME
#define ZQ_COMMIT_TIME "unknown"
#endif

namespace {

std::string build_version_text() {
    return std::string("ZQ41 (") + ZQ_BUILD_TYPE + "), (unknown) (committed at " + ZQ_COMMIT_TIME + ")";
}

} // namespace

int sim_application::parse_command_line(int argc, char const *const *argv) {
    auto &settings = global_settings();
    settings.version_text = build_version_text();
    settings.load_file("zq41.ini");
    if ((settings.debuglog & 2) != 0) {
        platform_open_console();
    }
    for (int index = 1; index < argc; ++index) {
        std::string const argument = argv[index];
        bool const scenery = argument == "-s";
        bool const vehicle = argument == "-v";
        if (scenery || vehicle) {
            // an option without its value is ignored
            if (index + 1 < argc) {
                ++index;
                (scenery ? settings.sceneryfile : settings.humanctrlvehicle) = to_lower_copy(argv[index]);
            }
            continue;
        }
        std::cout << "usage: " << (argc > 0 ? argv[0] : "") << " [-s sceneryfilepath]"
                  << " [-v vehiclename]" << std::endl;
        set_exit_code(exit_code::usage);
        return -1;
    }
    return 0;
}
