// Head tracking: binding the tracker by name, its axes as offset and yaw-pitch-roll rotation, unplugging.
#define GLM_ENABLE_EXPERIMENTAL
#include <gtest/gtest.h>
#include <glm/gtx/euler_angles.hpp>

#include "core/settings.h"
#include "input/headtrack_input.h"
#include "tests/input/input_test_support.h"

namespace {

// Polls a headtrack_input against three scripted joysticks and checks the head offset and rotation
// it leaves in the global settings. The first poll only finds the device by name; later polls read
// its axes, so tests poll once to bind and again to read. TearDown restores the configuration and
// the resting pose, because both live in settings shared with other tests.
class head_tracking : public ::testing::Test {
protected:
    void SetUp() override {
        auto &config = global_settings().headtrack;
        saved_ = config;
        config.joy = "Tracker";
        config.move_axes = {0, 1, 2};
        // Each offset component is its axis times the factor at the same place: readings of 0.1,
        // 0.2 and 0.3 give 0.1, 0.4 and 0.9.
        config.move_mul = {1.f, 2.f, 3.f};
        config.rot_axes = {3, 4, 5}; // pitch, roll, yaw
        config.rot_mul = {1.f, 1.f, 1.f};
        // Two devices share the name. The second rests at 0.5 rather than 0, so binding the wrong
        // one would show in the offset.
        joysticks_.devices = {{"Pad", {}, {}}, {"Tracker", std::vector<float>(6, 0.f), {}},
                              {"Tracker", std::vector<float>(6, 0.5f), {}}};
    }
    void TearDown() override {
        auto &settings = global_settings();
        settings.headtrack = saved_;
        settings.head_offset = glm::vec3(0.f);
        settings.head_rotation = glm::mat3(1.f);
    }
    // Compares exactly, without a tolerance: rest is the plain zero vector and identity matrix.
    void expect_rest() const {
        auto const &settings = global_settings();
        EXPECT_EQ(settings.head_offset, glm::vec3(0.f));
        EXPECT_EQ(settings.head_rotation, glm::mat3(1.f));
    }
    // Index 1 is the lower of the two trackers, the one expected to be bound.
    std::vector<float> &axes() { return joysticks_.devices[1].axes; }

    headtrack_config saved_;
    test_support::scripted_joysticks joysticks_;
    // Declared after joysticks_, which it is constructed from.
    headtrack_input tracker_{joysticks_};
};

TEST_F(head_tracking, binds_the_lowest_joystick_of_that_name_on_the_next_poll) {
    // Set before the first poll, so a pose still at rest after it proves that binding reads
    // nothing.
    axes() = {0.1f, 0.2f, 0.3f, 0.f, 0.f, 0.f};
    tracker_.poll();
    EXPECT_EQ(tracker_.joystick, 1);
    expect_rest(); // found this frame, read on the next
    tracker_.poll();
    auto const &settings = global_settings();
    EXPECT_FLOAT_EQ(settings.head_offset.x, 0.1f);
    EXPECT_FLOAT_EQ(settings.head_offset.y, 0.4f);
    EXPECT_FLOAT_EQ(settings.head_offset.z, 0.9f);
    EXPECT_EQ(settings.head_rotation, glm::mat3(1.f)); // all angles 0: exactly the identity
}

TEST_F(head_tracking, rotation_is_glm_yaw_pitch_roll) {
    struct angles {
        float pitch, roll, yaw;
    };
    // One angle at a time first, then combinations, where a wrong order of rotation would show.
    angles const rows[] = {{0.3f, 0.f, 0.f}, {0.f, -0.7f, 0.f}, {0.f, 0.f, 1.2f}, {0.4f, -0.2f, 2.5f}, {-1.f, 1.f, -3.f}};
    tracker_.poll();
    for (auto const &row : rows) {
        axes() = {0.f, 0.f, 0.f, row.pitch, row.roll, row.yaw};
        tracker_.poll();
        // The rows and the axes run pitch, roll, yaw, but glm takes yaw, pitch, roll.
        glm::mat3 const expected(glm::yawPitchRoll(row.yaw, row.pitch, row.roll));
        for (int column = 0; column < 3; ++column) {
            for (int line = 0; line < 3; ++line) {
                EXPECT_NEAR(global_settings().head_rotation[column][line], expected[column][line], 1e-6f)
                    << row.pitch << " " << row.roll << " " << row.yaw;
            }
        }
    }
}

TEST_F(head_tracking, an_axis_outside_the_device_leaves_its_component_at_zero) {
    // The device has axes 0 to 5, so -1 and 99 miss it on either side.
    global_settings().headtrack.rot_axes = {3, -1, 99}; // roll and yaw off: a pitch rotation only
    tracker_.poll();
    // Axes 4 and 5 are deflected too; their 0.9 must not reach the result.
    axes() = {0.f, 0.f, 0.f, 0.5f, 0.9f, 0.9f};
    tracker_.poll();
    glm::mat3 const pitch_only(glm::yawPitchRoll(0.f, 0.5f, 0.f));
    for (int column = 0; column < 3; ++column) {
        for (int line = 0; line < 3; ++line) {
            EXPECT_NEAR(global_settings().head_rotation[column][line], pitch_only[column][line], 1e-6f);
        }
    }
}

TEST_F(head_tracking, unplugging_returns_to_rest_at_once) {
    axes() = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    tracker_.poll();
    tracker_.poll();
    ASSERT_NE(global_settings().head_offset, glm::vec3(0.f));
    // Both trackers lose their name; otherwise the second could be bound in place of the first.
    joysticks_.devices[1].name.clear();
    joysticks_.devices[2].name.clear();
    // One poll must both drop the binding and reset the pose, so the head does not stay at the
    // last reading.
    tracker_.poll();
    EXPECT_EQ(tracker_.joystick, -1);
    expect_rest();
}

} // namespace
