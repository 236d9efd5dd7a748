// The power supply and auxiliary command handlers: battery, line breaker, converter, compressor, relays, pumps.
#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "core/command_ids.h"

cab_handler_family power_handlers() {
    return {};
}
