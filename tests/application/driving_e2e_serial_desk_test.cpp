// End to end: a serial cab desk on a pseudo-terminal mirrors the demo locomotive's cab and drives it
// with a switch and its levers; leaving the mode darkens the desk.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include "cab/driver_cab.h"
#include "core/timer.h"
#include "input/uart_link.h"
#include "physics/vehicle_physics.h"
#include "simulation/scenario_clock.h"
#include "simulation/vehicle_registry.h"
#include "tests/input/pty_serial_port.h"
#include "tests/support/driving_e2e_support.h"
#include "vehicle/dynamic_object.h"

namespace {

// Serves as the player vehicle's start argument, the registry key and the prefix of the log lines
// that are counted.
constexpr char const *loco_name = "demo_loco";

// The desk: splits what the link writes into 52-byte packets and answers each with switch 3 on,
// the master controller at 2 and the train brake fully applied.
class answering_desk {
public:
    explicit answering_desk(int descriptor) : descriptor_(descriptor), thread_([this] { run(); }) {}
    ~answering_desk() { stop(); }
    // The thread's lambda holds this, so a copy or a move would leave it working on the wrong
    // object.
    answering_desk(answering_desk const &) = delete;
    answering_desk &operator=(answering_desk const &) = delete;

    // May be called repeatedly: the test, TearDown and the destructor all do so, and joinable()
    // makes the later calls do nothing. The thread notices the flag after at most one poll timeout
    // of 10 ms, plus the work in hand.
    void stop()
    {
        done_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // The thread goes on reading and storing packets; only the replies cease.
    void stop_answering() { answering_ = false; }
    // Returns a copy made under the lock, so the caller can look through it while the thread
    // appends more.
    std::vector<std::vector<std::uint8_t>> packets()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return packets_;
    }
    // Bytes of a packet that is not complete yet; 0 means that the stream so far divides into
    // whole packets.
    std::size_t leftover()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return pending_.size();
    }

private:
    void run()
    {
        // Twenty bytes: four 0xEF as the header, then 0x08, which is bit 3 for switch 3. Byte 10
        // holds the controller position 2, and bytes 12 and 13 hold 0xFFFF, the full brake.
        std::vector<std::uint8_t> const answer{0xEF, 0xEF, 0xEF, 0xEF, 0x08, 0, 0, 0, 0, 0,
                                               2,    0,    0xFF, 0xFF, 0,    0, 0, 0, 0, 0};
        while (!done_) {
            pollfd waiting{descriptor_, POLLIN, 0};
            // The short timeout lets the loop look at done_ regularly. A timeout returns 0 and an
            // error -1, and both just go round again.
            if (::poll(&waiting, 1, 10) != 1) {
                continue;
            }
            std::uint8_t bytes[256];
            auto const count = ::read(descriptor_, bytes, sizeof bytes);
            if (count <= 0) {
                continue;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            pending_.insert(pending_.end(), bytes, bytes + count);
            // Reads need not match packet borders. Reads of 30 and then 74 bytes give no packet at
            // first, then two packets with two replies and nothing left over.
            while (pending_.size() >= uart_link::sent_size) {
                packets_.emplace_back(pending_.begin(), pending_.begin() + uart_link::sent_size);
                pending_.erase(pending_.begin(), pending_.begin() + uart_link::sent_size);
                if (answering_) {
                    test_support::fd_serial_port(descriptor_).write(answer.data(), answer.size());
                }
            }
        }
    }

    int descriptor_;
    // Both flags are set by the test's thread and read by the desk's without the mutex, so they
    // are atomic.
    std::atomic<bool> done_{false};
    std::atomic<bool> answering_{true};
    // Guards pending_ and packets_, which both threads use.
    std::mutex mutex_;
    std::vector<std::uint8_t> pending_;
    std::vector<std::vector<std::uint8_t>> packets_;
    // Declared last because members are initialised in this order: the thread starts running at
    // once and needs the flags, the mutex and the buffers to exist.
    std::thread thread_;
};

// Minutes since the start of the month, as the packet's bytes 27-30 carry them.
double month_minutes(std::uint16_t minutes, std::uint16_t milliseconds)
{
    return minutes + milliseconds / 60000.0;
}

double clock_month_minutes()
{
    namespace clock = scenario_clock;
    // Day 2 at 12:01:30 gives 1440 + 720 + 1 = 2161 minutes and 30000 ms, together 2161.5. The
    // last minute of a 31-day month is 44639 and the largest millisecond part 59999, so both fit
    // 16 bits.
    return month_minutes(static_cast<std::uint16_t>(1440 * (clock::day - 1) + 60 * clock::hour + clock::minute),
                         static_cast<std::uint16_t>(1000 * clock::second + clock::millisecond));
}

std::uint16_t field_16(std::vector<std::uint8_t> const &packet, std::size_t at)
{
    // Low byte first: 0x71, 0x08 reads as 0x0871 = 2161.
    return static_cast<std::uint16_t>(packet[at] | (packet[at + 1] << 8));
}

class driving_e2e_serial_desk : public test_support::driving_e2e_fixture {
protected:
    void SetUp() override
    {
        // The base runs first, as the lines below change files in the scratch directory.
        driving_e2e_fixture::SetUp();
        global_uart_status() = uart_link_status{};
        // The factory captures this fixture, so TearDown has to replace it before the fixture is
        // gone.
        uart_link::use_ports([this] { return std::make_unique<test_support::borrowed_ports>(pty); });
        std::ofstream(scratch.path() / "zq41.ini", std::ios::app)
            << "\nuart ptydesk 9600 0.05\n" << test_support::light_render_lines;
        // Truncating leaves switch 3 as the only mapping, whatever the copied content had.
        std::ofstream(scratch.path() / "zq41_input-uart.ini", std::ios::trunc)
            << "3 toggle batteryenable batterydisable\n";
    }
    void TearDown() override
    {
        driving_e2e_fixture::TearDown();
        desk.stop();
        uart_link::use_ports({});
        global_uart_status() = uart_link_status{};
    }

    std::size_t received(char const *command) const
    {
        // The closing bracket is part of the search, so a longer command name with the same
        // beginning is not counted.
        return test_support::occurrences(log(), std::string(loco_name) + " received command: [" + command + "]");
    }

    // Declared before the desk, which takes its descriptor. Destruction runs the other way, so the
    // desk's thread is joined while the terminal still exists.
    test_support::pty_desk pty;
    answering_desk desk{pty.desk_descriptor()};
};

TEST_F(driving_e2e_serial_desk, the_desk_mirrors_the_cab_and_its_switch_and_levers_drive_it)
{
    start({"-s", "demo.scn", "-v", loco_name});
    ASSERT_TRUE(run_until([] { return simulation::player_cab != nullptr; }, 60)) << log();
    double const clock_at_start = clock_month_minutes();
    auto const &status = global_uart_status();
    // The wait is bounded by real time; the frame count passed to run_until is only a distant
    // limit. Running out of time shows up in the checks that follow.
    double const give_up = timer_real_total() + 60.0;
    run_until([&] {
        return (status.packets_received >= 10 && status.packets_sent >= 10) || timer_real_total() >= give_up;
    }, 100000);
    EXPECT_GE(status.packets_sent, 10u);
    EXPECT_GE(status.packets_received, 10u);
    EXPECT_TRUE(status.connected);
    EXPECT_TRUE(status.synced);

    // a silent desk lets the last replies' commands reach the cab before they are counted
    desk.stop_answering();
    auto last_count = status.packets_received;
    int quiet_frames = 0;
    double const settle_until = timer_real_total() + 0.3;
    run_until([&] {
        // Any new packet restarts the count, so the wait ends only after more than 10 frames in a
        // row without one and at least 0.3 s.
        quiet_frames = status.packets_received == last_count ? quiet_frames + 1 : 0;
        last_count = status.packets_received;
        return quiet_frames > 10 && timer_real_total() >= settle_until;
    }, 100000);
    double const clock_at_end = clock_month_minutes();
    // Months counted from zero at January of year 1: March 2024 is 12 * 2023 + 2 = 24278.
    std::uint16_t const months = static_cast<std::uint16_t>(12 * (scenario_clock::year - 1) + scenario_clock::month - 1);
    // Each reply has switch 3 on, yet only its change gives a command, while the two levers give
    // one command for each packet received.
    EXPECT_EQ(received("batteryenable"), 1u);
    EXPECT_EQ(received("mastercontrollerset"), status.packets_received);
    EXPECT_EQ(received("trainbrakeset"), status.packets_received);

    // a packet sent again to the silent desk may still be on its way
    for (int tries = 0; tries < 200 && desk.leftover() != 0; ++tries) {
        ::usleep(10000);
    }
    auto const packets = desk.packets();
    ASSERT_FALSE(packets.empty());
    // the switch put the battery on, and the desk's battery lamp shows it
    EXPECT_TRUE(simulation::vehicles().find(loco_name)->Physics->Battery);
    EXPECT_EQ(packets.front()[7] & 0x40, 0) << "sent before the desk's first reply";
    // Bit 0x40 of byte 7 is the battery lamp: dark in the first packet, lit in the last.
    EXPECT_NE(packets.back()[7] & 0x40, 0);
    EXPECT_EQ(desk.leftover(), 0u) << "a packet the desk got was not 52 bytes";
    for (auto const &packet : packets) {
        ASSERT_TRUE(std::all_of(packet.begin(), packet.begin() + 4, [](std::uint8_t b) { return b == 0xEF; }));
        ASSERT_TRUE(std::all_of(packet.begin() + 40, packet.end(), [](std::uint8_t b) { return b == 0; }));
        EXPECT_EQ(field_16(packet, 25), months);
        double const sent = month_minutes(field_16(packet, 27), field_16(packet, 29));
        // A minute of slack on both sides, since packets may have been sent before the first clock
        // reading.
        EXPECT_GE(sent, clock_at_start - 1.0);
        EXPECT_LE(sent, clock_at_end + 1.0);
    }

    // leaving the mode sends the dark packet
    app_test::reset_global_application();
    // The dark packet keeps its four header bytes and has zeros in the other 48.
    std::vector<std::uint8_t> dark(uart_link::sent_size, 0);
    std::fill(dark.begin(), dark.begin() + 4, 0xEF);
    for (int tries = 0; tries < 200 && (desk.packets().back() != dark || desk.leftover() != 0); ++tries) {
        ::usleep(10000);
    }
    // Joining the thread first means that the last two checks see the same, final data.
    desk.stop();
    EXPECT_EQ(desk.packets().back(), dark);
    EXPECT_EQ(desk.leftover(), 0u);
}

} // namespace
