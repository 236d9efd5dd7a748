// panel_hooks: the registered switches of the panels.
#include "scene/panel_hooks.h"

// Keeps the hooks in one static table; a missing switch reads as false and a missing request does
// nothing.
panel_hooks &registered_panel_hooks()
{
    static panel_hooks hooks;
    return hooks;
}

bool panel_debug_traction()
{
    auto const hook = registered_panel_hooks().debug_traction;
    return hook != nullptr && hook();
}

void panel_map_markers_changed()
{
    if (auto const hook = registered_panel_hooks().map_markers_changed; hook != nullptr) {
        hook();
    }
}
