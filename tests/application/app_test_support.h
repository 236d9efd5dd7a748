// Fixtures of the application tests: fake modes, a mode factory that records them, log capture.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "../core/test_support.h"
#include "application/application.h"
#include "application/application_mode.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/timer.h"

namespace app_test {

// Counts its slot calls; init's result and the command role are set by the test.
class fake_mode : public application_mode {
public:
    bool init() override {
        ++inits;
        return init_result;
    }
    bool update() override {
        ++updates;
        return true;
    }
    void enter() override { ++enters; }
    void exit() override { ++exits; }
    bool is_command_processor() const override { return processes_commands; }

    int inits = 0;
    int updates = 0;
    int enters = 0;
    int exits = 0;
    bool init_result = true;
    bool processes_commands = false;
};

// Makes fake modes and keeps a view of each; creations counts the factory calls per index.
struct fake_mode_factory {
    std::array<std::shared_ptr<fake_mode>, 4> made{};
    std::array<int, 4> creations{};
    std::array<bool, 4> init_results{true, true, true, true};
    std::array<bool, 4> command_roles{false, false, true, false};

    sim_application::mode_factory factory() {
        return [this](int index) -> std::shared_ptr<application_mode> {
            auto mode = std::make_shared<fake_mode>();
            mode->init_result = init_results[index];
            mode->processes_commands = command_roles[index];
            made[index] = mode;
            ++creations[index];
            return mode;
        };
    }
};

// The global application as a fresh process has it: no modes, no world, the program's own mode
// factory and a clean exit code. Fixtures that use it call this in their tear-down.
inline void reset_global_application() {
    auto &application = global_application();
    application.shut_down();
    application.set_mode_factory(make_application_mode);
    application.set_exit_code(exit_code::success);
    global_log_sink().start_over();
    // "deltaoverride" in a run's profile imposes the step on the process-wide clock
    timer_set_delta_override(frame_clock::no_override);
}

// Fresh settings, and both logs written into a scratch directory that is also the working directory.
class logged_scratch {
public:
    logged_scratch() : switch_(scratch_.path()) {
        global_settings() = sim_settings{};
        global_settings().debuglog = 1; // files only
        global_log_sink().set_working_directory(scratch_.path().string());
    }
    ~logged_scratch() { global_log_sink().set_working_directory(""); }

    std::string log() const { return test_support::read_file(scratch_.path() / "log.txt"); }
    std::string errors() const { return test_support::read_file(scratch_.path() / "errors.txt"); }
    test_support::scratch_directory const &scratch() const { return scratch_; }

private:
    test_support::scratch_directory scratch_;
    test_support::working_directory switch_;
};

} // namespace app_test
