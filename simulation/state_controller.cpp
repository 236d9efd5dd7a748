// The simulation state stand-in: scenario "config" blocks and the four simulation commands it runs.
#include "simulation/state_controller.h"

#include <string_view>

#include "application/application.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/file_resolver.h"
#include "core/parser.h"
#include "core/settings.h"

namespace simulation {

bool is_ready = false;

deserializer_state::deserializer_state() = default;
deserializer_state::~deserializer_state() = default;

state_controller &global_state() {
    static state_controller controller;
    return controller;
}

std::shared_ptr<deserializer_state> state_controller::load_begin(std::string const &scenario_name) {
    // The name may come from a server's hello, so it has to stay inside the data tree.
    auto const path = resolve_file_path("scenery/" + scenario_name, path_origin::content);
    if (path.empty()) {
        throw invalid_scenery_exception("cannot load scenery");
    }
    auto state = std::make_shared<deserializer_state>();
    state->scenario_name = scenario_name;
    state->input = std::make_unique<cParser>(path, cParser::source_kind::file);
    if (state->input->stream_failed()) {
        throw invalid_scenery_exception("cannot load scenery");
    }
    return state;
}

bool state_controller::load_continue(std::shared_ptr<deserializer_state> &state) {
    if (!state || !state->input) {
        return false;
    }
    auto &input = *state->input;
    for (auto token = input.next_token(); !token.empty(); token = input.next_token()) {
        if (token == "config") {
            global_settings().parse(input, sim_settings::origin::scenario);
        }
    }
    state->input.reset();
    return false;
}

namespace {

void toggle_pause() {
    auto &flags = global_settings().pause_flags;
    if ((flags & 1) != 0) {
        flags &= ~1;
    } else {
        flags ^= 2;
    }
}

void set_focus_pause(double param1) {
    auto &flags = global_settings().pause_flags;
    if (param1 == 1.0) {
        flags &= ~4;
    } else {
        flags |= 4;
    }
}

void execute(command_packet const &packet) {
    if (packet.action == command_action::release) {
        return;
    }
    auto const *info = find_command(packet.command);
    if (info == nullptr) {
        return;
    }
    std::string_view const name = info->name;
    if (name == "pausetoggle") {
        toggle_pause();
    } else if (name == "focuspauseset") {
        set_focus_pause(packet.param1);
    } else if (name == "debugtoggle") {
        debug_mode = !debug_mode;
    } else if (name == "quitsimulation") {
        global_application().request_quit(true);
    }
}

} // namespace

void state_controller::execute_commands() {
    command_packet packet;
    while (global_command_bus().poll(packet, recipient_kind::simulation)) {
        execute(packet);
    }
}

} // namespace simulation
