// The safety-device, radio and horn command handlers.
#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "core/command_ids.h"

cab_handler_family safety_radio_handlers() {
    return {};
}
