// The process entry: the offline model conversion, or start-up, main loop and shut-down.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "application/application.h"
#include "application/subsystem_hooks.h"
#include "core/logs.h"

namespace {

int run_simulator(int argc, char **argv) {
    auto &application = global_application();
    if (application.start_up(argc, argv) != 0) {
        // no shut-down after a failed start-up
        return application.exit_code() != exit_code::success ? application.exit_code() : exit_code::failure;
    }
    application.main_loop();
    application.shut_down();
    return application.exit_code();
}

} // namespace

int main(int argc, char **argv) {
    // before anything reads settings, scenery or commands; the model conversion reads models too
    register_subsystem_hooks();
    int code = exit_code::success;
    try {
        if (argc == 6 && std::strcmp(argv[1], "-e3d") == 0) {
            code = run_model_conversion(argv);
        } else {
            code = run_simulator(argc, argv);
        }
    } catch (std::bad_alloc const &error) {
        report_error(std::string("Critical error, memory allocation failure: ") + error.what());
        code = exit_code::failure;
    } catch (std::exception const &error) {
        report_error(std::string("Critical error: ") + error.what());
        code = exit_code::failure;
    }
    // without the flush a piped usage line is lost
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
