// The driving mode's GUI layer: its panels and panel keys, the pause popup and the desync window.
#pragma once

#include <string>

#include "application/ui_layer.h"
#include "ui/cameraview_panel.h"
#include "ui/debug_panel.h"
#include "ui/drivingaid_panel.h"
#include "ui/map_panel.h"
#include "ui/perfgraph_panel.h"
#include "ui/scenario_panel.h"
#include "ui/time_panel.h"
#include "ui/timetable_panel.h"
#include "ui/trainingcard_panel.h"
#include "ui/transcripts_panel.h"
#include "ui/vehiclelist_panel.h"

class driver_ui : public ui_layer {
public:
    driver_ui();
    ~driver_ui() override;

    // Called only while no modifier key is held.
    bool on_key(int key, int action) override;
    // While the pause popup is up, the pointer belongs to it.
    bool on_cursor_pos(double x, double y) override { return on_mouse_event(); }
    bool on_mouse_button(int button, int action) override { return on_mouse_event(); }
    // Once per 0.02 s tick: follows the pause state, then the base update.
    void update() override;
    void draw_menu_entries() override;
    void draw_windows() override;

    drivingaid_panel driving_aid{"Driving Aid", false};
    scenario_panel scenario{"Scenario", false};
    timetable_panel timetable{"Timetable", false};
    debug_panel debug{"Debug Data", false};
    transcripts_panel transcripts{"Transcripts", true};
    trainingcard_panel training_card{"Raport szkolenia", false};
    perfgraph_panel performance{"Performance", false};
    bool pause_shown = false;      // the pause state as the GUI last applied it
    bool pause_popup_open = false; // opened and not yet closed by the GUI
    ui::vehiclelist_panel vehicle_list{*this, "Vehicle list", false};
    ui::map_panel map{"Map", false};
    ui::time_panel time{"Time and environment", false};
    ui::cameraview_panel camera_preview{"Camera preview", false};

private:
    bool on_mouse_event() const { return pause_shown; }
    void list_panels();
    void size_panels();
    void place_panels();
    void follow_training_recording();
    void draw_pause_popup();
    void draw_desync_window();
};

// What the desync window shows for a desync value.
std::string desync_text(float desync);
