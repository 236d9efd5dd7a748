// Helpers of the power and auxiliary handler tests: packets through the bus and the cab's own table, controls fitted by hand.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_update_support.h"

namespace cab_test {

// One packet as a peer or the keyboard delivers it, then the dispatch through the real table.
inline void send(TDriverCab &cab, command_id id, int action = command_action::press, double parameter = 0.0) {
    command_packet packet;
    packet.command = id;
    packet.action = action;
    packet.param1 = parameter;
    global_command_bus().push_one(packet, recipient_kind::vehicle | cab.NetworkId());
    cab.DispatchCommands(TDriverCab::CommandHandlers());
}

inline void click(TDriverCab &cab, command_id id) {
    send(cab, id, command_action::press);
    send(cab, id, command_action::release);
}

class power_handler_fixture : public cab_update_fixture {
protected:
    // A control of the interaction type on one of the fixture cab's spare sub-models, standing at the value.
    static TCabGauge &fit(TCabGauge &gauge, int type = 1, float value = 0.f, std::string const &name = "switch1") {
        gauge.Init(submodel(cab_model(), name), nullptr, 1, 1.f, 0.f, 0.f, 0.f);
        gauge.InteractionType = type;
        gauge.PutValue(value);
        return gauge;
    }
};

// A series-motor vehicle whose line breaker may close: voltage at the pantographs, interlocks clear.
inline TVehiclePhysics &ready_to_close(TDynamicObject &vehicle) {
    auto &mover = *vehicle.Physics;
    mover.PantographVoltage = 3000.0;
    mover.IdleTime = 10.0;
    mover.MainInitTimer = 0.0;
    mover.LineBreakerClosed = false;
    return mover;
}

} // namespace cab_test
