// Stand-in keyboard bindings: lookup rebuild, binding texts and the key event road.
#include "input/keyboard_input.h"

#include <cstdint>

#include <glm/vec3.hpp>

#include "core/command_bus.h"
#include "core/key_names.h"

namespace {

// The camera-movement commands in the order of the movement slots.
constexpr std::array<command_id, 6> movement_commands{134, 135, 132, 133, 136, 137};

bool is_shift_key(int key) { return key == 340 || key == 344; }
bool is_ctrl_key(int key) { return key == 341 || key == 345; }

} // namespace

std::size_t binding_key_hash::operator()(int binding_key) const noexcept {
    // the same byte-wise hash as the command queues, so the lookup orders alike in every build
    return command_recipient_hash{}(static_cast<command_recipient>(binding_key));
}

keyboard_input::keyboard_input() : lookup_(8) { lookup_.max_load_factor(1.f); }

keyboard_input::~keyboard_input() = default;

bool keyboard_input::load_bindings() { return false; }

void keyboard_input::rebuild_lookup() {
    lookup_.clear();
    // Ascending command ids: of two commands on one key the higher id stays.
    for (auto const &[command, key] : bindings) {
        lookup_[key] = command;
    }
    for (std::size_t slot = 0; slot < movement_commands.size(); ++slot) {
        movement_keys_[slot] = -1;
        for (auto const &[key, command] : lookup_) {
            if (command == movement_commands[slot]) {
                movement_keys_[slot] = key;
                break;
            }
        }
    }
}

std::string keyboard_input::binding_text(command_id command) const {
    if (command == -1) {
        return {};
    }
    for (auto const &[key, bound] : lookup_) {
        if (bound != command) {
            continue;
        }
        auto const name = key_name(key);
        if (name.empty()) {
            return {};
        }
        std::string text;
        if (key & binding_bits::shift) {
            text += "SHIFT ";
        }
        if (key & binding_bits::ctrl) {
            text += "CTRL ";
        }
        text += name;
        return text;
    }
    return {};
}

bool keyboard_input::on_key_event(int key, int action) {
    bool const modifier_key = is_shift_key(key) || is_ctrl_key(key);
    if (is_shift_key(key)) {
        shift_held_ = action != 0;
    }
    if (is_ctrl_key(key)) {
        ctrl_held_ = action != 0;
    }
    if (key == -1) {
        return false;
    }
    for (int const movement_key : movement_keys_) {
        if (movement_key == key) {
            return true; // polled every frame, not posted per event
        }
    }
    int binding_key = key;
    if (!modifier_key) {
        if (shift_held_) {
            binding_key |= binding_bits::shift;
        }
        if (ctrl_held_) {
            binding_key |= binding_bits::ctrl;
        }
    }
    auto const found = lookup_.find(binding_key);
    if (found == lookup_.end()) {
        return false;
    }
    last_command_ = found->second;
    glm::vec3 location{0.f};
    global_command_bus().post(found->second, 0.0, 0.0, action, 0, location);
    return true;
}
