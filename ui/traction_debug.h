// Stand-in until the panels issue: the debug panel's "Debug Traction" switch, which colours wires by feeding state.
#pragma once

namespace ui {
extern bool debug_traction;
} // namespace ui
