// Vehicles end to end: a scenario with real vehicle files read by the scenery loader, then driven and taken off the track.
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appearance_support.h"
#include "cab/cab_registry.h"
#include "core/logs.h"
#include "core/settings.h"
#include "physics/vehicle_physics.h"
#include "resources/model_cache.h"
#include "resources/submodel.h"
#include "scene/headlights.h"
#include "scene/track.h"
#include "simulation/registries.h"
#include "simulation/state_controller.h"
#include "simulation/vehicle_registry.h"
#include "simulation/world_teardown.h"
#include "tests/core/test_support.h"
#include "tests/scene/scene_test_loader.h"
#include "vehicle/dynamic_object.h"
#include "vehicle/vehicle_animation.h"

namespace {

// Loads one small scenario through the scenery loader in a scratch copy of the content tree, then
// checks what the loaded vehicles look like, how one drives to a refusal and how a coupled pair is
// removed. The fixture swaps process-wide state (settings, renderer, log directory, serializer,
// registries) before a test body runs and puts it back or clears it afterwards. The tests read the
// result through the global registries, which hand out raw pointers owned elsewhere. The world has
// to be reset before the load, and the scratch directory has to be current by then, because the
// scenario is named by a relative path.
std::vector<std::string> lines_of(std::string const &text)
{
    std::vector<std::string> lines;
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);) {
        lines.push_back(line);
    }
    return lines;
}

void reset_world()
{
    // The world goes first, then the cab registry and the pointer into it. The registry owns the
    // cabs, so player_cab would dangle if it kept its value after clear().
    simulation::destroy_world_state();
    scene_test::reset_world_state();
    simulation::cab_registry.clear();
    simulation::player_cab = nullptr;
    simulation::vehicles_left_track = false;
    model_cache::instance().clear();
}

bool near(glm::dvec3 const &a, glm::dvec3 const &b, double tolerance = 1e-9)
{
    // Takes the length of the difference, so an error spread over several axes counts as one
    // distance. The float overload below uses a wider bound because single precision cannot hold
    // 1e-9 at these magnitudes.
    return glm::length(a - b) <= tolerance;
}

bool near(glm::vec3 const &a, glm::vec3 const &b) { return glm::length(a - b) <= 1e-5f; }

bool registered_on(TTrack *track, TDynamicObject const *vehicle)
{
    // Compares addresses rather than names: two vehicles in this scenario share the name wagon1,
    // so a name would not tell which one is listed.
    return std::find(track->VehicleList.begin(), track->VehicleList.end(), vehicle) != track->VehicleList.end();
}

// A temporary copy of the content tree with the fixtures, the working directory with both logs.
class vehicles_e2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto const options =
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
        // The content tree is copied first and the fixtures second. With overwrite_existing a
        // fixture replaces a content file at the same path; the other order would let the content
        // win.
        std::filesystem::copy(std::filesystem::path(ZQ_SOURCE_DIR) / "content", scratch.path(), options);
        std::filesystem::copy(std::filesystem::path(ZQ_TEST_DIR) / "data", scratch.path(), options);
        directory = std::make_unique<test_support::working_directory>(scratch.path());
        // Starts from default settings so that values left by an earlier test cannot change the
        // load. The changes below have to follow this assignment, or it would wipe them.
        global_settings() = sim_settings{};
        global_settings().soundenabled = false; // no device is opened here
        global_settings().file_binary_terrain = false;
        global_settings().debuglog = 1; // the log files only
        global_log_sink().set_working_directory(scratch.path().string());
        reset_world();
        // Installed before the load and with the old renderer kept in the fixture, so that vehicle
        // skins are resolved through the test renderer and TearDown can hand the old one back.
        previous_renderer = std::exchange(global_renderer(), std::make_unique<test_support::skin_renderer>());
        simulation::global_state().serializer = simulation::state_serializer{};
        // An empty callable stands in for the progress display, so a progress report during
        // loading has something to call.
        simulation::global_state().serializer.progress = [](float, float) {};
        // Fixed seeds, set before the load, make random draws taken while loading or driving
        // repeat from run to run.
        global_settings().simulation_random_engine.seed(5489u);
        global_settings().cosmetic_random_engine.seed(5489u);
        load("vehicles.scn");
    }
    void TearDown() override
    {
        // Runs while the test renderer is still installed, so the world built with it is torn down
        // before the previous renderer returns.
        reset_world();
        global_renderer() = std::move(previous_renderer);
        simulation::global_state().serializer = simulation::state_serializer{};
        global_log_sink().set_working_directory("");
        global_settings() = settings_before;
        // Ends the working_directory object before the scratch directory it points at is
        // destroyed; scratch goes later, with the fixture's members.
        directory.reset();
    }

    void load(std::string const &name)
    {
        auto &state = simulation::global_state();
        auto loading = state.load_begin(name);
        // Loading is sliced: load_continue is called again for as long as it returns true. The cap
        // turns a load that does not finish into failed expectations instead of a hang.
        for (int slices = 0; state.load_continue(loading) && slices < 100000; ++slices) {
        }
    }
    // errors.txt without its header line.
    std::vector<std::string> errors() const
    {
        auto lines = lines_of(test_support::read_file(scratch.path() / "errors.txt"));
        // Erasing begin() of an empty vector is undefined, so an empty or header-only-less log
        // simply gives an empty list.
        if (!lines.empty()) {
            lines.erase(lines.begin());
        }
        return lines;
    }
    static TTrack *track(std::string const &name) { return simulation::track_registry.find(name); }
    static TDynamicObject *vehicle(std::string const &name) { return simulation::vehicles().find(name); }
    static std::size_t headlight_entries_of(TDynamicObject const *owner)
    {
        std::size_t count = 0;
        // Entries are matched by owner address, so the count also works for a vehicle already
        // taken out of the simulation, as long as the pointer is only compared.
        for (auto const &entry : simulation::headlights.entries) {
            count += entry.owner == owner ? 1 : 0;
        }
        return count;
    }

    // Initialised when the fixture is constructed, which is before SetUp overwrites the settings,
    // so it holds the values TearDown has to restore.
    sim_settings const settings_before = global_settings();
    test_support::scratch_directory scratch;
    std::unique_ptr<test_support::working_directory> directory;
    std::unique_ptr<gfx_renderer> previous_renderer;
};

TEST_F(vehicles_e2e, the_entries_load_with_their_reports_in_order)
{
    // Whole vectors are compared, so a missing, extra or reordered report fails as well as a
    // changed text.
    EXPECT_EQ(errors(), lines_of(test_support::read_file(scratch.path() / "expected_errors.txt")));
    ASSERT_EQ(simulation::vehicles().size(), 4u);
    EXPECT_EQ(simulation::vehicles().find("ghost"), nullptr);
    EXPECT_NE(vehicle("nommd"), nullptr);
    // the name finds the second wagon1
    ASSERT_NE(vehicle("wagon1"), nullptr);
    // The centre stands half the vehicle's length behind the placement offset, plus the small
    // settling move: 180 - 7 + 0.0001 = 173.0001.
    EXPECT_NEAR(vehicle("wagon1")->Position.z, 180.0 - 7.0 + 0.0001, 1e-9);
    // A rejected entry must leave nothing behind on the tracks either; a vehicle missing from the
    // registry could still be listed there.
    for (auto const *name : {"w", "tun", "e"}) {
        for (auto const *listed : track(name)->VehicleList) {
            EXPECT_NE(listed->Name, "ghost");
        }
    }
    EXPECT_EQ(global_settings().textures_directory, "textures/");
    EXPECT_TRUE(global_settings().data_directory.empty());
}

TEST_F(vehicles_e2e, the_locomotive_stands_in_the_tunnel_with_its_appearance)
{
    auto *const loco = vehicle("loco1");
    ASSERT_NE(loco, nullptr);
    double const half = 0.5 * 16.5;
    // "tun" starts at z = 200; the centre half a length back from offset 60.2, plus the settling move
    glm::dvec3 const centre{0.0, loco->AxleFront.Position.y, 200.0 + 60.2 - half + 0.0001};
    // Works out to z = 200 + 60.2 - 8.25 + 0.0001 = 251.9501, with the end points at 260.2001 and
    // 243.7001. The height is borrowed from the front axle, so only x and z are really tested
    // here.
    EXPECT_TRUE(near(loco->Position, centre)) << loco->Position.z;
    EXPECT_TRUE(near(loco->EndPoints[0], centre + glm::dvec3{0.0, 0.0, half}));
    EXPECT_TRUE(near(loco->EndPoints[1], centre - glm::dvec3{0.0, 0.0, half}));
    EXPECT_TRUE(near(loco->AxisFront, {0.0, 0.0, 1.0}));
    EXPECT_EQ(loco->Heading, 0.0);
    EXPECT_EQ(loco->Track, track("tun"));
    EXPECT_FLOAT_EQ(loco->AmbientFactor, 0.2f);
    EXPECT_EQ(loco->Destination, "stb");

    EXPECT_EQ(loco->ReplaceableSkins.SkinCount, 2);
    EXPECT_EQ(loco->ReplaceableSkins.RenderFlags, 0x30300030 | 0x02020002);

    EXPECT_EQ(loco->AnimationCounts, (std::array<int, 10>{4, 2, 0, 0, 0, 2, 0, 0, 2, 0}));
    // The total is the sum of the counts above, 4 + 2 + 2 + 2 = 10, and the animation list has to
    // be exactly that long.
    EXPECT_EQ(loco->AnimationTotal, 10);
    ASSERT_EQ(loco->Animations.size(), 10u);
    for (std::size_t wheel = 0; wheel < 4; ++wheel) {
        EXPECT_EQ(loco->Animations[wheel].Group, 1) << wheel; // "Bo'Bo'": driven axles only
    }
    // The model's chains: lower arm at (0, +-4, 4.1) (file axes x right, y forward, z up), upper
    // arm (0, +-1.2, 0.06) further, head (0, -+1.7, 0.5) further.
    ASSERT_NE(loco->PantographAnimations, nullptr);
    // Adding up the front chain along the body gives 4 + 1.2 - 1.7 = 3.5, which is Location[0];
    // the rear chain mirrors it to -3.5. The height 4.1 is that of the lower arm's base. The arms'
    // horizontal reaches differ by 1.7 - 1.2 = 0.5, the expected HorizontalOffset, and their
    // lengths come to about 1.2015 and 1.772.
    for (int k = 0; k < 2; ++k) {
        auto const &pantograph = *loco->PantographAnimations[k].Pantograph;
        EXPECT_NE(loco->PantographAnimations[k].Slots[4], nullptr) << k; // the head
        EXPECT_NEAR(pantograph.Location[0], k == 0 ? 3.5 : -3.5, 1e-5) << k;
        EXPECT_NEAR(pantograph.Location[1], 4.1, 1e-5) << k;
        EXPECT_NEAR(pantograph.Location[2], 0.0, 1e-5) << k;
        EXPECT_NEAR(pantograph.LowerArmLength, std::hypot(1.2, 0.06), 1e-5) << k;
        EXPECT_NEAR(pantograph.UpperArmLength, std::hypot(1.7, 0.5), 1e-5) << k;
        EXPECT_NEAR(pantograph.HorizontalOffset, 0.5, 1e-5) << k;
    }
    ASSERT_EQ(loco->KeyframeAnimations.size(), 1u);

    // the doors at d = 2 and -2, each both sides; motors and bogies at their places
    ASSERT_EQ(loco->DoorSounds.size(), 4u);
    EXPECT_TRUE(near(loco->DoorSounds[0].Open.get_offset(), {1.5f, 2.15f, -2.f}));
    EXPECT_TRUE(near(loco->DoorSounds[1].Open.get_offset(), {-1.5f, 2.f, -2.f}));
    EXPECT_TRUE(near(loco->DoorSounds[3].Close.get_offset(), {-1.5f, 2.f, 2.f}));
    EXPECT_FALSE(loco->DoorSounds[0].Open.empty());
    ASSERT_EQ(loco->TractionMotorSounds.size(), 2u);
    EXPECT_TRUE(near(loco->TractionMotorSounds[1].get_offset(), {0.f, 0.f, 3.f}));
    ASSERT_EQ(loco->OuterNoiseSounds.size(), 2u);
    EXPECT_TRUE(near(loco->OuterNoiseSounds[0].get_offset(), {0.f, 0.f, -4.f}));
    EXPECT_FALSE(loco->SoundUnbrake.empty()); // the train defaults
    EXPECT_FALSE(loco->CouplerSounds[0].CouplerAttach.empty());
    // Coupler sounds sit at the vehicle's ends, half a length from the centre: z = 8.25 for end 0
    // and -8.25 for end 1.
    EXPECT_TRUE(near(loco->CouplerSounds[0].BufferClamp.get_offset(), {0.f, 1.f, static_cast<float>(half)}));
    EXPECT_TRUE(near(loco->CouplerSounds[1].AdapterRemove.get_offset(), {0.f, 1.f, -static_cast<float>(half)}));

    // the head lamps 1, 2 and 3 and the red tail lamp at both ends
    EXPECT_EQ(loco->LightsAvailable, (std::array<int, 2>{0x15 | 0x20, 0x15 | 0x20}));
    for (auto const *part : loco->Buffers) {
        ASSERT_NE(part, nullptr);
        EXPECT_NE(part->flags & submodel_flags::animated, 0u);
    }
    for (auto const *part : loco->Bogies) {
        ASSERT_NE(part, nullptr);
        EXPECT_NE(part->flags & submodel_flags::animated, 0u);
    }
    EXPECT_EQ(headlight_entries_of(loco), 2u);
    EXPECT_EQ(headlight_entries_of(vehicle("wagon1")), 0u);
}

TEST_F(vehicles_e2e, the_locomotive_runs_out_of_the_tunnel_into_the_buffer_stop)
{
    auto *const loco = vehicle("loco1");
    ASSERT_NE(loco, nullptr);
    // Above the 2 km/h threshold and with positive velocity, so the first move, made with both
    // axles on one track, hands the primary role to the rear cursor.
    loco->Physics->SpeedKmh = 3.0;
    loco->Physics->Velocity = 0.83;
    bool blended = false;
    bool flat = false;
    bool refused = false;
    for (int step = 0; step < 1000 && !refused; ++step) {
        refused = !loco->Move(0.5);
        // the trailing cursor is the primary one: the registration follows it
        EXPECT_EQ(loco->LeadingCursor, refused ? loco->LeadingCursor : 1);
        if (!refused) {
            EXPECT_EQ(loco->Track, loco->AxleRear.Track) << step;
            EXPECT_TRUE(registered_on(loco->AxleRear.Track, loco)) << step;
        }
        auto *const front = loco->AxleFront.Track;
        auto *const rear = loco->AxleRear.Track;
        if (front == track("tun") && rear == track("tun")) {
            EXPECT_FLOAT_EQ(loco->AmbientFactor, 0.2f) << step;
        } else if (front == track("e") && rear == track("tun")) {
            // While the axles straddle the joint, the front axle's distance into "e" relative to
            // the axle distance sets the mix. Halfway, t = 0.5 and the factor is 0.5 * 0.2 + 0.5 *
            // 1.0 = 0.6.
            double const t = std::clamp(loco->AxleFront.Distance / loco->AxleDistance, 0.0, 1.0);
            EXPECT_NEAR(loco->AmbientFactor, (1.0 - t) * 0.2 + t * 1.0, 1e-6) << step;
            blended = true;
        } else if (front == track("e") && rear == track("e")) {
            // With both axles out of the tunnel the factor drops to 0 instead of staying at the
            // 1.0 the blend runs towards.
            EXPECT_EQ(loco->AmbientFactor, 0.f) << step;
            flat = true;
        }
        EXPECT_TRUE(near(loco->Position, 0.5 * (loco->AxleFront.Position + loco->AxleRear.Position), 1e-9)) << step;
    }
    // The branches above check nothing if their track combination does not occur, so these flags
    // prove that the run passed through both stages.
    EXPECT_TRUE(blended);
    EXPECT_TRUE(flat);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(loco->OnTrack);
    // The primary cursor is the rear one, so the refusal comes only when the rear axle reaches the
    // stop, not when the front one does.
    EXPECT_EQ(loco->AxleRear.Track, track("*stop"));
    // A further move must not bring the vehicle back onto the track; its return value is not
    // looked at.
    loco->Move(0.5);
    EXPECT_FALSE(loco->OnTrack);
}

TEST_F(vehicles_e2e, a_consist_that_left_the_track_is_taken_out_of_the_simulation)
{
    auto *const loco = vehicle("loco1");
    auto *const wagon = vehicle("wagon1");
    ASSERT_NE(loco, nullptr);
    ASSERT_NE(wagon, nullptr);
    ASSERT_TRUE(loco->Physics->CoupleTo(0, 1, wagon->Physics.get(), 1 | 2 | 32, true, false));
    // The neighbour links mirror the coupling: the locomotive's end 0 points to the wagon's end 1
    // and the other way round.
    loco->Physics->Neighbours[0] = {wagon, 1, 0.f};
    wagon->Physics->Neighbours[1] = {loco, 0, 0.f};
    auto cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(loco);
    // The raw pointer is taken before the move below. Moving the unique_ptr into the registry
    // leaves the cab at the same address, so player_cab stays valid.
    simulation::player_cab = cab.get();
    simulation::cab_registry.insert(std::move(cab), "loco1");
    // Only the locomotive is marked; the wagon has to go because it is coupled to it.
    loco->OnTrack = false;
    simulation::vehicles_left_track = true;

    EXPECT_TRUE(simulation::vehicles().erase_disabled());
    // Both vehicles are read through their old pointers after the removal, so taking them out must
    // not destroy the objects at once.
    for (auto *gone : {loco, wagon}) {
        EXPECT_FALSE(gone->OnTrack) << gone->Name;
        EXPECT_EQ(gone->Track, nullptr) << gone->Name;
        for (auto const *name : {"w", "tun", "e"}) {
            EXPECT_FALSE(registered_on(track(name), gone)) << gone->Name << " on " << name;
        }
        EXPECT_EQ(headlight_entries_of(gone), 0u) << gone->Name;
    }
    EXPECT_EQ(simulation::cab_registry.find("loco1"), nullptr);
    EXPECT_EQ(simulation::player_cab, nullptr);
    // An uncoupled vehicle keeps its track and its state, which shows that the removal stops at
    // the consist.
    auto *const untouched = vehicle("nommd");
    EXPECT_TRUE(untouched->OnTrack);
    EXPECT_EQ(untouched->Track, track("w"));
}

} // namespace
