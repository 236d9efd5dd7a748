// python_value_set: the query text of a screen or generated texture split into named texts and directives.
#include "scripting/python_value_set.h"

#include <string_view>

#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "driver/timetable.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace {

// "$timetable=<vehicle>": that vehicle's driver's timetable; any other directive adds nothing.
void add_directive(python_value_set &values, std::string_view name, std::string_view value) {
    // The directive's name matches in any letter case; an empty vehicle name is dropped before the
    // lookup.
    if (to_lower_copy(name) != "$timetable" || value.empty()) {
        return;
    }
    auto const *vehicle = simulation::vehicles().find(value);
    if (vehicle != nullptr && vehicle->Driver != nullptr) {
        vehicle->Driver->Timetable().ExportValues(values);
    }
}

} // namespace

python_value_set::python_value_set(std::string query) : query_text(std::move(query)) {
    // Views the member, not the moved-from parameter; query_text must stay unchanged while the
    // parts are read.
    std::string_view rest = query_text;
    // The condition only skips an empty query; the loop ends at the break after the last part.
    while (!query_text.empty()) {
        auto const end = rest.find('&');
        auto const part = rest.substr(0, end);
        auto const equals = part.find('=');
        auto const name = part.substr(0, equals);
        // A part without '=' serves as both name and value: "Speed" adds ("speed", "Speed"), while
        // "Speed=5" adds ("speed", "5").
        auto const value = equals == std::string_view::npos ? part : part.substr(equals + 1);
        if (!name.empty() && name.front() == '$') {
            add_directive(*this, name, value);
        } else {
            add_text(to_lower_copy(name), std::string(value));
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
}
