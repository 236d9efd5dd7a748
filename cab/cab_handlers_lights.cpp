// The light command handlers: head-lights, markers, presets, cab and compartment lights, generic switches.
#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "core/command_ids.h"

cab_handler_family light_handlers() {
    return {};
}
