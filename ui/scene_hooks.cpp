// The panels' hooks into the scenery and the events: the traction debug switch and the map's marker request.
#include "ui/scene_hooks.h"

#include "scene/panel_hooks.h"
#include "ui/map_markers.h"
#include "ui/traction_debug.h"

void register_ui_scene_hooks()
{
    registered_panel_hooks() = {
        .debug_traction = [] { return ui::debug_traction; },
        .map_markers_changed = [] { map::markers_dirty = true; },
    };
}
