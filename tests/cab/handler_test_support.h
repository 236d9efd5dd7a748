// Helpers of the command handler tests: packets through the real bus and the cab's own table.
#pragma once

#include <string>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_types.h"
#include "cab_update_support.h"

namespace cab_test {

// What a packet carries besides its id and action.
struct packet_options {
    double param1 = 0.0;
    double delta = 0.0;
    bool free_fly = false;
    glm::vec3 location{0.f};
};

class handler_fixture : public cab_update_fixture {
protected:
    // Posts one packet to the cab's recipient and runs the dispatch, as the cab update does.
    static void send(TDriverCab &cab, command_id id, int action, packet_options const &options = {}) {
        command_packet packet;
        packet.command = id;
        packet.action = action;
        packet.param1 = options.param1;
        packet.time_delta = options.delta;
        packet.free_fly = options.free_fly;
        packet.location = options.location;
        global_command_bus().push_one(packet, recipient_kind::vehicle | cab.NetworkId());
        cab.DispatchCommands(TDriverCab::CommandHandlers());
    }
    static void press(TDriverCab &cab, command_id id, packet_options const &options = {}) {
        send(cab, id, command_action::press, options);
    }
    static void repeat(TDriverCab &cab, command_id id, packet_options const &options = {}) {
        send(cab, id, command_action::repeat, options);
    }
    static void release(TDriverCab &cab, command_id id, packet_options const &options = {}) {
        send(cab, id, command_action::release, options);
    }
    // A held repeating command's repeat, as the bus makes it each frame (with the frame's delta).
    static void repeat_held(TDriverCab &cab) {
        global_command_bus().repeat_held();
        cab.DispatchCommands(TDriverCab::CommandHandlers());
    }
    static void click(TDriverCab &cab, command_id id, packet_options const &options = {}) {
        press(cab, id, options);
        release(cab, id, options);
    }

    // A gauge on one of the fixture cab's sub-models, with the interaction type given.
    static void place(TCabGauge &gauge, std::string const &submodel_name, int type = 1, float value = 0.f) {
        place_on(gauge, submodel(cab_model(), submodel_name), value);
        gauge.InteractionType = type;
    }
};

} // namespace cab_test
