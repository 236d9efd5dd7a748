// panel_hooks: the panels' switches that the scenery and the events read or raise.
#pragma once

// The panels register these at start-up; until then wires keep their own colours and marker requests are dropped.
struct panel_hooks {
    // The debug panel's "Debug Traction" switch: wires coloured by feeding state.
    bool (*debug_traction)() = nullptr;
    // Asks the map panel to rebuild its marker geometry before it next draws.
    void (*map_markers_changed)() = nullptr;
};

panel_hooks &registered_panel_hooks();

// Each runs its hook when one is registered.
bool panel_debug_traction();
void panel_map_markers_changed();
