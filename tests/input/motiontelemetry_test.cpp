// Telemetry packets over UDP on the loopback: the arithmetic on moving, turning and tilted vehicles.
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <stdexcept>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include "cab/driver_cab.h"
#include "core/settings.h"
#include "input/motiontelemetry.h"
#include "physics/vehicle_physics.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_socket.h"
#include "vehicle/dynamic_object.h"

namespace {

// A UDP socket bound on 127.0.0.1 at a port the system picks.
class udp_receiver {
public:
    std::string port() const { return socket_.port(); }
    // The next datagram's floats; empty when none came within the wait.
    std::vector<float> next(int wait_ms = 1000)
    {
        // A timeout or a poll error gives an empty vector. With a wait of 0 the call just looks at
        // the queue, which lets run() ask after every frame.
        pollfd waiting{socket_.descriptor(), POLLIN, 0};
        if (::poll(&waiting, 1, wait_ms) != 1) {
            return {};
        }
        std::array<std::uint8_t, 256> bytes{};
        auto const count = ::recv(socket_.descriptor(), bytes.data(), bytes.size(), 0);
        std::vector<float> values(static_cast<std::size_t>(count) / 4);
        // Copying the bytes into real floats avoids reading the byte buffer through a float
        // pointer. The values are taken in the host's byte order.
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        // The byte count is kept apart because the division by 4 above would hide a trailing
        // partial float.
        last_size = static_cast<int>(count);
        return values;
    }
    int last_size = 0;

private:
    test_support::loopback_socket socket_{SOCK_DGRAM};
};

// Fixture that puts a vehicle and its cab in the player's place and points the telemetry at a
// local receiver. The tests move the vehicle and both clocks by hand, then read the fields of the
// packets by index.
class telemetry_link : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are saved whole because tests change them, the pause flags for one.
        saved_ = global_settings();
        vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "car", 1);
        cab->BindVehicle(&vehicle);
        simulation::player_cab = cab.get();
        config.enable = true;
        config.proto = "udp";
        config.address = "127.0.0.1";
        config.port = receiver.port();
        config.updatetime = 0.1f;
        config.axlemult = 1.f;
    }
    void TearDown() override
    {
        // player_cab is a plain pointer to the fixture's cab, so it is cleared before the cab is
        // destroyed.
        simulation::player_cab = nullptr;
        global_settings() = saved_;
    }
    // The functions read the fixture's members on each call, so advancing now_ns or
    // simulation_time is seen by the link at once. They hold this, so a link must not outlive the
    // fixture.
    motiontelemetry::clocks clocks()
    {
        return {[this] { return now_ns; }, [this] { return simulation_time; }};
    }
    // Frames of 0.02 s until n packets came, moving the vehicle by the step function.
    template <typename Step> std::vector<std::vector<float>> run(motiontelemetry &link, int packets, Step step)
    {
        std::vector<std::vector<float>> received;
        // The cap of 1000 frames, 20 s of test time, ends the loop when the link stays silent; the
        // caller's size check then fails instead of the test hanging.
        for (int frame = 0; frame < 1000 && static_cast<int>(received.size()) < packets; ++frame) {
            now_ns += 20'000'000;
            simulation_time += 0.02;
            // The vehicle is moved before the send, so a packet describes the same moment that the
            // simulation clock shows. Both clocks carry on from one run to the next.
            step(simulation_time);
            link.send_due_packet();
            // loopback datagrams are queued within the send itself
            if (auto values = receiver.next(0); !values.empty()) {
                received.push_back(std::move(values));
            }
        }
        return received;
    }

    udp_receiver receiver;
    TDynamicObject vehicle;
    std::unique_ptr<TDriverCab> cab = std::make_unique<TDriverCab>();
    motiontelemetry_config config;
    std::int64_t now_ns = 0;
    double simulation_time = 0.0;
    sim_settings saved_;
};

// The vehicle covers 0.5 * t * t along its front axis, which is 1 m/s2, and the field is in units
// of g: 1 / 9.81 = 0.102. A speed needs two positions and an acceleration two speeds, so the first
// two packets carry 0.
TEST_F(telemetry_link, computed_longitudinal_acceleration_over_the_packet_interval)
{
    config.fwdposbased = true;
    motiontelemetry link(config, clocks());
    vehicle.AxisFront = {0.0, 0.0, -1.0};
    auto const packets = run(link, 5, [this](double t) { vehicle.Position = {0.0, 0.0, -0.5 * t * t}; });
    ASSERT_EQ(packets.size(), 5u);
    EXPECT_EQ(receiver.last_size, 48);
    EXPECT_FLOAT_EQ(packets[0][3], 0.f); // no previous samples yet
    EXPECT_FLOAT_EQ(packets[1][3], 0.f);
    for (std::size_t i = 2; i < packets.size(); ++i) {
        EXPECT_NEAR(packets[i][3], 1.0 / 9.81, 1e-3) << i;
        EXPECT_GT(packets[i][0], packets[i - 1][0]);
        EXPECT_FLOAT_EQ(packets[i][9], 1.f);
        EXPECT_FLOAT_EQ(packets[i][10], 0.f);
        EXPECT_FLOAT_EQ(packets[i][11], 0.f);
    }
}

// The heading must be differenced the short way round. Packets come about every 0.1 s, so the
// heading moves 0.01 rad between them; without wrapping, the step across pi would give (0.01 - 2 *
// pi) / 0.1, about -62.7 rad/s. Fourteen packets reach past t = 1 s, where the crossing lies.
TEST_F(telemetry_link, heading_rate_of_a_turning_vehicle_also_across_180_degrees)
{
    motiontelemetry link(config, clocks());
    // heading atan2(V.x, -V.z) passes pi at t = 1 s at 0.1 rad/s
    auto turn = [this](double t) {
        double const heading = std::numbers::pi - 0.1 + 0.1 * t;
        vehicle.AxisFront = {std::sin(heading), 0.0, -std::cos(heading)};
        vehicle.AxisLeft = {std::cos(heading), 0.0, std::sin(heading)};
    };
    auto const packets = run(link, 14, turn);
    ASSERT_EQ(packets.size(), 14u);
    EXPECT_FLOAT_EQ(packets[0][8], 0.f);
    for (std::size_t i = 1; i < packets.size(); ++i) {
        // The magnitude is compared, so the test does not fix the sign of the turn.
        EXPECT_NEAR(std::abs(packets[i][8]), 0.1, 1e-4) << i;
    }
}

TEST_F(telemetry_link, level_standing_vehicle_with_and_without_gravity)
{
    vehicle.Physics->AccelVertical = 0.981;
    vehicle.Physics->AccelLongitudinal = 1.962;
    vehicle.Physics->AccelLateral = 0.981;
    config.axlemult = 2.f;
    motiontelemetry plain(config, clocks());
    auto values = run(plain, 1, [](double) {});
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0][2], 0.2, 1e-6);
    EXPECT_NEAR(values[0][3], 0.2, 1e-6);
    EXPECT_NEAR(values[0][4], -0.1, 1e-6);

    config.includegravity = true;
    motiontelemetry with_gravity(config, clocks());
    values = run(with_gravity, 1, [](double) {});
    ASSERT_EQ(values.size(), 1u);
    // Gravity is added after the multiplier: 0.1 * 2 + 1 = 1.2, where scaling the sum would give
    // 2.2.
    EXPECT_NEAR(values[0][2], 1.2, 1e-6);
}

// The same pose is sent from both cabs. Driving from the rear one negates fields 1 and 3 to 7,
// while the vertical acceleration in field 2 stays, since up is up from either end.
TEST_F(telemetry_link, rear_cab_flips_every_signed_field)
{
    vehicle.Physics->Velocity = 5.0;
    vehicle.Physics->AccelLongitudinal = 0.981;
    vehicle.Physics->AccelVertical = 0.981;
    vehicle.Physics->AccelLateral = 0.5;
    // pitched down and banked
    glm::dvec3 const front = glm::normalize(glm::dvec3{1.0, -0.1, -1.0});
    glm::dvec3 const left{std::sqrt(0.5), 0.0, std::sqrt(0.5)};
    glm::dvec3 up = glm::normalize(glm::cross(front, left));
    // The cross product points downwards for this front and left, so it is turned over before the
    // bank is applied.
    if (up.y < 0.0) {
        up = -up;
    }
    vehicle.AxisFront = front;
    // Tilting up by 0.2 rad towards left keeps it perpendicular to front. The left axis is then
    // computed again so that all three stay at right angles.
    vehicle.AxisUp = glm::normalize(up * std::cos(0.2) + left * std::sin(0.2));
    vehicle.AxisLeft = glm::normalize(glm::cross(vehicle.AxisUp, front));
    motiontelemetry from_front(config, clocks());
    auto const ahead = run(from_front, 1, [](double) {});
    vehicle.Physics->ActiveCab = -1;
    motiontelemetry rear(config, clocks());
    auto const behind = run(rear, 1, [](double) {});
    ASSERT_EQ(ahead.size(), 1u);
    ASSERT_EQ(behind.size(), 1u);
    EXPECT_FLOAT_EQ(behind[0][2], ahead[0][2]);
    for (int field : {1, 3, 4, 5, 6, 7}) {
        // A zero would equal its own negation and pass the next check without showing anything, so
        // each field must differ from zero first.
        EXPECT_NE(ahead[0][field], 0.f) << field;
        EXPECT_FLOAT_EQ(behind[0][field], -ahead[0][field]) << field;
    }
}

// A front axis pointing straight up has no horizontal part, so the angles taken from it could
// divide by zero or turn into NaN. The nose-up pitch is -90 degrees. The second packet is checked
// because it also has a previous sample to difference against.
TEST_F(telemetry_link, vertical_axis_gives_roll_zero_and_finite_fields)
{
    vehicle.AxisFront = {0.0, 1.0, 0.0};
    vehicle.AxisUp = {0.0, 0.0, 1.0};
    motiontelemetry link(config, clocks());
    auto const packets = run(link, 2, [](double) {});
    ASSERT_EQ(packets.size(), 2u);
    for (float value : packets[1]) {
        EXPECT_TRUE(std::isfinite(value));
    }
    EXPECT_FLOAT_EQ(packets[1][6], 0.f);
    EXPECT_NEAR(packets[1][5], -90.f, 1e-4);
}

// The interval is 100 ms. The call at 200 ms sends nothing but still restarts it, so 250 ms is 50
// ms in and too early, while 310 ms is 110 ms in and sends. Otherwise the packet would come out at
// 250 ms, right after the pause.
TEST_F(telemetry_link, nothing_while_paused_and_the_interval_restarts)
{
    motiontelemetry link(config, clocks());
    global_settings().pause_flags = 2;
    now_ns = 200'000'000; // due, but paused
    link.send_due_packet();
    EXPECT_TRUE(receiver.next(0).empty());
    global_settings().pause_flags = 0;
    now_ns = 250'000'000; // the due time of 200 ms restarted the interval
    link.send_due_packet();
    EXPECT_TRUE(receiver.next(0).empty());
    now_ns = 310'000'000;
    link.send_due_packet();
    // Twelve floats are the 48 bytes of a full packet.
    EXPECT_EQ(receiver.next(0).size(), 12u);
}

// The constructor itself resolves and connects, and the exception text names the step that failed.
// The .invalid domain is reserved and does not resolve.
TEST(telemetry_setup, failures_throw_their_stage)
{
    motiontelemetry_config config;
    config.proto = "udp";
    config.address = "no-such-host.invalid";
    config.port = "9";
    try {
        motiontelemetry link(config);
        FAIL() << "no throw";
    } catch (std::runtime_error const &error) {
        EXPECT_STREQ(error.what(), "motiontelemetry: getaddrinfo failed");
    }

    // a TCP port nobody listens on: bound, never listened
    test_support::loopback_socket refusing(SOCK_STREAM);
    // TCP is needed here because connecting a UDP socket just records the peer and would succeed.
    // The bound socket keeps its port occupied, so no other program can start listening there
    // during the test.
    config.proto = "tcp";
    config.address = "127.0.0.1";
    config.port = refusing.port();
    try {
        motiontelemetry link(config);
        FAIL() << "no throw";
    } catch (std::runtime_error const &error) {
        EXPECT_STREQ(error.what(), "motiontelemetry: failed to connect socket");
    }
}

} // namespace
