// Keyboard bindings: the binding file, the key lookup, binding texts, the key event road and movement polling.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>

#include "core/command_types.h"

// GLFW key code in the low 16 bits, plus these when the modifier is part of the binding.
namespace binding_bits {
constexpr int shift = 0x10000;
constexpr int ctrl = 0x20000;
constexpr int key_mask = 0xFFFF;
} // namespace binding_bits

// FNV-1a over the binding key's four bytes, low byte first.
struct binding_key_hash {
    std::size_t operator()(int binding_key) const noexcept;
};

class keyboard_input {
public:
    using binding_map = std::map<command_id, int>; // command -> binding key
    static constexpr int key_count = 349;          // GLFW's last key code plus one
    static constexpr char const *bindings_file = "zq41_input-keyboard.ini";

    keyboard_input();
    virtual ~keyboard_input();
    keyboard_input(keyboard_input const &) = delete;
    keyboard_input &operator=(keyboard_input const &) = delete;

    virtual bool init() { return true; }
    virtual void fill_default_bindings() = 0;

    // Merges the binding file into the bindings; false, bindings untouched, when it cannot be opened.
    bool load_bindings();
    // Writes every binding, CR LF line ends; a failure is reported and writes nothing.
    void save_bindings() const;
    void rebuild_lookup();
    // "SHIFT ", then "CTRL ", then the key's name; empty when unbound, unnamed or -1.
    std::string binding_text(command_id command) const;
    // Posts the bound command with the key's action; true when the key was taken.
    bool on_key_event(int key, int action);
    // The held movement keys as "movehorizontal" and "movevertical" commands, once per frame.
    void poll_movement();
    // The last GLFW action seen for the key; 0 for a key outside the table.
    static int key_state(int key);

    binding_map bindings;
    // The last action of every key, shared by every instance.
    static inline std::array<signed char, key_count> key_states{};

protected:
    using lookup_map = std::unordered_map<int, command_id, binding_key_hash>;

    lookup_map lookup_;
    // moveforward, moveback, moveleft, moveright, moveup, movedown
    std::array<int, 6> movement_keys_{-1, -1, -1, -1, -1, -1};
    float movement_horizontal_x_ = 0.f;
    float movement_horizontal_z_ = 0.f;
    float movement_vertical_ = 0.f;

    // Set only by the shift and control keys' own events; shared by every instance.
    static inline bool shift_held_ = false;
    static inline bool ctrl_held_ = false;

private:
    bool movement_key_held(std::size_t slot) const;
    void read_binding_line(std::string const &line);
};
