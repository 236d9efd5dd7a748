// Command ids, recipients, packets and batches: the types that travel on the command bus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

#include <glm/vec3.hpp>

// Row index of the command catalogue; the network carries it as a 32-bit integer.
using command_id = std::int32_t;

constexpr command_id command_count = 347;

// Recipient kind in the high bits, a 16-bit index in the low ones.
using command_recipient = std::uint32_t;

namespace recipient_kind {
constexpr command_recipient vehicle = 0x10000;    // index: the cab's network id, 0 = the player's
constexpr command_recipient camera = 0x40000;     // index 0
constexpr command_recipient simulation = 0x80000; // index 0
constexpr command_recipient index_mask = 0xFFFF;
} // namespace recipient_kind

// GLFW's key action codes.
namespace command_action {
constexpr int release = 0;
constexpr int press = 1;
constexpr int repeat = 2;
} // namespace command_action

// One posted command. The network sends these fields in this order.
struct command_packet {
    command_id command = -1;
    int action = command_action::press;
    double param1 = 0.0;
    double param2 = 0.0;
    double time_delta = 0.0; // simulation step at posting, seconds
    bool free_fly = false;
    glm::vec3 location{0.f}; // world position the command refers to
    std::string payload;
};

// FNV-1a over the recipient's four bytes, low byte first, so every build hashes alike.
struct command_recipient_hash {
    std::size_t operator()(command_recipient recipient) const noexcept {
        std::uint64_t hash = 14695981039346656037ull;
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= (recipient >> (8 * byte)) & 0xFFu;
            hash *= 1099511628211ull;
        }
        return static_cast<std::size_t>(hash);
    }
};

// Per-recipient queues in posting order: what the main loop and the network exchange.
using command_batch = std::unordered_map<command_recipient, std::deque<command_packet>, command_recipient_hash>;
