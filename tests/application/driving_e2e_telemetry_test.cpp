// End to end: the motion platform gets the player's vehicle over UDP, and one that refuses the
// connection is reported while the drive goes on.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include "cab/driver_cab.h"
#include "core/command_catalog.h"
#include "tests/support/driving_e2e_support.h"
#include "tests/support/loopback_socket.h"

namespace {

using driving_e2e_telemetry = test_support::driving_e2e_fixture;

// Every datagram waiting on the socket, as raw bytes.
std::vector<std::vector<std::uint8_t>> drain(test_support::loopback_socket const &socket)
{
    std::vector<std::vector<std::uint8_t>> datagrams;
    pollfd waiting{socket.descriptor(), POLLIN, 0};
    while (::poll(&waiting, 1, 0) == 1) {
        std::vector<std::uint8_t> bytes(256);
        auto const count = ::recv(socket.descriptor(), bytes.data(), bytes.size(), 0);
        if (count < 0) {
            break;
        }
        bytes.resize(static_cast<std::size_t>(count));
        datagrams.push_back(std::move(bytes));
    }
    return datagrams;
}

float float_at(std::vector<std::uint8_t> const &bytes, std::size_t offset)
{
    float value = 0.f;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST_F(driving_e2e_telemetry, the_standing_locomotive_is_sent_ten_times_a_second_and_nothing_while_paused)
{
    test_support::loopback_socket platform(SOCK_DGRAM);
    // the light render lines keep frames short on a busy machine; nothing here looks at the picture
    std::ofstream(scratch.path() / "zq41.ini", std::ios::app)
        << "\nmotiontelemetry udp 127.0.0.1 " << platform.port() << " 0.1 yes no no 1\n"
        << test_support::light_render_lines;
    start({"-s", "demo.scn", "-v", "demo_loco"});
    ASSERT_TRUE(run_until([] { return simulation::player_cab != nullptr; }, 60)) << log();
    drain(platform);
    std::vector<std::vector<std::uint8_t>> datagrams;
    // about 3 s at ten a second; slow frames only stretch the wait, which the interval tests pin
    double const give_up = timer_real_total() + 60.0;
    run_until([&] {
        auto more = drain(platform);
        datagrams.insert(datagrams.end(), more.begin(), more.end());
        return datagrams.size() >= 15 || timer_real_total() >= give_up;
    }, 100000);
    ASSERT_GE(datagrams.size(), 15U);
    float previous_time = -1.f;
    for (auto const &bytes : datagrams) {
        ASSERT_EQ(bytes.size(), 48U);
        EXPECT_GT(float_at(bytes, 0), previous_time) << "the time rises";
        previous_time = float_at(bytes, 0);
        EXPECT_EQ(float_at(bytes, 4), 0.f) << "standing";
        EXPECT_NEAR(float_at(bytes, 8), 1.f, 0.05f) << "gravity on a level track";
        EXPECT_EQ(float_at(bytes, 36), 1.f);
        EXPECT_TRUE(std::all_of(bytes.begin() + 40, bytes.end(), [](std::uint8_t byte) { return byte == 0; }));
    }
    glm::vec3 origin{0.f};
    global_command_bus().post(find_command_id("pausetoggle"), 0.0, 0.0, command_action::press, 0, origin);
    ASSERT_TRUE(run_until([] { return global_settings().pause_flags != 0; }, 10));
    run_until([] { return false; }, 2);
    drain(platform); // sent before the pause took hold
    run_for(1.0);
    EXPECT_TRUE(drain(platform).empty()) << "nothing while paused";
}

TEST_F(driving_e2e_telemetry, refused_tcp_platform_is_reported_and_driving_runs_on)
{
    test_support::loopback_socket port(SOCK_STREAM); // bound, never listening: a connection is refused
    std::ofstream(scratch.path() / "zq41.ini", std::ios::app)
        << "\nmotiontelemetry tcp 127.0.0.1 " << port.port() << " 0.1 yes no no 1\n";
    start({"-s", "demo.scn", "-v", "ghostview"});
    run_until([] { return false; }, 20);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(driving_on_top());
    auto const reported = errors();
    EXPECT_NE(std::find(reported.begin(), reported.end(), "motiontelemetry: failed to connect socket"),
              reported.end());
}

} // namespace
