// The PoKeys55 report layout, identity query and the six-poll cycle of outputs and inputs.
#include "input/pokeys55_device.h"

#include <chrono>
#include <thread>

#include "platform/hidraw.h"

namespace {

// Builds checksummed 65-byte requests, matches replies to them by a counter, and spreads the
// board's traffic over successive calls of cycle(). A write step takes one call; a read step takes
// two when the board answers at once, one to send the request and one to take the reply. The
// methods share output_, input_, counter_ and last_command_, so only one request can be pending at
// a time. Until open_device() has succeeded, writes and reads return false.
constexpr std::uint8_t command_device_data = 0x00;
constexpr std::uint8_t command_input_word = 0x31;
constexpr std::uint8_t command_analog_inputs = 0x3A;
constexpr std::uint8_t command_analog_output = 0x41;
constexpr std::uint8_t command_pwm_outputs = 0xCB;
constexpr std::uint32_t pwm_period = 4096;
constexpr int identity_attempts = 10;
constexpr int max_errors = 9;

// Stores the value low byte first whatever the host's byte order: 4096 (0x1000) becomes 00 10 00
// 00.
void put_u32(std::uint8_t *bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

} // namespace

std::unique_ptr<platform::hid_transport> PoKeys55_device::open_hidraw(std::string const &sysfs_root,
                                                                      std::string const &dev_root)
{
    auto const name = platform::find_hidraw(sysfs_root, {0x1DC3, 0x1001, 1, 0x1000});
    if (!name) {
        return nullptr;
    }
    return platform::hidraw_transport::open(dev_root + "/" + *name);
}

PoKeys55_device::PoKeys55_device(opener open) : open_(std::move(open)) {}

bool PoKeys55_device::open_device()
{
    // The old transport is destroyed before the opener runs, so the two never hold the board at
    // once.
    transport_.reset();
    transport_ = open_ ? open_() : nullptr;
    if (!transport_) {
        return false;
    }
    errors_ = 0;
    return true;
}

bool PoKeys55_device::write_report(std::uint8_t command, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3,
                                   std::uint8_t p4)
{
    output_[0] = 0;
    output_[1] = 0xBB;
    output_[2] = command;
    output_[3] = p1;
    output_[4] = p2;
    output_[5] = p3;
    output_[6] = p4;
    output_[7] = ++counter_;
    // Byte 8 is the sum of bytes 1 to 7 modulo 256: BB + 3A + counter 01 gives F6.
    unsigned sum = 0;
    for (int i = 1; i <= 7; ++i) {
        sum += output_[i];
    }
    output_[8] = static_cast<std::uint8_t>(sum);
    // Recorded before the transport is checked, so a request that could not be sent still counts
    // as pending and its missing reply as an error.
    last_command_ = command;
    has_last_command_ = true;
    if (!transport_) {
        return false;
    }
    return transport_->write(output_.data(), output_.size()) == static_cast<int>(report_size);
}

bool PoKeys55_device::read_report()
{
    if (!transport_) {
        return false;
    }
    int const count = transport_->read(input_.data(), input_.size(), read_timeout_ms);
    return count == static_cast<int>(report_size) && input_[7] == counter_;
}

std::string PoKeys55_device::identity_text()
{
    if (!transport_ || !write_report(command_device_data, 0, 0, 0)) {
        return {};
    }
    for (int attempt = 0; attempt < identity_attempts; ++attempt) {
        if (read_report()) {
            unsigned const serial = 256u * input_[3] + input_[4];
            unsigned const major = (input_[5] >> 4) + 1;
            unsigned const minor = input_[5] & 0x0F;
            return "PoKeys55 #" + std::to_string(serial) + " v" + std::to_string(major) + "." +
                   std::to_string(minor) + "." + std::to_string(input_[6]);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {};
}

void PoKeys55_device::set_analog_output(int channel, std::uint16_t value)
{
    // at() throws for a channel outside 0..6, and the mask keeps 12 bits, so 4096 is stored as 0.
    // The value waits here until cycle() reaches the step that sends it.
    outputs_.at(channel) = value & 0x0FFF;
}

void PoKeys55_device::store_inputs()
{
    for (int k = 0; k < analog_channels; ++k) {
        // High byte first, channels in reverse: channel 0 is bytes 21 and 22, channel 6 bytes 9
        // and 10. Bytes 0F FF give 4095 / 4095 = 1.0.
        inputs_[k] = static_cast<float>((256.0 * input_[21 - 2 * k] + input_[22 - 2 * k]) / 4095.0);
    }
}

// Sends the request unless it is the one pending; otherwise takes its reply.
bool PoKeys55_device::request_or_reply(std::uint8_t command)
{
    if (!has_last_command_ || last_command_ != command) {
        write_report(command, 0, 0, 0);
        return false;
    }
    if (read_report()) {
        errors_ = 0;
        return true;
    }
    ++errors_;
    return false;
}

bool PoKeys55_device::cycle(bool restart)
{
    if (restart) {
        has_last_command_ = false;
    }
    switch (step_) {
    case 0: {
        // write_report() fills only bytes 0 to 8, so the payload from byte 9 on has to be in place
        // before the call.
        output_[9] = 63;
        for (int channel = 0; channel < 6; ++channel) {
            put_u32(&output_[10 + 4 * channel], outputs_[channel]);
        }
        put_u32(&output_[34], pwm_period);
        if (write_report(command_pwm_outputs, 1, 0, 0)) {
            errors_ = 0;
        }
        step_ = 1;
        break;
    }
    case 1:
        if (request_or_reply(command_analog_inputs)) {
            store_inputs();
            step_ = 2;
        }
        break;
    case 2:
        if (request_or_reply(command_input_word)) {
            input_word_ = static_cast<std::uint32_t>(input_[3]) | static_cast<std::uint32_t>(input_[4]) << 8 |
                          static_cast<std::uint32_t>(input_[5]) << 16 | static_cast<std::uint32_t>(input_[6]) << 24;
            step_ = 3;
        }
        break;
    case 3: {
        // The 12 bits are split over two bytes, left-aligned: 0xABC goes out as 0xAB and 0xC0.
        auto const value = outputs_[6];
        if (write_report(command_analog_output, 42, static_cast<std::uint8_t>(value >> 4),
                         static_cast<std::uint8_t>((value << 4) & 0xFF))) {
            errors_ = 0;
        }
        step_ = 0;
        break;
    }
    default:
        step_ = 0;
        break;
    }
    if (errors_ == 0) {
        ok_ = true;
    }
    // The tenth error in a row moves on from the step that gets no reply. errors_ restarts at 1,
    // not 0, so the check above cannot set ok_ again until a write or a reply succeeds.
    if (errors_ > max_errors) {
        step_ = step_ >= 3 ? 0 : step_ + 1;
        errors_ = 1;
        ok_ = false;
        return false;
    }
    return ok_;
}
