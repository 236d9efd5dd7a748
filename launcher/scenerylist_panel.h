// The scenario list: scenarios by group, their text, picture and links, their trainsets with drag and
// drop of vehicles, the vehicle editor, and Launch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "launcher/launcher_widgets.h"
#include "gfx/gfx_renderer.h"

namespace ui {

class scenery_list;
struct scenery_desc;
struct trainset_desc;
struct dynamic_desc;
struct skin_set;

// The group a scenario is listed under: its file name without extension, cut before the first '-'
// or '_', the whole name when that leaves nothing.
std::string scenario_group(std::string const &stem);

class scenerylist_panel : public launcher_panel {
public:
    explicit scenerylist_panel(scenery_list &scenarios);

    // Runs a Launch pressed in the last frame: entering the scenario loader draws a frame of its own,
    // which must not happen inside this layer's drawing.
    void update() override;
    // The Launch action; false (nothing changed) when the trainset has no driver.
    bool launch();

    scenery_list *scenarios;
    scenery_desc *selected_scenery = nullptr;
    trainset_desc *selected_trainset = nullptr;
    std::string default_thumbnail = "textures/mini/other";
    texture_ref default_thumbnail_texture = 0;

private:
    // A drop seen while a row is drawn, applied once the row is done.
    struct pending_drop {
        trainset_desc *target = nullptr;
        int index = 0;
        skin_set *skin = nullptr;        // "vehicle_pure"
        trainset_desc *source = nullptr; // "vehicle_set"
        dynamic_desc const *vehicle = nullptr;
        std::int32_t source_index = -1;
    };

    void draw_contents() override;
    void draw_scenarios();
    void draw_description();
    void draw_picture();
    void draw_trainsets();
    void draw_trainset_row(trainset_desc &trainset);
    void draw_vehicle(trainset_desc &trainset, dynamic_desc &vehicle, int index, float &x, float top);
    void drop_slot(trainset_desc &trainset, int index, float x, float y);
    void select_scenery(scenery_desc *scenery);
    void apply_drop();

    std::optional<pending_drop> drop_;
    bool launch_requested_ = false;
    bool missing_driver_ = false; // opens the popup in the next frame
};

} // namespace ui
