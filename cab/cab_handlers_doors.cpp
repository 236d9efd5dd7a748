// The door command handlers: doors, permits, steps, door mode, mirrors.
#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "core/command_ids.h"

cab_handler_family door_handlers() {
    return {};
}
