// Shared pieces of the input tests: a player cab that receives vehicle commands, the posted-command record
// and a scripted joystick.
#pragma once

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_types.h"
#include "input/joystick_source.h"
#include "input/keyboard_input.h"

namespace test_support {

// Every command the bus took since the last call: the camera's delivered ones, then the pending ones.
inline std::vector<command_packet> take_posted() {
    std::vector<command_packet> posted;
    command_packet packet;
    while (global_command_bus().poll(packet, recipient_kind::camera)) {
        posted.push_back(packet);
    }
    for (auto &[recipient, queue] : global_command_bus().take_pending()) {
        posted.insert(posted.end(), queue.begin(), queue.end());
    }
    return posted;
}

// A player cab, so that vehicle commands reach the pending batch; a clean bus and key table.
class posting_fixture {
public:
    posting_fixture() {
        simulation::player_cab = cab_.get();
        keyboard_input::key_states.fill(0);
        take_posted();
    }
    ~posting_fixture() {
        simulation::player_cab = nullptr;
        keyboard_input::key_states.fill(0);
        take_posted();
    }
    posting_fixture(posting_fixture const &) = delete;
    posting_fixture &operator=(posting_fixture const &) = delete;

private:
    std::unique_ptr<TDriverCab> cab_ = std::make_unique<TDriverCab>();
};

// Joysticks whose names, axes and buttons the test sets; an empty name is an absent joystick.
class scripted_joysticks : public joystick_source {
public:
    struct device {
        std::string name;
        std::vector<float> axes;
        std::vector<unsigned char> buttons;
    };

    bool present(int joystick) const override { return find(joystick) != nullptr; }
    char const *name(int joystick) const override {
        auto const *found = find(joystick);
        return found != nullptr ? found->name.c_str() : nullptr;
    }
    std::span<float const> axes(int joystick) const override {
        auto const *found = find(joystick);
        return found != nullptr ? std::span<float const>(found->axes) : std::span<float const>{};
    }
    std::span<unsigned char const> buttons(int joystick) const override {
        auto const *found = find(joystick);
        return found != nullptr ? std::span<unsigned char const>(found->buttons) : std::span<unsigned char const>{};
    }

    std::vector<device> devices; // index = joystick id

private:
    device const *find(int joystick) const {
        if (joystick < 0 || static_cast<std::size_t>(joystick) >= devices.size() || devices[joystick].name.empty()) {
            return nullptr;
        }
        return &devices[joystick];
    }
};

} // namespace test_support
