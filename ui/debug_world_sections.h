// The debug panel's sections about the world: scenario, event queue, power grid, camera, renderer and serial link.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "application/ui_panel.h"

class TDynamicObject;

namespace debug_sections {

// The two characters of the compass point an angle in radians falls in; the table holds eight
// two-character cells, the first centred on 0. A non-finite angle gives the first cell.
std::string compass_point(double angle, std::string_view table);
inline constexpr std::string_view wind_compass = "N NEE SES SWW NW";
inline constexpr std::string_view camera_compass = "S SEE NEN NWW SW";

// What narrows the event queue's lines.
struct event_filter {
    std::string search;                     // substring of the name text; empty = any
    bool by_vehicle_only = false;           // only events this vehicle launched
    TDynamicObject const *vehicle = nullptr; // the inspected vehicle, or none
};

// Each appends its lines to the list.
void add_scenario_lines(std::vector<text_line> &lines);
void add_event_queue_lines(std::vector<text_line> &lines, event_filter const &filter);
void add_power_grid_lines(std::vector<text_line> &lines);
void add_camera_lines(std::vector<text_line> &lines);
void add_renderer_lines(std::vector<text_line> &lines);
void add_uart_lines(std::vector<text_line> &lines);

} // namespace debug_sections
