// The traction command handlers: master, joint and second controller, cruise control, reverser.
#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "core/command_ids.h"

cab_handler_family traction_handlers() {
    return {};
}
