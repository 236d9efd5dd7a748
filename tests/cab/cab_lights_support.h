// Helpers of the light, door and pantograph handler tests: packets through the bus and the cab's table, fitted controls.
#pragma once

#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_types.h"
#include "cab_update_support.h"

namespace cab_test {

class cab_handler_fixture : public cab_update_fixture {
protected:
    // One packet to the cab's recipient on the bus, then the cab's own command table runs it.
    static void send(TDriverCab &cab, command_id command, int action = command_action::press, bool free_fly = false,
                     glm::vec3 location = glm::vec3{0.f}) {
        command_packet packet;
        packet.command = command;
        packet.action = action;
        packet.free_fly = free_fly;
        packet.location = location;
        global_command_bus().push_one(packet, recipient_kind::vehicle | cab.NetworkId());
        cab.DispatchCommands(TDriverCab::CommandHandlers());
    }
    static void click(TDriverCab &cab, command_id command) {
        send(cab, command, command_action::press);
        send(cab, command, command_action::release);
    }
    // The control on a sub-model of the fixture cab, showing the value, of the interaction type
    // (1 plain, 2 spring-return, 3 push-toggle, 6 delayed).
    static void fit(TCabGauge &gauge, int type = 1, float value = 0.f) {
        place_on(gauge, submodel(cab_model(), "switch1"), value);
        gauge.InteractionType = type;
    }
};

} // namespace cab_test
