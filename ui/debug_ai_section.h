// The debug panel's lines about an automatic driver: its decisions and its scan table.
#pragma once

#include <vector>

#include "application/ui_panel.h"

class TAutoDriver;
class TVehiclePhysics;

// Orders, signal, distances, speeds, acceleration, brakes and flags; physics is the inspected one.
void add_debug_ai_lines(TAutoDriver const &driver, TVehiclePhysics const &physics, std::vector<text_line> &lines);
// The points of interest of the driver's speed table, at most 30.
void add_debug_scan_table_lines(TAutoDriver const &driver, std::vector<text_line> &lines);
