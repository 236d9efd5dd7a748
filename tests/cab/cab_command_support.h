// Helpers of the command handler tests: a person's cab whose packets go through the real bus and command table.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/command_types.h"
#include "cab_update_support.h"

namespace cab_test {

class cab_command_fixture : public cab_update_fixture {
protected:
    // The cab the packets go to; person_cab's cab of the vehicle.
    TDriverCab &drive(TDynamicObject *vehicle) {
        cab_ = person_cab(vehicle);
        return *cab_;
    }

    // One packet through the bus and the cab's dispatch with the real table.
    void send(command_packet packet) {
        ASSERT_NE(cab_, nullptr);
        global_command_bus().push_one(packet, recipient_kind::vehicle | cab_->NetworkId());
        cab_->DispatchCommands(TDriverCab::CommandHandlers());
    }
    void send(std::string const &name, int action = command_action::press, double param1 = 0.0) {
        command_packet packet;
        packet.command = find_command_id(name);
        ASSERT_GE(packet.command, 0) << name;
        packet.action = action;
        packet.param1 = param1;
        send(packet);
    }
    void press_and_release(std::string const &name) {
        send(name, command_action::press);
        send(name, command_action::release);
    }

    std::unique_ptr<TDriverCab> cab_;
};

} // namespace cab_test
