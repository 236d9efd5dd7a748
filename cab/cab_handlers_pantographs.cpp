// The pantograph and inverter command handlers: pantographs, selector, valves, the three inverter families.
#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "core/command_ids.h"

cab_handler_family pantograph_handlers() {
    return {};
}

cab_handler_family inverter_handlers() {
    return {};
}
