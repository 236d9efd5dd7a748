// The key mapper: lists the driving keys, takes a new key for a clicked binding, loads and saves the binding file.
#pragma once

#include <string>

#include "application/driver_keyboard.h"
#include "application/ui_panel.h"
#include "core/command_types.h"

namespace ui {

class keymapper_panel : public ui_panel {
public:
    // Closed; its own bindings initialised from the defaults and the file.
    keymapper_panel();
    ~keymapper_panel() override;

    void draw() override;
    // True when the key became the awaited binding; keys without a name leave the wait on.
    bool on_key_capture(int key);
    // A click on a binding's button: waits for its key, or stops waiting when it already was.
    void on_binding_clicked(command_id command);

    // "ctrl + ", "shift + " and the key name, upper-cased.
    static std::string caption(int binding_key);

    driverkeyboard_input bindings;
    command_id awaited_command = -1;

private:
    void draw_row(command_id command, int binding_key);
};

} // namespace ui
