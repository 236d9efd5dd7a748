// Test doubles of the console's hardware: a scripted HID board, LED and parallel-port sinks.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/hid_transport.h"
#include "platform/keyboard_leds.h"
#include "platform/parallel_port.h"

namespace test_support {

using hid_report = std::array<std::uint8_t, 65>;

// Records every written report; answers reads from a script, or, when answering, echoes the
// last request's counter with the canned reply bytes.
struct scripted_hid {
    // Reports have a fixed 65 bytes here: a shorter one is padded with zeros, a longer one is cut.
    std::vector<hid_report> written;
    std::deque<std::vector<std::uint8_t>> replies; // read in order before answering
    bool answering = false;
    // Indexed like the reply itself, except that byte 7 is replaced by the request's counter
    // before it is returned.
    hid_report canned{};
    // Any other value is returned as it stands, for instance to play a failed write; the report is
    // recorded all the same.
    int write_result = -2; // -2: the whole report
    // Gets one entry per read, including reads that return nothing.
    std::vector<int> read_timeouts;

    // Keeps only a reference to the script, so records and replies carry on when a device is
    // closed and opened again. The scripted_hid must outlive each transport made from it.
    class transport final : public platform::hid_transport {
    public:
        explicit transport(scripted_hid &owner) : owner_(owner) {}
        int write(std::uint8_t const *report, std::size_t size) override
        {
            hid_report copy{};
            std::copy(report, report + std::min(size, copy.size()), copy.begin());
            owner_.written.push_back(copy);
            return owner_.write_result == -2 ? static_cast<int>(size) : owner_.write_result;
        }
        int read(std::uint8_t *report, std::size_t capacity, int timeout_ms) override
        {
            owner_.read_timeouts.push_back(timeout_ms);
            // Scripted replies win over the echo and are used up one per read. A reply longer than
            // the caller's buffer loses its tail.
            if (!owner_.replies.empty()) {
                auto const reply = owner_.replies.front();
                owner_.replies.pop_front();
                auto const count = std::min(reply.size(), capacity);
                std::copy(reply.begin(), reply.begin() + static_cast<long>(count), report);
                return static_cast<int>(count);
            }
            // 0 means that no data arrived. Before the first write there is no counter to echo, so
            // even an answering board stays silent.
            if (!owner_.answering || owner_.written.empty()) {
                return 0;
            }
            auto reply = owner_.canned;
            // The counter is taken from the latest write, so an earlier request no longer gets a
            // matching reply.
            reply[7] = owner_.written.back()[7];
            std::copy(reply.begin(), reply.end(), report);
            return static_cast<int>(reply.size());
        }

    private:
        scripted_hid &owner_;
    };

    // The factory captures this; each call makes a fresh transport over the same script.
    std::function<std::unique_ptr<platform::hid_transport>()> opener()
    {
        return [this] { return std::make_unique<transport>(*this); };
    }
};

struct led_sink {
    bool caps = false;
    bool scroll = false;
    std::vector<std::pair<platform::keyboard_lamp, bool>> changes;

    class leds final : public platform::keyboard_leds {
    public:
        explicit leds(led_sink &owner) : owner_(owner) {}
        bool lamp(platform::keyboard_lamp which) override
        {
            // Any lamp other than caps lock is treated as scroll lock, here and in set_lamp.
            return which == platform::keyboard_lamp::caps_lock ? owner_.caps : owner_.scroll;
        }
        void set_lamp(platform::keyboard_lamp which, bool on) override
        {
            (which == platform::keyboard_lamp::caps_lock ? owner_.caps : owner_.scroll) = on;
            // Recorded even if the lamp already had that state, so tests can count calls and check
            // their order, not just the final state.
            owner_.changes.emplace_back(which, on);
        }

    private:
        led_sink &owner_;
    };
};

struct port_sink {
    std::vector<std::uint8_t> bytes;
    // The port itself does not look at this; it is for the factory that decides whether to hand
    // one out.
    bool present = true;

    class port final : public platform::parallel_port {
    public:
        explicit port(port_sink &owner) : owner_(owner) {}
        void out(std::uint8_t value) override { owner_.bytes.push_back(value); }
        std::string const &name() const override { return name_; }

    private:
        port_sink &owner_;
        std::string name_ = "/dev/parport0";
    };
};

} // namespace test_support
