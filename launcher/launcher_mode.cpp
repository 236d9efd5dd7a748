// The launcher mode's entry and keys.
#include "launcher/launcher_mode.h"

#include "application/application.h"
#include "core/settings.h"
#include "launcher/launcher_ui.h"

// Passes updates and keys on to the launcher_ui layer made in the constructor, and on entry resets
// the cursor, the simulation flag and the title.
launcher_mode::launcher_mode() { user_interface = std::make_shared<launcher_ui>(); }

bool launcher_mode::update() {
    user_interface->update();
    return true;
}

void launcher_mode::enter() {
    auto &application = global_application();
    application.set_cursor_mode(cursor_mode::normal);
    simulation_started = false;
    application.set_title(global_settings().application_name);
}

void launcher_mode::on_key(int key, int, int action, int mods) {
    auto &settings = global_settings();
    // Stored before the layer's call, so its key handling can read this event's modifiers.
    settings.shift_pressed = (mods & 1) != 0;
    settings.ctrl_pressed = (mods & 2) != 0;
    user_interface->on_key(key, action);
}
