// Fuzz target: the first byte picks a binding file, the rest is its text; the reader runs, then one device frame.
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
#include "input/mouse_controls.h"
#include "input/uart_link.h"
#include "tests/input/input_test_support.h"
#include "tests/input/memory_serial_port.h"

namespace {

// A run writes its text to the file that the chosen reader opens, lets the reader load it, then
// drives the resulting bindings with made-up device state: key events, wheel and move offsets, a
// scripted pad or a serial packet held in memory. The relative file names land in the empty
// directory entered here, before the first input. Key states and the command bus outlive a run, so
// the entry point empties both at the end.
bool const ready = fuzz_support::enter_empty_directory();

// The stream closes on return, so the reader that opens the file next finds the whole text;
// truncation drops the tail of a longer earlier input.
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
    // Moved only after init, so the bindings load with the pad at rest; then axes 0, 2, 4 and 6 go
    // to 1, the odd ones to -1, and every second button goes down.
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

void run_mouse(std::string const &text) {
    write_file("zq41_input-mouse.ini", text);
    mouse_controls mouse;
    mouse.init();
    for (double offset : {1e9, -1e9, 0.5}) {
        mouse.on_wheel(0.0, offset);
        mouse.on_move(offset, -offset);
    }
    mouse.repeat_held();
}

void run_uart(std::string const &text) {
    write_file("zq41_input-uart.ini", text);
    // one packet with every pin and lever at its top
    std::vector<std::uint8_t> packet{0xEF, 0xEF, 0xEF, 0xEF};
    packet.resize(20, 0xFF);
    auto desk = std::make_unique<test_support::memory_desk>(packet);
    // Has to come before the move into the link, which leaves desk null.
    desk->arrive(packet.size());
    uart_config config;
    config.enable = true;
    config.port = "memdesk";
    config.baud = 9600;
    std::int64_t now = 0;
    // The clock captures now by reference, so each step of the loop below moves the link's time on
    // by 100000000.
    uart_link link(config, std::move(desk), [&now] { return now; });
    link.load_bindings();
    for (int step = 0; step < 3; ++step) {
        now += 100000000;
        link.exchange();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size) {
    // An empty input has no selector byte, and size - 1 would wrap around.
    if (!ready || size == 0) {
        return 0;
    }
    timer_set_delta_override(0.02);
    std::string const text(reinterpret_cast<char const *>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        run_keyboard(text);
        break;
    case 1:
        run_mouse(text);
        break;
    case 2:
        run_gamepad(text);
        break;
    default:
        run_uart(text);
        break;
    }
    keyboard_input::key_states.fill(0);
    global_command_bus().take_pending();
    command_packet packet;
    while (global_command_bus().poll(packet, recipient_kind::camera)) {
    }
    return 0;
}
