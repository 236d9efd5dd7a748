// The command line: "-s" scenario and "-v" vehicle, and the build identification text.
#include <iostream>
#include <optional>
#include <string>

#include "application/application.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "platform/console.h"

#ifndef ZQ_BUILD_TYPE
#ifdef NDEBUG
// Reads the two command line options and builds the version text. read_command_line does the
// parsing for both public steps: check_command_line only judges the words, while
// parse_command_line loads the settings file and then lays the options over it. A word that is
// neither option sets the usage exit code and makes either step return -1.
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

// The words of the command line; the walk stops at the first word that is neither option.
struct command_line_options {
    bool usable = true;
    std::optional<std::string> sceneryfile; // lower-cased
    std::optional<std::string> humanctrlvehicle;
};

// Both values are lower-cased and the last of a repeated option wins. Example: "-s a.scn -v" sets
// the scenery, ignores the trailing "-v" and stays usable.
command_line_options read_command_line(int argc, char const *const *argv) {
    command_line_options options;
    for (int index = 1; index < argc; ++index) {
        std::string const argument = argv[index];
        bool const scenery = argument == "-s";
        bool const vehicle = argument == "-v";
        if (!scenery && !vehicle) {
            options.usable = false;
            break;
        }
        // an option without its value is ignored
        if (index + 1 < argc) {
            ++index;
            (scenery ? options.sceneryfile : options.humanctrlvehicle) = to_lower_copy(argv[index]);
        }
    }
    return options;
}

void print_usage(int argc, char const *const *argv) {
    std::cout << "usage: " << (argc > 0 ? argv[0] : "") << " [-s sceneryfilepath]"
              << " [-v vehiclename]" << std::endl;
}

} // namespace

int sim_application::check_command_line(int argc, char const *const *argv) {
    if (read_command_line(argc, argv).usable) {
        return 0;
    }
    print_usage(argc, argv);
    set_exit_code(exit_code::usage);
    return -1;
}

int sim_application::parse_command_line(int argc, char const *const *argv) {
    auto &settings = global_settings();
    settings.version_text = build_version_text();
    settings.load_file("zq41.ini");
    // The flag is tested after the file is loaded, so a value set there counts.
    if ((settings.debuglog & 2) != 0) {
        platform_open_console();
    }
    // Applied after load_file, so that the command line wins over the file.
    auto const options = read_command_line(argc, argv);
    if (options.sceneryfile) {
        settings.sceneryfile = *options.sceneryfile;
    }
    if (options.humanctrlvehicle) {
        settings.humanctrlvehicle = *options.humanctrlvehicle;
    }
    // Options in front of a bad word are already stored when this returns -1.
    return check_command_line(argc, argv);
}
