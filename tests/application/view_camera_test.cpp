// The view camera: turn and movement commands, the per-frame integration on the real delta and the view matrix.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "application/view_camera.h"
#include "core/command_bus.h"
#include "core/command_types.h"
#include "core/settings.h"
#include "core/timer.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// The rest of the packet keeps its default values.
command_packet packet_of(command_id id, double p1, double p2 = 0.0)
{
    command_packet packet;
    packet.command = id;
    packet.param1 = p1;
    packet.param2 = p2;
    return packet;
}

// The frame clock runs on a counter held by the fixture, so frame lengths are exact and do not
// depend on the speed of the machine.
class view_camera_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = global_settings();
        global_settings().view_scale = 1.f;
        global_settings().mousescale = {1.5f, 0.2f};
        global_settings().ctrl_pressed = false;
        debug_camera_active = false;
        // A frequency of 1000 makes one count a millisecond. The lambda reads the counter through
        // this, so the global clock must not keep it beyond the fixture's life.
        global_frame_clock().set_counter_source([this] { return counter; }, [] { return std::int64_t{1000}; });
        global_frame_clock().restart(false, 1.0);
    }
    void TearDown() override
    {
        // A fresh clock drops the counter source that points into this fixture.
        global_frame_clock() = frame_clock{};
        global_settings() = saved;
    }

    // One frame of the given real length, as the driving mode runs it (the simulation may be paused).
    void frame(view_camera &camera, std::int64_t milliseconds, bool paused = false)
    {
        // The order matters: the counter moves first, the clock takes its delta from it, and the
        // camera then integrates that delta.
        counter += milliseconds;
        global_frame_clock().update(paused, 1.0);
        camera.advance();
    }

    std::int64_t counter = 0;
    sim_settings saved;
};

TEST_F(view_camera_test, turn_rate_scales_with_mouse_factors_and_zoom)
{
    view_camera near_view;
    near_view.apply_command(packet_of(127, 100.0, 10.0));
    // 100 * 0.005 * 1.5 = 0.75 for the yaw, and 10 * 0.01 * 0.2 = 0.02 for the pitch. The factor
    // 0.2f stays a float because the setting holds one; the double 0.2 differs by more than
    // EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(near_view.rates.y, 100.0 * 0.005 * 1.5);
    EXPECT_DOUBLE_EQ(near_view.rates.x, 10.0 * 0.01 * 0.2f);

    // Zoom divides the rate, so 0.75 becomes about 0.167.
    global_settings().view_scale = 4.5f;
    view_camera zoomed;
    zoomed.apply_command(packet_of(127, 100.0, 10.0));
    EXPECT_NEAR(near_view.rates.y / zoomed.rates.y, 4.5, 1e-12);
    EXPECT_NEAR(near_view.rates.x / zoomed.rates.x, 4.5, 1e-12);
}

TEST_F(view_camera_test, settled_turn_changes_the_yaw_by_the_whole_rate)
{
    view_camera camera;
    camera.apply_command(packet_of(127, 100.0));
    // 200 frames of 20 ms are 4 s. By then the steps must add up to the whole rate; its sign is
    // reversed, so 0.75 ends as a yaw of -0.75.
    for (int step = 0; step < 200; ++step) {
        frame(camera, 20);
    }
    EXPECT_NEAR(camera.yaw, -0.75, 1e-6);
}

// The curve is odd and has two slopes. Up to 2/3 it rises by 1.5 per unit, so 0.5 gives 0.75 and
// 2/3 gives 1. Above that it climbs to the second argument at full deflection, so -1 with 10 gives
// -10. The third argument scales the result: 0.9 with 5 and 10 gives (1 + 2.8) * 10 = 38.
TEST_F(view_camera_test, speed_curve)
{
    EXPECT_EQ(camera_speed_curve(0.0, 10.0, 30.0), 0.0);
    EXPECT_DOUBLE_EQ(camera_speed_curve(0.5, 10.0, 1.0), 0.75);
    EXPECT_DOUBLE_EQ(camera_speed_curve(-1.0, 10.0, 1.0), -(1.0 + (1.0 / 3.0) * 3.0 * 9.0));
    EXPECT_DOUBLE_EQ(camera_speed_curve(1.0, 1.0, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(camera_speed_curve(0.9, 5.0, 10.0), (1.0 + (0.9 - 2.0 / 3.0) * 3.0 * 4.0) * 10.0);
}

TEST_F(view_camera_test, movement_commands_set_the_requested_speed)
{
    view_camera camera;
    EXPECT_TRUE(camera.apply_command(packet_of(128, 0.5, 1.0)));
    EXPECT_DOUBLE_EQ(camera.move.x, 0.75);
    // The second parameter is forward, and forward is -Z: 1.0 becomes -10.
    EXPECT_DOUBLE_EQ(camera.move.z, -camera_speed_curve(1.0, 10.0, 1.0));
    EXPECT_TRUE(camera.apply_command(packet_of(131, 1.0)));
    // The vertical curve has its own factors, so full deflection gives 5 * 10 = 50.
    EXPECT_DOUBLE_EQ(camera.move.y, camera_speed_curve(1.0, 5.0, 10.0));
    // False tells the caller that the camera does not handle this command.
    EXPECT_FALSE(camera.apply_command(packet_of(132, 1.0)));

    TDynamicObject vehicle;
    camera.owner = &vehicle;
    camera.apply_command(packet_of(129, 1.0, 1.0));
    EXPECT_DOUBLE_EQ(camera.move.x, 1.0); // inside a vehicle never faster than 1
    EXPECT_DOUBLE_EQ(camera.move.z, -1.0);
}

TEST_F(view_camera_test, yaw_wraps_and_bad_parameters_are_ignored)
{
    view_camera camera;
    camera.yaw = 3.0;
    camera.rates.y = -1.0;
    frame(camera, 50); // h = 1: the whole rate at once
    // 3.0 minus the rate of -1.0 gives 4.0, which is past pi and wraps to about -2.28.
    EXPECT_NEAR(camera.yaw, 4.0 - 2.0 * pi, 1e-12);

    // About 1.6e11 full turns in a single step, which must still end within half a turn of zero.
    camera.rates.y = 1e12;
    frame(camera, 50);
    EXPECT_LE(std::abs(camera.yaw), pi);

    auto const before = camera.rates;
    // True means the command was recognised, although its value is dropped. A NaN that got into
    // the rates would spread to the yaw and stay there, as frames only add to it.
    EXPECT_TRUE(camera.apply_command(packet_of(127, std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(camera.apply_command(packet_of(128, std::numeric_limits<double>::infinity())));
    EXPECT_EQ(camera.rates, before);
    frame(camera, 20);
    EXPECT_TRUE(std::isfinite(camera.yaw));
}

TEST_F(view_camera_test, pitch_is_limited_only_inside_a_vehicle)
{
    view_camera free_camera;
    free_camera.rates.x = -3.0;
    frame(free_camera, 50);
    // The pitch takes the rate with its sign reversed, and 3.0 is well past straight up.
    EXPECT_DOUBLE_EQ(free_camera.pitch, 3.0);

    TDynamicObject vehicle;
    view_camera cab_camera;
    cab_camera.owner = &vehicle;
    cab_camera.rates.x = -3.0;
    frame(cab_camera, 50);
    // With an owner the same rate stops at 45 degrees.
    EXPECT_DOUBLE_EQ(cab_camera.pitch, pi / 4.0);
}

TEST_F(view_camera_test, facing_a_target)
{
    view_camera camera;
    camera.yaw = 0.3;
    camera.target = {0.0, 10.0, 0.0};
    camera.face_target();
    // The horizontal offset is zero here, so it defines no heading and the old yaw has to stay.
    EXPECT_DOUBLE_EQ(camera.yaw, 0.3); // straight above: only the pitch
    EXPECT_DOUBLE_EQ(camera.pitch, pi / 2.0);

    camera.target = {-10.0, 0.0, 0.0};
    camera.face_target();
    // Yaw 0 looks along -Z and grows towards -X, so a target on the -X axis lies at a quarter
    // turn.
    EXPECT_DOUBLE_EQ(camera.yaw, pi / 2.0);
    EXPECT_DOUBLE_EQ(camera.pitch, 0.0);
}

TEST_F(view_camera_test, movement_follows_the_yaw_and_keeps_going_while_paused)
{
    view_camera camera;
    camera.yaw = pi / 2.0;
    camera.apply_command(packet_of(128, 0.0, 0.5)); // forward
    for (int step = 0; step < 10; ++step) {
        // The simulation's delta is zero while paused, so movement can only come from the real
        // frame length.
        frame(camera, 20, true);
        EXPECT_EQ(timer_delta(), 0.0);
    }
    // At a yaw of pi / 2 forward points along -X, so x falls and z stays where it was.
    EXPECT_LT(camera.position.x, -0.1);
    EXPECT_NEAR(camera.position.z, 0.0, 1e-9);

    camera.apply_command(packet_of(128, 0.0, 0.0));
    EXPECT_EQ(camera.move.z, 0.0);
    // The zero command has cleared the requested speed but not the velocity, which the next frame
    // must leave as it is.
    auto const speed = camera.velocity.z;
    frame(camera, 20);
    EXPECT_EQ(camera.velocity.z, speed); // no damping here: the driving mode damps

    glm::dmat4 view{1.0};
    camera.position = glm::dvec3{0.0};
    camera.write_view_matrix(view);
    // The yaw is still pi / 2 and the eye is at the origin, so a point one unit along -X must land
    // one unit straight ahead, at -Z in view space.
    glm::dvec4 const ahead = view * glm::dvec4{-1.0, 0.0, 0.0, 1.0};
    EXPECT_NEAR(ahead.x, 0.0, 1e-12);
    EXPECT_NEAR(ahead.y, 0.0, 1e-12);
    EXPECT_NEAR(ahead.z, -1.0, 1e-12);
}

// A seated camera looks at its target; a target on the eye keeps the direction it had, whatever the
// position (a short look-at vector must not vanish against it).
TEST_F(view_camera_test, a_target_on_the_position_keeps_the_last_direction)
{
    TDynamicObject vehicle;
    // The far position makes the one-unit look vector tiny next to the coordinates, which would
    // show up in a direction remembered as an absolute point.
    for (glm::dvec3 const position : {glm::dvec3{0.0}, glm::dvec3{1e6, 10.0, -2e6}}) {
        SCOPED_TRACE(position.x);
        view_camera camera;
        camera.owner = &vehicle;
        camera.position = position;
        camera.target = position + glm::dvec3{-1.0, 0.0, 0.0};
        // Called while target and position still differ, so there is a direction to remember.
        camera.keep_look_direction();
        glm::dmat4 before{1.0};
        camera.write_view_matrix(before);
        glm::dvec4 const ahead = before * glm::dvec4{position + glm::dvec3{-2.0, 0.0, 0.0}, 1.0};
        EXPECT_NEAR(ahead.x, 0.0, 1e-6);
        EXPECT_NEAR(ahead.z, -2.0, 1e-6);

        camera.target = camera.position;
        // The offset is now zero. This call must leave the remembered direction alone instead of
        // storing a null vector.
        camera.keep_look_direction();
        glm::dmat4 after{1.0};
        camera.write_view_matrix(after);
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                // glm indexes a matrix by column first, then by row.
                EXPECT_NEAR(after[column][row], before[column][row], 1e-9) << column << ", " << row;
            }
        }
    }
    view_camera fresh; // nothing remembered yet: the default look along -Z
    fresh.owner = &vehicle;
    glm::dmat4 view{1.0};
    fresh.write_view_matrix(view);
    // At the origin, looking along -Z, the view transform is the identity exactly, so no tolerance
    // is needed.
    EXPECT_EQ(view, glm::dmat4{1.0});
}

TEST_F(view_camera_test, delivered_commands_reach_the_camera)
{
    view_camera camera;
    // The packet goes onto the bus and apply_command is not called here, so the camera has to
    // collect it itself within the frame.
    global_command_bus().push_one(packet_of(128, 1.0, 0.0), recipient_kind::camera);
    frame(camera, 20);
    EXPECT_GT(camera.move.x, 0.0);
    EXPECT_GT(camera.position.x, 0.0);
}

} // namespace
