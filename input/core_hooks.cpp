// The input subsystem's hook into the settings reader.
#include "input/core_hooks.h"

#include "core/settings_hooks.h"
#include "input/pokeys.h"

void register_input_core_hooks() {
    registered_settings_hooks().feedback_mode = &PoKeys::SetMode;
}
