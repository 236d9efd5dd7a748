// register_ui_vehicle_hooks: the panels' hook into the vehicles.
#pragma once

// The vehicles' subtitle lines (the radio stop's warning) go to the subtitle list.
void register_ui_vehicle_hooks();
