// The reason code that travels with a command handed to an automatic driver, and its labels.
#pragma once

#include <string_view>

enum class driver_command_reason : int {
    none = 0,
    off = 1,
    semaphore = 2,
    time = 3,
    end_of_track = 4,
    change_direction = 5,
    joining = 6,
    block = 7,
    command = 8, // memory cells, scenario events, the simulation's own commands
    out_of_station = 9,
    radiostop = 10,
    external = 11, // the external program's window messages
    error = 12,
};

// "" for none and for a code outside 0..12.
std::string_view driver_command_reason_label(driver_command_reason reason);
