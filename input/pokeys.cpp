// The feedback console's process-wide state, its lamp output by mode and the board's calibration.
#include "input/pokeys.h"

#include <algorithm>
#include <array>

#include "core/logs.h"
#include "core/pause_bits.h"
#include "core/settings.h"
#include "core/utilities.h"

namespace {

// Keeps the console's lamp bits and sends changes to the output of the configured mode: keyboard
// LEDs in 1 and 2, the parallel port in 3, the board in 4. All of it lives in one static state
// that every PoKeys object shares. SetMode must come before Open, which creates the port or board;
// BitsSet and BitsReset then update the bits and pass the changed ones to BitsOutput. In mode 4
// the board also gives calibrated analog inputs, takes outputs and is kept alive by Poll.
constexpr int lamp_count = 15;
constexpr std::array<std::uint8_t, lamp_count> lamp_pins{22, 23, 31, 24, 26, 28, 29, 27, 32, 25, 30, 33, 51, 52, 15};
constexpr std::uint8_t command_set_output = 0x40;

struct console_state {
    int mode = 0;
    int value = 0; // the port in mode 3, the Scroll Lock switch count in modes 1 and 2
    std::uint32_t bits = 0;
    std::unique_ptr<PoKeys55_device> device;
    std::unique_ptr<lpt_port> port;
    std::unique_ptr<platform::keyboard_leds> leds;
    // Set on the first attempt, successful or not, so a platform without LEDs is asked and logged
    // once. SetDevices clears it for the new factory.
    bool leds_tried = false;
    feedback_devices devices;
};

console_state &state()
{
    static console_state console;
    return console;
}

// Horner's scheme, with c[0] the constant term and c[5] the factor of the fifth power.
// Coefficients 1, 2 and zeros give 7 for x = 3.
double polynomial(calibration_row const &c, double x)
{
    return c[0] + x * (c[1] + x * (c[2] + x * (c[3] + x * (c[4] + x * c[5]))));
}

// Uses the device without a null test, so callers must have an open one. It sends the stored bit,
// which therefore has to be updated first.
void write_pin(int bit)
{
    auto &console = state();
    console.device->write_report(command_set_output, lamp_pins[bit], (console.bits >> bit) & 1u, 0);
}

} // namespace

PoKeys::PoKeys()
{
    state().device.reset();
    state().port.reset();
}

PoKeys::~PoKeys()
{
    // Lamps go dark while the outputs still exist. The bits are cleared before BitsOutput because
    // it reads them, and the switch count is tested after it because that call can raise the
    // count.
    auto &console = state();
    if (console.bits != 0) {
        auto const changed = console.bits;
        console.bits = 0;
        BitsOutput(changed);
    }
    if ((console.mode == 1 || console.mode == 2) && console.value % 2 != 0) {
        SetKeyboardLed(platform::keyboard_lamp::scroll_lock, true);
        SetKeyboardLed(platform::keyboard_lamp::scroll_lock, false);
    }
    console.device.reset();
    console.port.reset();
    console.leds.reset();
    console.leds_tried = false;
}

void PoKeys::SetMode(int mode, int port)
{
    state().mode = mode;
    state().value = port;
}

int PoKeys::configured_mode() { return state().mode; }

int PoKeys::configured_port() { return state().value; }

int PoKeys::SwitchCount() { return state().value; }

void PoKeys::SetDevices(feedback_devices devices)
{
    auto &console = state();
    console.devices = std::move(devices);
    console.leds.reset();
    console.leds_tried = false;
}

std::uint32_t PoKeys::Bits() { return state().bits; }

PoKeys55_device *PoKeys::Device() { return state().device.get(); }

// Bits set before opening are not lost in modes 3 and 4: the current state is written at once. A
// failed open drops the handle, and the null tests elsewhere then turn output into a no-op.
void PoKeys::Open()
{
    auto &console = state();
    switch (console.mode) {
    case 1:
    case 2:
        // In these modes the value counts switches, so the port number left by SetMode is
        // overwritten.
        console.value = 0;
        break;
    case 3:
        console.port = std::make_unique<lpt_port>(console.devices.port);
        if (console.port->connect(console.value)) {
            console.port->out(console.bits);
            write_log_str("Feedback Mode 3: parallel port OK", log_types::generic);
        } else {
            console.port.reset();
        }
        break;
    case 4:
        console.device = std::make_unique<PoKeys55_device>(console.devices.board);
        if (console.device->open_device()) {
            write_log_str("Found " + console.device->identity_text(), log_types::generic);
            for (int bit = 0; bit < lamp_count; ++bit) {
                write_pin(bit);
            }
        } else {
            console.device.reset();
            write_log_str("PoKeys not found!", log_types::generic);
        }
        break;
    default:
        break;
    }
}

void PoKeys::BitsSet(std::uint32_t mask)
{
    auto &console = state();
    if ((console.bits & mask) == mask) {
        return;
    }
    // Only bits going from 0 to 1 are passed on. Bits 0101 with mask 0110 give changed 0010 and
    // new bits 0111.
    auto const changed = mask & ~console.bits;
    console.bits |= mask;
    BitsOutput(changed);
    if (console.mode == 4) {
        write_log_str("PoKeys::BitsSet: mask: " + std::to_string(mask) + " iBits: " + std::to_string(console.bits),
                      log_types::generic);
    }
}

void PoKeys::BitsReset(std::uint32_t mask)
{
    auto &console = state();
    auto const changed = console.bits & mask;
    if (changed == 0) {
        return;
    }
    console.bits &= ~mask;
    BitsOutput(changed);
}

void PoKeys::BitsOutput(std::uint32_t changed)
{
    auto &console = state();
    using platform::keyboard_lamp;
    switch (console.mode) {
    case 1:
        // Bits 0 and 1 share Caps Lock, which stays lit until both are clear.
        if (changed & 3u) {
            SetKeyboardLed(keyboard_lamp::caps_lock, (console.bits & 3u) != 0);
        }
        if (changed & 4u) {
            SetKeyboardLed(keyboard_lamp::scroll_lock, (console.bits & 4u) != 0);
            ++console.value;
        }
        break;
    case 2:
        if (changed & 2u) {
            SetKeyboardLed(keyboard_lamp::caps_lock, (console.bits & 2u) != 0);
        }
        if (changed & 1u) {
            SetKeyboardLed(keyboard_lamp::scroll_lock, (console.bits & 1u) != 0);
            ++console.value;
        }
        break;
    case 3:
        if (console.port) {
            console.port->out(console.bits);
        }
        break;
    case 4:
        if (console.device) {
            // Bits from 15 up have no pin; they are stored but not output.
            for (int bit = 0; bit < lamp_count; ++bit) {
                if (changed & (1u << bit)) {
                    write_pin(bit);
                }
            }
        }
        break;
    default:
        break;
    }
}

void PoKeys::SetKeyboardLed(platform::keyboard_lamp lamp, bool on)
{
    auto &console = state();
    if (!console.leds_tried) {
        console.leds_tried = true;
        console.leds = console.devices.leds ? console.devices.leds() : nullptr;
        if (!console.leds) {
            write_log_str("feedback: keyboard LEDs are not available on this platform", log_types::generic);
        }
    }
    // Writes only on a difference, so repeated requests don't touch the keyboard.
    if (console.leds && console.leds->lamp(lamp) != on) {
        console.leds->set_lamp(lamp, on);
    }
}

float PoKeys::AnalogInput(int channel)
{
    auto const &console = state();
    if (console.mode != 4 || !console.device || channel < 0 || channel > 6) {
        return -1.f;
    }
    // the settings hold six input rows: channel 6 shares the last, as the reader maps larger channels
    auto const &row = global_settings().input_calibration[std::min(channel, 5)];
    double const y = polynomial(row, console.device->analog_input(channel));
    switch (channel) {
    case 0:
        // Maps -2..6 to 0..1: a calibrated 2 gives 0.5. Nothing is clamped.
        return static_cast<float>((y + 2.0) * 0.125);
    case 1:
        return static_cast<float>(y / 10.0);
    default:
        return static_cast<float>(y);
    }
}

void PoKeys::Poll()
{
    auto &console = state();
    if (console.mode != 4 || !console.device) {
        return;
    }
    auto &settings = global_settings();
    // The pause flag doubles as the memory of a failed cycle: the next Poll asks for a restart,
    // and a good cycle clears this bit alone, leaving other pause reasons in force.
    bool const restart = (settings.pause_flags & pause_bits::pokeys_failure) != 0;
    if (console.device->cycle(restart)) {
        settings.pause_flags &= ~pause_bits::pokeys_failure;
    } else {
        settings.pause_flags |= pause_bits::pokeys_failure;
        console.device->open_device();
    }
}

// Besides logging, this sets the board's analog output, for every valid row; the settings choose
// only which row is logged.
void CalibrateOutDebugInfo(int row, double x)
{
    auto *device = PoKeys::Device();
    if (PoKeys::configured_mode() != 4 || device == nullptr || row < 0 || row > 6) {
        return;
    }
    auto const &settings = global_settings();
    bool const logged = row == settings.calibrateoutdebuginfo;
    std::string line = "CalibrateOutDebugInfo: oryginal=" + std::to_string(x);
    double const full_scale = settings.calibrateoutmaxvalues[row];
    // A positive full scale clamps x and makes it a fraction: 45 of 60 becomes 0.75. Otherwise x
    // enters the polynomial unscaled.
    if (full_scale > 0.0) {
        x = std::min(std::max(x, 0.0), full_scale);
        line += " cutted=" + std::to_string(x);
        x /= full_scale;
        line += " fraction=" + std::to_string(x);
    }
    double const y = polynomial(settings.output_calibration[row], x);
    line += " calibrated=" + std::to_string(y);
    if (logged) {
        write_log_str(line, log_types::generic);
    }
    // A calibrated 1 corresponds to 4095, the largest 12-bit number.
    device->set_analog_output(row, static_cast<std::uint16_t>(saturated_int(y * 4095.0 + 0.5) & 0x0FFF));
}
