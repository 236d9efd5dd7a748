// The cab, driver and consist command handlers: AI driver, cab change, couplings, vehicle moves.
#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "core/command_ids.h"

cab_handler_family consist_handlers() {
    return {};
}
