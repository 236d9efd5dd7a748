// Registers the hooks of every subsystem that the core reaches.
#include "application/subsystem_hooks.h"

#include "audio/simulation_hooks.h"
#include "cab/core_hooks.h"
#include "events/scene_hooks.h"
#include "gfx/resource_hooks.h"
#include "gl/core_hooks.h"
#include "input/core_hooks.h"
#include "scripting/cab_hooks.h"
#include "scripting/event_hooks.h"
#include "simulation/core_hooks.h"
#include "ui/audio_hooks.h"
#include "ui/scene_hooks.h"
#include "ui/vehicle_hooks.h"
#include "vr/renderer_hooks.h"

// Calls the registration function of one subsystem after another, in a fixed sequence, and keeps
// no state or result itself. Because the calls are explicit, these hooks are set when this
// function runs and do not depend on the order in which static objects are initialised.
void register_subsystem_hooks() {
    simulation::register_core_hooks();
    register_cab_core_hooks();
    register_input_core_hooks();
    gl::register_core_hooks();
    register_ui_audio_hooks();
    register_ui_vehicle_hooks();
    register_ui_scene_hooks();
    register_scripting_cab_hooks();
    register_scripting_event_hooks();
    register_audio_simulation_hooks();
    gfx::register_resource_hooks();
    register_vr_renderer_hooks();
    register_events_scene_hooks();
}
