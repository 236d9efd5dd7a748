// TDriverCab's command table: one handler slot per catalogue id, filled from every handler family.
#include <cstddef>
#include <initializer_list>

#include "cab/cab_handler_families.h"
#include "cab/driver_cab.h"

namespace {

TDriverCab::handler_table build_table() {
    TDriverCab::handler_table table{};
    for (cab_handler_family const family :
         {traction_handlers(), brake_handlers(), power_handlers(), light_handlers(), door_handlers(),
          pantograph_handlers(), inverter_handlers(), safety_radio_handlers(), consist_handlers()}) {
        for (cab_handler_entry const &entry : family) {
            if (entry.id >= 0 && entry.id < command_count) {
                table[static_cast<std::size_t>(entry.id)] = entry.handler;
            }
        }
    }
    return table;
}

} // namespace

TDriverCab::handler_table const &TDriverCab::CommandHandlers() {
    // function-local, so no other static initialiser can see it half filled
    static TDriverCab::handler_table const table = build_table();
    return table;
}
