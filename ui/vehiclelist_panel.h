// The vehicle list: a button per driven vehicle that opens its parameters window in the layer.
#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "application/ui_panel.h"

class ui_layer;

namespace ui {

class vehiclelist_panel : public ui_panel {
public:
    // The layer takes the windows this panel opens (ui_layer::adopt_panel).
    vehiclelist_panel(ui_layer &parent, std::string name, bool is_open);

    void draw_contents() override;

    // The first parameters window's first-use place; each next one opens a step further on.
    glm::ivec2 params_place{40, 60};
    glm::ivec2 params_step{30, 30};
    // The first one's largest size, so that it ends inside the display and scrolls; x <= 0: none.
    glm::ivec2 params_size_max{-1, -1};

private:
    // With "gui.trainingdefault", once: the player's vehicle's parameters, then the list closes.
    void open_player_vehicle();
    void open_params(std::string const &vehicle_name);

    ui_layer &parent_;
    bool first_draw_ = true;
    unsigned params_opened_ = 0;
};

} // namespace ui
