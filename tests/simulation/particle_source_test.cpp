// Particle sources: the definition grammar, the particle limit, placement by owner, the frame's spawning and renewal.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/timer.h"
#include "physics/vehicle_physics.h"
#include "scene/scene_node.h"
#include "simulation/particle_registry.h"
#include "simulation/registries.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"
#include "simulation/world_teardown.h"
#include "tests/core/test_support.h"
#include "tests/support/log_capture.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace {

using simulation::particle_registry;

// Takes particle sources from their definition files to single frames through
// simulation::particle_registry. The fixture resets the settings, seeds the random engine, stills
// the wind and copies the test definitions into the scratch directory the test runs in. Tests
// attach a source by definition name and step it, either directly with source.update(seconds, far)
// or through the registry with an overridden timer delta. A newly attached source is found at the
// back of sources().
class particle_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        global_settings() = sim_settings{};
        global_settings().debuglog = 2; // lines reach the capture, no files
        // A fixed seed gives the same random numbers in each run.
        global_settings().cosmetic_random_engine.seed(20270101u);
        // Without wind a particle gets no sideways push from it, which the straight-up test needs
        // for its exact comparisons.
        global_environment().wind.vector = glm::vec3(0.f);
        particle_registry.clear();
        for (auto const &entry : std::filesystem::directory_iterator(std::filesystem::path(ZQ_TEST_DIR) / "data")) {
            scratch.write("data/" + entry.path().filename().string(), test_support::read_file(entry.path()));
        }
    }
    void TearDown() override
    {
        // Sources refer to their owners by plain pointer, so they are dropped before the world
        // state is destroyed.
        particle_registry.clear();
        // The override is global and 0.0 is a real frame time here, so a negative value is passed
        // to keep a test's delta from staying in force.
        timer_set_delta_override(-1.0);
        simulation::destroy_world_state();
    }

    // The one source attached from the definition, at the world point.
    smoke_source &attach(std::string const &name, glm::dvec3 const &at = glm::dvec3(0.0))
    {
        EXPECT_TRUE(particle_registry.attach(name, at)) << name;
        return particle_registry.sources().back();
    }

    test_support::scratch_directory scratch;
    // Declared after scratch because it takes its path; members are set up in order of declaration
    // and destroyed in reverse.
    test_support::working_directory working{scratch.path()};
    test_support::log_capture log;
};

TEST_F(particle_test, definition_reads_every_key_and_skips_the_rest)
{
    // Asked for in mixed case; the lower-case lookup at the end of the test must return the very
    // same object.
    auto const *definition = particle_registry.find_definition("Smoke_Every_Key");
    ASSERT_NE(definition, nullptr);
    EXPECT_FLOAT_EQ(definition->spawn_rate, 12.5f);
    auto const &init = definition->initializer;
    // Four fields are packed into one vector so that a single exact comparison covers them.
    EXPECT_EQ(glm::vec4(init.min_inclination, init.max_inclination, init.min_velocity, init.max_velocity),
              glm::vec4(5.f, 15.f, 0.5f, 2.5f));
    EXPECT_EQ(glm::vec4(init.min_size, init.max_size, init.min_opacity, init.max_opacity),
              glm::vec4(0.2f, 0.4f, 0.3f, 0.9f));
    EXPECT_NEAR(init.colour.r, 1.f, 1e-6f);
    EXPECT_NEAR(init.colour.g, 0.f, 1e-6f);
    EXPECT_NEAR(init.colour.b, 0.5019608f, 1e-6f);
    EXPECT_EQ(glm::vec3(definition->size_change.step, definition->size_change.min, definition->size_change.max),
              glm::vec3(0.25f, 0.1f, 4.f));
    // Null means that the size change is not scaled by a setting, unlike the opacity change below.
    EXPECT_EQ(definition->size_change.divisor, nullptr);
    auto const &opacity = definition->opacity_change;
    EXPECT_EQ(glm::vec3(opacity.step, opacity.min, opacity.max), glm::vec3(-0.5f, 0.05f, 0.95f));
    // the divisor is the live setting
    global_settings().gfx_smoke_fidelity = 3.f;
    EXPECT_FLOAT_EQ(opacity.divisor_value(), 3.f);
    // cached under the lower-cased name
    EXPECT_EQ(particle_registry.find_definition("smoke_every_key"), definition);
}

TEST_F(particle_test, definition_edge_forms)
{
    auto const *clamped = particle_registry.find_definition("smoke_clamped_color");
    ASSERT_NE(clamped, nullptr);
    EXPECT_NEAR(clamped->initializer.colour.r, 1.f, 1e-6f);
    EXPECT_NEAR(clamped->initializer.colour.g, 0.f, 1e-6f);
    EXPECT_NEAR(clamped->initializer.colour.b, 0.2f, 1e-6f);

    // "size_change:" without "{" is ignored and its first token read as the next key
    auto const *no_brace = particle_registry.find_definition("smoke_no_brace");
    ASSERT_NE(no_brace, nullptr);
    // A step of 0 shows that the block had no effect; the spawn rate and the opacity step show
    // that the parser found its way back to the other keys.
    EXPECT_EQ(no_brace->size_change.step, 0.f);
    EXPECT_EQ(no_brace->spawn_rate, 3.f);
    EXPECT_EQ(no_brace->opacity_change.step, -1.f);

    // a "}" at the top level ends the file
    auto const *stray = particle_registry.find_definition("smoke_stray_close");
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->spawn_rate, 4.f);
}

TEST_F(particle_test, particle_limit)
{
    struct row {
        float spawn_rate;
        float step;
        float fidelity;
        std::uint64_t limit;
    };
    // The first three rows follow rate / |step| x fidelity, the number alive at once: 10 / 0.5 =
    // 20, then 10 at fidelity 0.5 and 40 at 2. With a step of 0 nothing fades and the division is
    // impossible, so 500 is expected; a negative rate gives 0.
    for (auto const &[rate, step, fidelity, limit] : {row{10.f, -0.5f, 1.f, 20}, row{10.f, -0.5f, 0.5f, 10},
                                                      row{10.f, -0.5f, 2.f, 40}, row{10.f, 0.f, 1.f, 500},
                                                      row{-5.f, -0.5f, 1.f, 0}}) {
        // The file is rewritten under the same name for each row, so the cached definition has to
        // go or the first row's values would be used again.
        particle_registry.clear();
        global_settings().gfx_smoke_fidelity = fidelity;
        scratch.write("data/limit.txt", "spawn_rate: " + std::to_string(rate) +
                                            " opacity_change: { step: " + std::to_string(step) + " }");
        EXPECT_EQ(attach("limit").max_particles, limit) << rate << " " << step << " " << fidelity;
    }
    smoke_modifier unbounded{.step = -0.5f};
    // Converting NaN to an integer is undefined in C++, so the function has to settle this case
    // before the conversion.
    EXPECT_EQ(smoke_particle_limit(NAN, unbounded, 1.f), 0u);
}

TEST_F(particle_test, missing_or_refused_definition_attaches_nothing)
{
    std::string const message = "Bad file: failed to locate particle source configuration file \"data/nosuch.txt\"";
    EXPECT_FALSE(particle_registry.attach("nosuch", glm::dvec3(0.0)));
    // The name is lower-cased before the file is looked for, so this attach logs the same message
    // as the one before it.
    EXPECT_FALSE(particle_registry.attach("NoSuch", glm::dvec3(0.0)));
    EXPECT_EQ(log.count(message), 2u); // once per attach: nothing was cached
    EXPECT_TRUE(particle_registry.sources().empty());
    // log type 2: the missing-file filter drops it
    global_settings().logs_filter = 2;
    EXPECT_FALSE(particle_registry.attach("nosuch", glm::dvec3(0.0)));
    EXPECT_EQ(log.count(message), 2u);
    global_settings().logs_filter = 0;

    // The same name works as soon as the file exists, which would fail if the earlier misses had
    // been remembered.
    scratch.write("data/nosuch.txt", "spawn_rate: 1");
    EXPECT_TRUE(particle_registry.attach("nosuch", glm::dvec3(0.0)));

    // A name that leads out of the data directory attaches nothing and is reported like a missing
    // file.
    EXPECT_FALSE(particle_registry.attach("../smoke_plain", glm::dvec3(0.0)));
    EXPECT_EQ(log.count("Bad file: failed to locate particle source configuration file \"data/../smoke_plain.txt\""),
              1u);
}

TEST_F(particle_test, location_by_owner_kind)
{
    glm::dvec3 const offset(1.0, 2.0, 3.0);
    EXPECT_EQ(attach("smoke_plain", offset).location(), offset);

    TDynamicObject vehicle;
    vehicle.Position = glm::dvec3(10.0, 0.0, 5.0);
    vehicle.AxisFront = glm::dvec3(1.0, 0.0, 0.0);
    vehicle.AxisLeft = glm::dvec3(0.0, 0.0, 1.0);
    // The offset is read along the vehicle's own axes: x to the left, y up, z to the front. That
    // gives (10, 0, 5) + 1 x (0, 0, 1) + 2 up + 3 x (1, 0, 0) = (13, 2, 6).
    ASSERT_TRUE(particle_registry.attach_to_vehicle("smoke_plain", &vehicle, offset));
    EXPECT_EQ(particle_registry.sources().back().owner_kind, smoke_source::vehicle);
    EXPECT_EQ(particle_registry.sources().back().location(), glm::dvec3(13.0, 2.0, 6.0));

    // a quarter turn about the vertical takes +x to -z, as the instance is drawn
    TAnimModel model(scene::node_header{});
    model.location = glm::dvec3(100.0, 4.0, 0.0);
    model.Angles = glm::vec3(0.f, 90.f, 0.f);
    ASSERT_TRUE(particle_registry.attach_to_model("smoke_plain", &model, glm::dvec3(1.0, 0.5, 0.0)));
    auto const &owned = particle_registry.sources().back();
    EXPECT_EQ(owned.owner_kind, smoke_source::model);
    auto const at = owned.location();
    // Compared with a tolerance because the sine and cosine of a quarter turn are not exact in
    // floating point.
    EXPECT_NEAR(at.x, 100.0, 1e-9);
    EXPECT_NEAR(at.y, 4.5, 1e-9);
    EXPECT_NEAR(at.z, -1.0, 1e-9);

    // A null model is not refused: the source is attached without an owner.
    ASSERT_TRUE(particle_registry.attach_to_model("smoke_plain", nullptr, offset));
    EXPECT_EQ(particle_registry.sources().back().owner_kind, smoke_source::none);
}

TEST_F(particle_test, spawn_without_inclination_rises_straight_up)
{
    auto &source = attach("smoke_plain", glm::dvec3(5.0, 1.0, -2.0));
    source.update(0.2, false); // 10/s: two particles
    ASSERT_EQ(source.particles.size(), 2u);
    for (auto const &particle : source.particles) {
        EXPECT_EQ(particle.velocity.x, 0.f);
        EXPECT_EQ(particle.velocity.z, 0.f);
        EXPECT_GT(particle.velocity.y, 0.f);
        // Exact equality holds because the sideways velocity is exactly zero, so x and z never
        // leave the source's point.
        EXPECT_EQ(particle.position.x, 5.0);
        EXPECT_EQ(particle.position.z, -2.0);
        EXPECT_GT(particle.position.y, 1.0);
    }
    // The bounds follow the risen particles, not the point the source was attached at.
    EXPECT_GT(source.bounding_centre.y, 1.0);
    EXPECT_GT(source.bounding_radius, 0.f);
}

TEST_F(particle_test, switched_off_or_far_sources_fade_out)
{
    for (bool const far : {false, true}) {
        particle_registry.clear();
        auto &source = attach("smoke_plain");
        for (int frame = 0; frame < 10; ++frame) {
            // Ten frames of 0.1 s at 10 per second spawn about ten particles, well inside the 2 s
            // they take to fade.
            source.update(0.1, false);
        }
        ASSERT_GT(source.particles.size(), 5u);
        // off when near, on when far: each alone stops the spawning
        global_settings().gfx_smoke = far;
        auto const count = source.particles.size();
        source.update(0.1, far);
        // Reset rather than kept, so no stored-up burst is released once the source spawns again.
        EXPECT_EQ(source.spawn_accumulator, 0.f);
        EXPECT_LE(source.particles.size(), count);
        // opacity 1 falling 0.5 per second: all gone within 2 s, none new
        for (int frame = 0; frame < 21; ++frame) {
            // 21 x 0.1 s = 2.1 s, just over the 1 / 0.5 = 2 s that a fully opaque particle lasts.
            source.update(0.1, far);
        }
        EXPECT_TRUE(source.particles.empty()) << far;
        EXPECT_EQ(source.bounding_radius, 0.f);
        // The next pass fills its source before it sets this flag, so it has to be on again by
        // then.
        global_settings().gfx_smoke = true;
    }
}

TEST_F(particle_test, registry_update_stands_still_at_delta_zero_and_tests_the_distance)
{
    auto &source = attach("smoke_plain", glm::dvec3(0.0, 0.0, 0.0));
    // The registry's update takes no argument and reads its time step from the timer, so the step
    // is set there.
    timer_set_delta_override(0.1);
    particle_registry.update();
    ASSERT_FALSE(source.particles.empty());
    // A copy, because the update works on the source's own particles and would change a reference
    // along with them.
    auto const before = source.particles;
    auto const accumulator = source.spawn_accumulator;
    timer_set_delta_override(0.0);
    // A frame of zero length must change nothing: no movement, no fading and no growth of the
    // accumulator.
    particle_registry.update();
    ASSERT_EQ(source.particles.size(), before.size());
    EXPECT_EQ(source.particles.front().position, before.front().position);
    EXPECT_EQ(source.particles.front().opacity, before.front().opacity);
    EXPECT_EQ(source.spawn_accumulator, accumulator);

    // beyond 2 x basedrawrange x heightbase the source is far: it spawns nothing
    global_settings().basedrawrange = 100.f;
    global_settings().heightbase = 2.f;
    // The source sits at the origin, and 450 lies beyond 2 x 100 x 2 = 400.
    global_settings().camera.position = glm::dvec3(0.0, 0.0, 450.0);
    timer_set_delta_override(0.1);
    particle_registry.update();
    EXPECT_EQ(source.spawn_accumulator, 0.f);
}

TEST_F(particle_test, scenery_smoke_keeps_a_minimum_rise)
{
    global_settings().overcast = 1.5f;
    auto &source = attach("smoke_plain");
    // a slow start that the overcast would press further down
    source.initializer.min_velocity = source.initializer.max_velocity = 0.01f;
    // 30 x 0.05 s = 1.5 s, less than the 2 s fade, so the first particles are watched throughout.
    for (int frame = 0; frame < 30; ++frame) {
        source.update(0.05, false);
        for (auto const &particle : source.particles) {
            // The floor is (2 - 1.5) x 0.25 = 0.125, far above the starting 0.01, so the update
            // itself has to lift the velocity.
            ASSERT_GE(particle.velocity.y, (2.f - 1.5f) * 0.25f);
        }
    }
    // With no particles the loop above would have checked nothing and still passed.
    EXPECT_FALSE(source.particles.empty());
}

TEST_F(particle_test, a_saturated_source_renews_its_faintest_particles)
{
    auto &source = attach("smoke_plain");
    // Limit and particle count are both 4, so the source is full and can only spawn by replacing.
    source.max_particles = 4;
    source.particles.resize(4);
    // Indices 1 and 2 tie at 0.2, with ages 2 and 5. These two must go, leaving the ages 1 and 3,
    // which grow by one frame to 1.01 and 3.01.
    float const opacities[] = {0.9f, 0.2f, 0.2f, 0.7f};
    float const ages[] = {1.f, 2.f, 5.f, 3.f};
    for (int i = 0; i < 4; ++i) {
        source.particles[i].opacity = opacities[i];
        source.particles[i].age = ages[i];
        source.particles[i].size = 1.f;
    }
    // With no new supply the 2.5 set below is all there is: two whole particles are spawned and
    // 0.5 is carried over.
    source.spawn_rate = 0.f;
    source.spawn_accumulator = 2.5f;
    source.update(0.01, false);
    // the two faintest, the older first, were replaced by fresh ones (age one frame)
    ASSERT_EQ(source.particles.size(), 4u);
    std::vector<float> ages_after;
    for (auto const &particle : source.particles) {
        ages_after.push_back(particle.age);
    }
    // Sorted because the place of a renewed particle in the list is not part of what is checked.
    std::sort(ages_after.begin(), ages_after.end());
    EXPECT_FLOAT_EQ(ages_after[0], 0.01f);
    EXPECT_FLOAT_EQ(ages_after[1], 0.01f);
    EXPECT_FLOAT_EQ(ages_after[2], 1.01f);
    EXPECT_FLOAT_EQ(ages_after[3], 3.01f);
    EXPECT_NEAR(source.spawn_accumulator, 0.5f, 1e-6f);
}

TEST_F(particle_test, diesel_electric_with_braking_current_stays_finite)
{
    TDynamicObject vehicle;
    vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "loco", 1);
    auto &physics = *vehicle.Physics;
    physics.EngineType = 7;
    physics.EngineSpeed = 12.0;
    physics.EngineOutput = 800.0;
    physics.MCPN = 3;
    // The filled row has the same index as MCPN, 3.
    physics.WWList[3].W0 = 1500.0;
    physics.ReverserPos = 1;
    // The negative sign is the case under test: a root or a fractional power of a negative number
    // would give NaN.
    physics.MotorCurrent = -400.0;
    physics.SpeedKmh = 40.0;
    ASSERT_TRUE(particle_registry.attach_to_vehicle("smoke_plain", &vehicle, glm::dvec3(0.0, 4.0, 0.0)));
    auto &source = particle_registry.sources().back();
    for (int frame = 0; frame < 50; ++frame) {
        source.update(0.05, false);
        // Checked in each frame because NaN plus a number stays NaN; ASSERT stops at the first
        // frame that goes wrong.
        ASSERT_TRUE(std::isfinite(source.spawn_accumulator));
    }
    ASSERT_FALSE(source.particles.empty());
    for (auto const &particle : source.particles) {
        // Position and opacity are tested one particle at a time, so a single bad one is enough to
        // fail.
        EXPECT_TRUE(std::isfinite(particle.position.x) && std::isfinite(particle.position.y) &&
                    std::isfinite(particle.position.z));
        EXPECT_TRUE(std::isfinite(particle.opacity));
    }
    EXPECT_TRUE(std::isfinite(source.bounding_radius));
}

TEST_F(particle_test, removing_a_model_drops_its_sources)
{
    scene::node_header header;
    header.name = "chimney";
    header.type = "model";
    auto owned = std::make_unique<TAnimModel>(header);
    // Taken before the unique_ptr is moved into the registry; the attach and the removal both need
    // the address.
    auto *const model = owned.get();
    simulation::model_registry.insert(std::move(owned), "chimney");
    ASSERT_TRUE(particle_registry.attach_to_model("smoke_plain", model, glm::dvec3(0.0)));
    // Never enters the model registry; its source shows that removal goes by owner and does not
    // clear the whole list.
    TAnimModel other(scene::node_header{});
    ASSERT_TRUE(particle_registry.attach_to_model("smoke_plain", &other, glm::dvec3(0.0)));
    simulation::global_state().remove_model(model);
    ASSERT_EQ(particle_registry.sources().size(), 1u);
    EXPECT_EQ(particle_registry.sources().front().owner_model, &other);
}

} // namespace
