// Registers the hooks of every subsystem that the core reaches.
#include "application/subsystem_hooks.h"

#include "cab/core_hooks.h"

void register_subsystem_hooks() {
    register_cab_core_hooks();
}
