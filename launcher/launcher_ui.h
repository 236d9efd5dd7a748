// The launcher's GUI layer: the vehicle catalogue, the scanned scenarios, three panels and the main menu.
#pragma once

#include "application/ui_layer.h"
#include "launcher/scenerylist_panel.h"
#include "launcher/skin_database.h"
#include "launcher/scenery_list.h"
#include "launcher/vehiclepicker_panel.h"
#include "ui/keymapper_panel.h"

class launcher_ui : public ui_layer {
public:
    // Loads the catalogue and scans "scenery" once; every panel starts closed.
    launcher_ui();
    ~launcher_ui() override;

    // While the key mapper waits for a binding every key goes to it; otherwise the base keys.
    bool on_key(int key, int action) override;
    // The main menu, which opens and closes the panels and quits.
    void draw_windows() override;

    // Construction order is the order below; the destructor releases them in reverse.
    ui::skin_database database;
    ui::scenery_list scenarios;
    ui::scenerylist_panel scenery_panel;
    ui::keymapper_panel keymapper_panel;
    ui::vehiclepicker_panel vehicle_panel;
};
