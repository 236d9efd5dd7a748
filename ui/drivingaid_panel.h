// The driving-aid panel: controller, brake and, expanded, speed, limit, grade, pressure and stop read-outs of the player's vehicle.
#pragma once

#include <string>

#include "ui/expandable_panel.h"

class TAutoDriver;
class TDriverCab;
class TDynamicObject;
class TVehiclePhysics;

class drivingaid_panel : public ui_expandable_panel {
public:
    using ui_expandable_panel::ui_expandable_panel;
    // While open: three lines from the player's cab, its vehicle and that vehicle's driver; none
    // without them.
    void update() override;

private:
    // The parts one update reads.
    struct sources {
        TDriverCab const &cab;
        TDynamicObject const &vehicle;
        TVehiclePhysics const &occupied;
        TVehiclePhysics const &controlling; // the powered vehicle the own driver works
        TAutoDriver const &reference;       // limits and stops: the consist's owner, else the own driver
    };
    std::string throttle_line(sources const &in);
    std::string brakes_line(sources const &in);
    std::string markers_line(sources const &in);
    std::string speed_text(sources const &in);
    std::string new_limit_text(TAutoDriver const &driver, int limit);
    std::string grade_text(TDynamicObject const &vehicle);
    std::string stop_text(TAutoDriver const &driver);
};
