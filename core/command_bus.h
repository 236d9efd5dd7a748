// The command bus: posting, per-recipient delivery, the pending hand-over and held commands.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include <glm/vec3.hpp>

#include "core/command_types.h"

// Appends copies of the source's packets to the target's queue of the same recipient,
// in the source's queue order.
void command_batch_merge(command_batch &target, command_batch const &source);

// The network id of the player's vehicle, or nothing while no cab is the player's. The cab
// subsystem hands one over at start-up; without it a vehicle command for index 0 is dropped.
using player_vehicle_lookup = std::optional<std::uint16_t> (*)();
player_vehicle_lookup &registered_player_vehicle_lookup();

// Main thread only; takes no lock.
class command_bus {
public:
    command_bus();

    // Queues a command; nothing runs here. A vehicle command with index 0 goes to the player's
    // cab (dropped when there is none). A location of exactly (0, 0, 0) is replaced by the
    // camera position, in the caller's vector too. Camera commands are delivered at once,
    // others wait in pending for the main loop. An unknown id or action is dropped.
    void post(command_id command, double param1, double param2, int action, std::uint16_t recipient_index,
              glm::vec3 &location, std::string_view payload = {});
    // Moves the recipient's oldest delivered packet out; false, packet untouched, when none.
    bool poll(command_packet &packet, command_recipient recipient);
    // Everything posted since the last call; pending is left empty.
    command_batch take_pending();
    void push_batch(command_batch const &batch);
    // Delivers one packet. For a held-while-pressed command a press enters the held set and
    // a release leaves it; a repeat from outside is dropped, since repeat_held makes them.
    void push_one(command_packet const &packet, command_recipient recipient);
    // One repeat of every held command, straight into delivery.
    void repeat_held();

private:
    using held_command = std::pair<command_id, command_recipient>;

    command_batch delivery_;
    command_batch pending_;
    // Ordered, so repeat_held runs alike on every lockstep peer.
    std::set<held_command> held_;
};

command_bus &global_command_bus();
