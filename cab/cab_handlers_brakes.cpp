// The brake command handlers: train, independent, manual, spring and EP brakes, sanding, alarm chain.
#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "core/command_ids.h"

cab_handler_family brake_handlers() {
    return {};
}
