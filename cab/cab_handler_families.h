// The cab's command handler families: each lists the commands it serves with their handler.
#pragma once

#include <span>

#include "cab/driver_cab.h"

struct cab_handler_entry {
    command_id id;
    TDriverCab::command_handler handler;
};

using cab_handler_family = std::span<cab_handler_entry const>;

// Every family is a constant list; the command table is filled from all of them.
cab_handler_family traction_handlers();     // controllers, reverser, speed control
cab_handler_family brake_handlers();        // train, independent, manual, spring and EP brakes, sanding
cab_handler_family power_handlers();        // battery, line breaker, converter, compressor, relays, pumps, heating
cab_handler_family light_handlers();        // head-lights, markers, presets, cab and compartment lights
cab_handler_family door_handlers();         // doors, permits, steps, mirrors
cab_handler_family pantograph_handlers();   // pantographs, selector, valves
cab_handler_family inverter_handlers();     // the three inverter families
cab_handler_family safety_radio_handlers(); // alerter, cab signal, radio, horns
cab_handler_family consist_handlers();      // AI driver, cab change, couplings, distance counter, vehicle moves
