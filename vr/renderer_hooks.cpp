// The VR subsystem's hook into the renderer: back-ends are made from the registry by name.
#include "vr/renderer_hooks.h"

#include "gfx/vr_hooks.h"
#include "vr/vr_backend_registry.h"

void register_vr_renderer_hooks() { registered_vr_backend_maker() = vr_backend_registry::create_backend; }
