// The demo models of the content tree load through the cache, and the clock tower animates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../core/test_support.h"
#include "../support/log_capture.h"
#include "core/settings.h"
#include "model_test_support.h"
#include "resources/model3d.h"
#include "resources/model_cache.h"
#include "simulation/clock_angles.h"
#include "simulation/scenario_clock.h"

namespace {

// Runs the demo models in the content directory through the model cache and checks what comes out:
// materials, flags, texture lookups, animation angles and a kept pivot. Members are built before
// SetUp runs and destroyed in reverse order, so the working directory outlives the renderer scope
// and the log. The clock test sets the scenario time first, updates the shared clock angles, and
// only then applies the animations that read them.
class demo_models : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings() = sim_settings{};
        global_settings().debuglog = 2; // console only: nothing is written into content/
    }

    test_support::working_directory cwd{ZQ_SOURCE_DIR "/content"};
    model_testing::renderer_scope renderer;
    test_support::log_capture log;
};

// Reads the sine from column 2 and the cosine from column 0 of a turn about y. A 90 degree turn
// gives atan2(1, 0), so 90; a turn of 183 comes back as -177.
double y_turn_degrees(glm::mat4 const &matrix) {
    return std::atan2(static_cast<double>(matrix[2][0]), static_cast<double>(matrix[0][0])) * 180.0 / M_PI;
}

TEST_F(demo_models, cube_loads_with_its_materials) {
    auto *cube = model_cache::find_or_load("demo/cube", false);
    ASSERT_NE(cube, nullptr);
    // A non-null model is not enough: some faults, such as an unknown parent, are logged while the
    // model is still built.
    for (auto const &line : log.lines()) {
        EXPECT_EQ(line.find("Bad model"), std::string::npos) << line;
    }
    auto const *body = cube->FindSubModel("cube");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->material_name, "brick");
    EXPECT_EQ(body->flags & 0x30u, 0x10u);
    EXPECT_FALSE(body->geometry.is_null());
    EXPECT_EQ(cube->FindSubModel("topface")->material_name, "colored");
    EXPECT_EQ(cube->FindSubModel("glasspane")->flags & 0x30u, 0x20u);
    EXPECT_NE(cube->FindSubModel("FLAG_POLE")->flags & 0x8000u, 0u);
    EXPECT_EQ(body->NumberOfChildren(), 3);
    // the textures are looked up beside the model
    bool brick_seen = false;
    for (auto const &lookup : renderer.renderer().lookups) {
        if (lookup.name == "brick") {
            brick_seen = true;
            EXPECT_EQ(lookup.textures_directory, "textures/demo/");
        }
    }
    // Without this the loop above would pass even if no lookup named brick had been made.
    EXPECT_TRUE(brick_seen);
    EXPECT_GT(cube->root->bounding_radius, 1.f);
}

TEST_F(demo_models, clock_tower_animates) {
    auto *tower = model_cache::find_or_load("demo/clocktower", false);
    ASSERT_NE(tower, nullptr);
    for (auto const &line : log.lines()) {
        EXPECT_EQ(line.find("Bad model"), std::string::npos) << line;
    }
    scenario_clock::hour = 13;
    scenario_clock::minute = 45;
    scenario_clock::second = 30;
    scenario_clock::millisecond = 500;
    // The hands read the stored angles, so the clock must be set before this call.
    simulation::update_clock_angles();

    struct row {
        char const *name;
        int mode;
        double degrees; // within (-180, 180]
    };
    // At 13:45:30.5 the seconds hand stands at 30.5 * 6 = 183, the minutes hand at 273.05 and the
    // hours hand at 412.754167; each is listed here less 360.
    for (auto const &each : {row{"seconds", 8, -177.0}, row{"minutes", 9, -86.95}, row{"hours", 10, 52.754167},
                             row{"wind", 13, -0.388229}}) {
        SCOPED_TRACE(each.name);
        auto *node = tower->FindSubModel(each.name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->animation_mode_in_force, each.mode);
        glm::mat4 matrix(1.f);
        node->ApplyAnimation(matrix, node->animation_mode_in_force);
        EXPECT_NEAR(y_turn_degrees(matrix), each.degrees, 1e-3);
    }

    auto *counter = tower->FindSubModel("digiclk");
    glm::mat4 matrix(1.f);
    counter->ApplyAnimation(matrix, counter->animation_mode_in_force);
    EXPECT_EQ(tower->FindSubModel("2")->rotation_angle, -180.f);
    EXPECT_EQ(tower->FindSubModel("2")->animation_mode, 1);
    // The units digit of 30 seconds is 0, and a zero turn leaves the wheel in the mode it was
    // loaded with.
    EXPECT_EQ(tower->FindSubModel("0")->animation_mode, 15);

    EXPECT_EQ(tower->FindSubModel("Light_On_lamp")->visible, 0);
    EXPECT_EQ(tower->FindSubModel("billboard")->animation_mode, 12);
    auto const *spot = tower->FindSubModel("floodlight");
    EXPECT_EQ(spot->type, 257);
    EXPECT_NEAR(spot->cone_falloff, 0.866025f, 1e-6f);
    ASSERT_EQ(tower->smoke_sources.size(), 1u);
    EXPECT_EQ(tower->smoke_sources[0].name, "smokesource_chimney");
}

TEST_F(demo_models, lever_arm_keeps_its_pivot) {
    global_settings().convertmodels = 2;
    auto *lever = model_cache::find_or_load("demo/lever", true);
    ASSERT_NE(lever, nullptr);
    lever->PrepareForUse();
    auto const *arm = lever->FindSubModel("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_NE(arm->flags & 0x4000u, 0u);
    // A baked leaf would end with the identity here and its pivot would be lost in the vertices.
    EXPECT_FALSE(is_identity_matrix(*arm->matrix));
}

} // namespace
