// register_events_scene_hooks: the event launchers as the region's cells see them.
#pragma once

void register_events_scene_hooks();
