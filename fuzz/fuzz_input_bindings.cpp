// Fuzz target: the first byte picks a binding file, the rest is its text; the reader runs, then one device frame.
// The mouse and serial-desk readers do not exist yet: their selector values read the keyboard and gamepad files.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "application/driver_keyboard.h"
#include "core/command_bus.h"
#include "core/timer.h"
#include "fuzz/fuzz_environment.h"
#include "input/gamepad_controls.h"
#include "tests/input/input_test_support.h"

namespace {

bool const ready = fuzz_support::enter_empty_directory();

void write_file(char const *name, std::string const &text) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file << text;
}

void run_keyboard(std::string const &text) {
    write_file(keyboard_input::bindings_file, text);
    driverkeyboard_input keyboard;
    keyboard.init();
    for (int key : {65, 265, 264, 263, 262, 266, 267, 340, 341}) {
        keyboard.on_key_event(key, 1);
    }
    keyboard.poll_movement();
    for (int key : {65, 265, 264, 263, 262, 266, 267, 340, 341}) {
        keyboard.on_key_event(key, 0);
    }
    keyboard.poll_movement();
    keyboard.save_bindings();
}

void run_gamepad(std::string const &text) {
    write_file("zq41_input-gamepad.ini", text);
    test_support::scripted_joysticks joysticks;
    joysticks.devices.push_back({"pad", std::vector<float>(8, 0.f), std::vector<unsigned char>(16, 0)});
    gamepad_controls pad{joysticks};
    pad.init();
    auto &device = joysticks.devices[0];
    for (std::size_t i = 0; i < device.axes.size(); ++i) {
        device.axes[i] = i % 2 == 0 ? 1.f : -1.f; // full deflection both ways
    }
    for (std::size_t i = 0; i < device.buttons.size(); i += 2) {
        device.buttons[i] = 1;
    }
    pad.read_state();
    pad.read_state();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size) {
    if (!ready || size == 0) {
        return 0;
    }
    timer_set_delta_override(0.02);
    std::string const text(reinterpret_cast<char const *>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
    case 1: // the mouse file, until its reader exists
        run_keyboard(text);
        break;
    default: // the gamepad file, and the serial desk's until its reader exists
        run_gamepad(text);
        break;
    }
    keyboard_input::key_states.fill(0);
    global_command_bus().take_pending();
    command_packet packet;
    while (global_command_bus().poll(packet, recipient_kind::camera)) {
    }
    return 0;
}
