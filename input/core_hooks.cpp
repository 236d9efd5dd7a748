// The input subsystem's hooks into the settings reader, the cab's lamps and the external reports.
#include "input/core_hooks.h"

#include "core/external_report_hooks.h"
#include "core/settings_hooks.h"
#include "input/copydata.h"
#include "input/pokeys.h"
#include "vehicle/cab_feedback_hooks.h"

void register_input_core_hooks() {
    // Sets a single member, so other settings hooks already registered stay in place.
    registered_settings_hooks().feedback_mode = &PoKeys::SetMode;
    // Assigns the whole set: a member not named here goes back to its default, so hooks registered
    // earlier in this set or the next do not survive.
    registered_cab_feedback_hooks() = {
        .bits_set = &PoKeys::BitsSet, .bits_reset = &PoKeys::BitsReset, .analog_output = &CalibrateOutDebugInfo};
    registered_external_report_hooks() = {
        .send_name = [](std::string const &name, int type) { copydata_send_name(name, type); },
        .send_event = [](std::string const &event_name, std::string const &vehicle_name) {
            copydata_send_event(event_name, vehicle_name);
        },
    };
}
