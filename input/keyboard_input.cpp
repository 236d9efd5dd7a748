// Keyboard bindings: the binding file, the lookup rebuild, binding texts, the key event road and movement polling.
#include "input/keyboard_input.h"

#include <cstdint>
#include <fstream>

#include <glm/vec3.hpp>

#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/key_names.h"
#include "core/logs.h"
#include "core/parser.h"
#include "core/settings.h"
#include "input/binding_file.h"

namespace {

// The camera-movement commands in the order of the movement slots.
constexpr std::array<command_id, 6> movement_commands{134, 135, 132, 133, 136, 137};

enum movement_slot : std::size_t { forward, back, left, right, up, down };

constexpr command_id command_movehorizontal = 128;
constexpr command_id command_movehorizontalfast = 129;
constexpr command_id command_movevertical = 130;
constexpr command_id command_moveverticalfast = 131;
constexpr float slow_movement = 0.6666667f;

bool is_shift_key(int key) { return key == 340 || key == 344; }
bool is_ctrl_key(int key) { return key == 341 || key == 345; }

// Key name -> GLFW key code, the inverse of the key names.
std::unordered_map<std::string, int> const &key_codes_by_name() {
    static auto const codes = [] {
        std::unordered_map<std::string, int> map;
        for (auto const &[code, name] : key_names_table()) {
            map.emplace(name, code);
        }
        return map;
    }();
    return codes;
}

void post_movement(command_id command, float param1, float param2) {
    glm::vec3 location{0.f};
    global_command_bus().post(command, param1, param2, 1, 0, location);
}

} // namespace

std::size_t binding_key_hash::operator()(int binding_key) const noexcept {
    // the same byte-wise hash as the command queues, so the lookup orders alike in every build
    return command_recipient_hash{}(static_cast<command_recipient>(binding_key));
}

keyboard_input::keyboard_input() : lookup_(8) { lookup_.max_load_factor(1.f); }

keyboard_input::~keyboard_input() = default;

bool keyboard_input::load_bindings() {
    return input::read_binding_lines(bindings_file, [this](std::string const &line) { read_binding_line(line); });
}

void keyboard_input::read_binding_line(std::string const &line) {
    cParser words(line, cParser::source_kind::text);
    auto const name = words.next_token(true, "\n\r\t ");
    if (name.empty()) {
        return;
    }
    command_id const command = find_command_id(name);
    if (command == -1) {
        write_log_str("Keyboard binding defined for unknown command, \"" + name + "\"", log_types::generic);
        return;
    }
    auto const &codes = key_codes_by_name();
    int binding = 0;
    for (auto word = words.next_token(true, "\n\r\t "); !word.empty(); word = words.next_token(true, "\n\r\t ")) {
        if (word == "shift") {
            binding |= binding_bits::shift;
        } else if (word == "ctrl") {
            binding |= binding_bits::ctrl;
        } else if (word == "none") {
            binding = 0;
        } else if (auto const found = codes.find(word); found != codes.end()) {
            binding = (binding & ~binding_bits::key_mask) | found->second;
        } else {
            write_log_str("Keyboard binding included unrecognized key, \"" + word + "\"", log_types::generic);
        }
        if ((binding & binding_bits::key_mask) != 0) {
            bindings[command] = binding;
        }
    }
}

void keyboard_input::save_bindings() const {
    std::ofstream file(bindings_file, std::ios::binary | std::ios::trunc);
    if (!file) {
        report_error("failed to save keyboard config");
        return;
    }
    auto const &catalog = command_catalog();
    for (auto const &[command, binding] : bindings) {
        if (command < 0 || static_cast<std::size_t>(command) >= catalog.size()) {
            continue;
        }
        file << catalog[command].name << ' ';
        auto const name = key_name(binding);
        if (name.empty()) {
            file << "none\r\n";
            continue;
        }
        if (binding & binding_bits::ctrl) {
            file << "ctrl ";
        }
        if (binding & binding_bits::shift) {
            file << "shift ";
        }
        file << name << "\r\n";
    }
}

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
    if (key < 0 || key >= key_count) {
        return false; // -1: a key GLFW cannot identify
    }
    key_states[key] = static_cast<signed char>(action);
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
    glm::vec3 location{0.f};
    global_command_bus().post(found->second, 0.0, 0.0, action, 0, location);
    return true;
}

int keyboard_input::key_state(int key) {
    return key >= 0 && key < key_count ? key_states[key] : 0;
}

bool keyboard_input::movement_key_held(std::size_t slot) const {
    return key_state(movement_keys_[slot]) != 0;
}

void keyboard_input::poll_movement() {
    auto const &settings = global_settings();
    float const speed = settings.shift_pressed ? 1.f : slow_movement;
    float x = movement_key_held(left) ? -1.f : movement_key_held(right) ? 1.f : 0.f;
    float z = movement_key_held(forward) ? 1.f : movement_key_held(back) ? -1.f : 0.f;
    x *= speed;
    z *= speed;
    if (x != 0.f || z != 0.f || movement_horizontal_x_ != 0.f || movement_horizontal_z_ != 0.f) {
        post_movement(settings.ctrl_pressed ? command_movehorizontalfast : command_movehorizontal, x, z);
        movement_horizontal_x_ = x;
        movement_horizontal_z_ = z;
    }
    float y = movement_key_held(up) ? 1.f : movement_key_held(down) ? -1.f : 0.f;
    y *= speed;
    if (y != 0.f || movement_vertical_ != 0.f) {
        post_movement(settings.ctrl_pressed ? command_moveverticalfast : command_movevertical, y, 0.f);
        movement_vertical_ = y;
    }
}
