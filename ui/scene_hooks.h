// register_ui_scene_hooks: the panels' switches as the scenery and the events see them.
#pragma once

// The traction debug switch and the map's marker request reach the scenery and the events.
void register_ui_scene_hooks();
