// PoKeys: the feedback console showing the cab's lamps on keyboard LEDs (modes 1, 2), a parallel
// port (3) or a PoKeys55 board (4), with the board's calibrated analog inputs and outputs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "input/lpt_port.h"
#include "input/pokeys55_device.h"
#include "platform/keyboard_leds.h"

// Where the console's hardware comes from; the defaults are the system's devices.
struct feedback_devices {
    std::function<std::unique_ptr<platform::keyboard_leds>()> leds = platform::open_x11_keyboard_leds;
    lpt_port::opener port = lpt_port::system_opener();
    PoKeys55_device::opener board = [] { return PoKeys55_device::open_hidraw("/sys", "/dev"); };
};

// The state is process-wide; the driving mode's object brackets its use.
class PoKeys {
public:
    PoKeys();
    ~PoKeys();
    PoKeys(PoKeys const &) = delete;
    PoKeys &operator=(PoKeys const &) = delete;

    // From "feedbackmode" and "feedbackport"; the value is the port in mode 3.
    static void SetMode(int mode, int port);
    static int configured_mode();
    static int configured_port();
    // Replaces the hardware the next Open uses.
    static void SetDevices(feedback_devices devices);

    static void Open();
    static void BitsSet(std::uint32_t mask);
    static void BitsReset(std::uint32_t mask);
    static std::uint32_t Bits();
    // -1 unless mode 4 has a board, or for a channel outside 0..6.
    static float AnalogInput(int channel);
    // Once per 0.02 s: one board cycle; a failing board pauses the simulation and is reopened.
    static void Poll();
    // The Scroll Lock switches of modes 1 and 2 (the second value of SetMode).
    static int SwitchCount();
    static PoKeys55_device *Device();

private:
    static void BitsOutput(std::uint32_t changed);
    static void SetKeyboardLed(platform::keyboard_lamp lamp, bool on);
};

// Output row 0..6 (main reservoir, brake pipe, brake cylinder, high voltage, current 2, current 1,
// speed) through its calibration to the board's analog output; mode 4 with a board only.
void CalibrateOutDebugInfo(int row, double x);
