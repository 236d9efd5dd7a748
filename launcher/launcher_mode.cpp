// The launcher stand-in: a GUI layer with the base keys and nothing to choose yet.
#include "launcher/launcher_mode.h"

#include "application/application.h"
#include "application/ui_layer.h"
#include "core/settings.h"

launcher_mode::launcher_mode() { user_interface = std::make_shared<ui_layer>(); }

void launcher_mode::enter() {
    auto &application = global_application();
    application.set_title(global_settings().application_name);
    application.set_cursor_mode(cursor_mode::normal);
}

void launcher_mode::on_key(int key, int, int action, int) { user_interface->on_key(key, action); }
