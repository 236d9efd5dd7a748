// The scenario loader mode: one loading slice per frame, then the driving mode.
#include "application/scenarioloader_mode.h"

#include <chrono>
#include <string>

#include "application/application.h"
#include "application/scenarioloader_ui.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/translation.h"
#include "gfx/gfx_renderer.h"
#include "simulation/scenario_clock.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"

namespace {

// Loads a scenario in slices, one per update call, so that the frame loop keeps running meanwhile.
// Entering the mode draws the loading screen; updates then wait for the seed, begin the load once
// and continue it until no work remains. The loader state and start time live in the mode between
// frames, and the work goes through replaceable services. A finished load gives way to the driving
// mode, a failed one sets the failure exit code.
constexpr std::int64_t ticks_per_second = 10'000'000;

// The cast cuts the clock's own resolution down to whole 100-ns ticks, so 1.5 seconds become
// 15,000,000.
std::int64_t system_ticks() {
    using ticks = std::chrono::duration<std::int64_t, std::ratio<1, ticks_per_second>>;
    return std::chrono::duration_cast<ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace

scenarioloader_mode::loading_services scenarioloader_mode::default_services() {
    return {
        [](std::string const &scenario) { return simulation::global_state().load_begin(scenario); },
        [](loader_state_ptr &state) { return simulation::global_state().load_continue(state); },
        system_ticks,
    };
}

scenarioloader_mode::scenarioloader_mode(loading_services services) : services(std::move(services)) {
    // Kept under its concrete type until the background is loaded, then moved into the mode's
    // interface pointer.
    auto layer = std::make_shared<scenarioloader_ui>();
    layer->load_random_background();
    user_interface = std::move(layer);
}

scenarioloader_mode::~scenarioloader_mode() = default;

void scenarioloader_mode::set_scenario_title() {
    auto const &settings = global_settings();
    global_application().set_title(settings.application_name + " (" + settings.sceneryfile + ")");
}

void scenarioloader_mode::enter() {
    auto &application = global_application();
    application.set_cursor_mode(cursor_mode::normal);
    simulation_started = false;
    // Cleared on every entry, so readiness left by an earlier scenario does not carry over to this
    // load.
    simulation::is_ready = false;
    user_interface->set_background("logo");
    set_scenario_title();
    user_interface->show_progress(0.f, 0.f);
    user_interface->progress_text = global_translation_table().lookup("Loading scenery");
    // the loading screen exists before the first slice
    if (auto &renderer = global_renderer()) {
        renderer->Render_Frame();
    }
}

bool scenarioloader_mode::update() {
    auto &application = global_application();
    if (!global_settings().seed_ready) {
        // a network client waits for the server's hello
        return true;
    }
    try {
        if (load_slice()) {
            return true;
        }
    } catch (invalid_scenery_exception const &) {
        report_error("Bad init: scenario loading failed");
        application.set_exit_code(exit_code::failure);
        application.leave_mode();
        return true;
    }
    // Whole seconds, rounded down: 25,900,000 ticks are logged as 2.
    auto const seconds = (services.now_ticks() - load_start) / ticks_per_second;
    write_log_str("Scenario loading time: " + std::to_string(seconds) + " seconds", log_types::generic);
    // Leaving comes first, so the driving mode takes the loader's place on the stack instead of
    // lying on top of it.
    application.leave_mode();
    application.enter_mode(mode_index::driver);
    return true;
}

// True while the scenario has more to read.
bool scenarioloader_mode::load_slice() {
    // Runs while there is no loader state, so normally on the first slice only; that same call
    // goes on to do the first piece of loading.
    if (!loader_state) {
        auto const &settings = global_settings();
        write_log_str("using simulation seed: " + std::to_string(settings.randomseed), log_types::generic);
        write_log_str("using simulation starting timestamp: " + std::to_string(settings.starting_timestamp),
                      log_types::generic);
        // a client's "sceneryfile" may have come with the server's hello
        set_scenario_title();
        write_log_str("\nLoading scenario \"" + settings.sceneryfile + "\"...", log_types::generic);
        load_start = services.now_ticks();
        loader_state = services.load_begin(settings.sceneryfile);
    }
    return services.load_continue(loader_state);
}

void scenarioloader_mode::exit() {
    // After a normal load the timestamp is final, because no slice runs before the seed and
    // starting time are marked ready.
    scenario_clock::init(global_settings().starting_timestamp);
    global_environment().init();
}
