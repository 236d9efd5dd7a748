// Fuzz target: a sequence of 65-byte board replies through a scripted transport into the PoKeys55
// cycle and identity query. Byte 0 of the input picks the identity query and the restarts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "fuzz/fuzz_environment.h"
#include "input/pokeys55_device.h"
#include "platform/hid_transport.h"

namespace {

bool const entered = fuzz_support::enter_empty_directory();

// Serves the input's replies in turn; a reply whose first byte is even echoes the request counter.
class replies final : public platform::hid_transport {
public:
    replies(std::uint8_t const *data, std::size_t size)
    {
        for (std::size_t at = 0; at < size; at += PoKeys55_device::report_size) {
            auto const end = std::min(size, at + PoKeys55_device::report_size);
            queue_.emplace_back(data + at, data + end);
        }
    }
    int write(std::uint8_t const *report, std::size_t size) override
    {
        counter_ = size > 7 ? report[7] : 0;
        return static_cast<int>(size);
    }
    int read(std::uint8_t *report, std::size_t capacity, int) override
    {
        if (queue_.empty()) {
            return 0;
        }
        auto reply = queue_.front();
        queue_.pop_front();
        if (reply.size() > 7 && reply[0] % 2 == 0) {
            reply[7] = counter_;
        }
        auto const count = std::min(reply.size(), capacity);
        std::copy(reply.begin(), reply.begin() + static_cast<long>(count), report);
        return static_cast<int>(count);
    }
    bool drained() const { return queue_.empty(); }

private:
    std::deque<std::vector<std::uint8_t>> queue_;
    std::uint8_t counter_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    std::uint8_t const control = data[0];
    replies *served = nullptr;
    PoKeys55_device device([&]() -> std::unique_ptr<platform::hid_transport> {
        auto transport = std::make_unique<replies>(data + 1, size - 1);
        served = transport.get();
        return transport;
    });
    if (!device.open_device()) {
        return 0;
    }
    if (control & 1) {
        device.identity_text();
    }
    device.set_analog_output(6, static_cast<std::uint16_t>(control * 16));
    // each reply is taken by at most two polls; a bound keeps a silent end short
    for (int poll = 0; poll < 4096 && !served->drained(); ++poll) {
        device.cycle((control & 2) != 0 && poll % 7 == 0);
    }
    for (int channel = 0; channel < PoKeys55_device::analog_channels; ++channel) {
        float const value = device.analog_input(channel);
        if (!(value >= -1.f && value <= 65535.f / 4095.f)) {
            __builtin_trap();
        }
    }
    return 0;
}
