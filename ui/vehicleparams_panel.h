// The vehicle parameters window: one named vehicle's status text and thumbnail, and buttons that act on its consist.
#pragma once

#include <string>

#include "application/ui_panel.h"
#include "resources/resource_refs.h"

class TDynamicObject;

namespace ui {

class vehicleparams_panel : public ui_panel {
public:
    // Looks up "vehicle_mini" through the renderer, when there is one.
    explicit vehicleparams_panel(std::string const &vehicle_name);

    // Nothing while the registry has no vehicle of that name.
    void draw_contents() override;

    std::string vehicle_name; // the vehicle registry's key
    texture_ref thumbnail = 0; // 0: none

private:
    void draw_thumbnail(TDynamicObject const &vehicle);
    void draw_buttons(TDynamicObject const &vehicle);
};

// The status lines of a vehicle with physics, as the window shows them.
std::string vehicle_params_status(TDynamicObject const &vehicle);

} // namespace ui
