// End to end: the player enters the demo locomotive and sits in its cab: the definition read from
// its .mmd, the controls named, lamps, gauges and the clock following the vehicle, the dispatch,
// the change of ends, the radio and the quit.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "application/driver_mode.h"
#include "audio/sound_source.h"
#include "cab/cab_registry.h"
#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "events/radio_message.h"
#include "physics/vehicle_physics.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "simulation/scenario_clock.h"
#include "simulation/vehicle_registry.h"
#include "tests/support/driving_e2e_support.h"
#include "tests/support/tiny_wav.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr char const *loco_name = "demo_loco";
constexpr float degrees = 0.017453292f; // the definition's angle factor
constexpr std::uint32_t long_clip_frames = 22050 * 120;

class cab_e2e : public test_support::driving_e2e_fixture {
protected:
    void SetUp() override
    {
        driving_e2e_fixture::SetUp();
        // no device to open here: OpenAL Soft's null back-end
        setenv("ALSOFT_DRIVERS", "null", 1);
        // fixed steps and the light render lines: nothing here looks at the picture
        std::ofstream(scratch.path() / "zq41.ini", std::ios::app)
            << "\nsoundenabled yes\ndeltaoverride 50\n" << test_support::light_render_lines;
        // The audio device keeps the names of the files an earlier start loaded, without their
        // data: each case loads a clip of its own.
        long_clip = std::string("cab_e2e/") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
        test_support::write_tiny_wav(scratch.path() / "sounds" / long_clip, long_clip_frames);
    }

    // Starts the demo with the locomotive as the player's train, then frames until its cab is the
    // player's and the run has started.
    void enter()
    {
        ASSERT_NO_FATAL_FAILURE(start({"-s", "demo.scn", "-v", loco_name}));
        ASSERT_TRUE(run_until([] { return simulation::player_cab != nullptr && simulation_started; }, 60)) << log();
    }

    bool frame() { return run_until([] { return true; }, 1); }

    // A silent clip long enough to be still playing whenever the test looks: the sound checks then
    // count plays, not how fast the machine runs its frames.
    std::string long_clip;

    static TDriverCab &cab() { return *simulation::player_cab; }
    static TDynamicObject &loco() { return *simulation::vehicles().find(loco_name); }
    static TVehiclePhysics &mover() { return *loco().Physics; }
    static TModel3d &cab_model() { return *loco().CabModel; }
    static TSubModel *part(std::string const &name) { return cab_model().FindSubModel(name); }
    static driver_mode &mode() { return *dynamic_cast<driver_mode *>(global_application().top_mode()); }

    // The active end's lamp shown by these sub-models.
    static TCabButton *end_lamp(std::string const &name)
    {
        for (auto &button : cab().ActiveEnd().buttons) {
            if (button.SubmodelOff == part(name + "_off")) {
                return &button;
            }
        }
        return nullptr;
    }
};

TEST_F(cab_e2e, entering_reads_the_front_cab_and_seats_the_camera)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_EQ(simulation::cab_registry.find(loco_name), simulation::player_cab);
    EXPECT_EQ(cab().Vehicle(), &loco());

    auto const text = log();
    auto const entering = text.find("Trying to enter player train, \"demo_loco\"");
    // a cab made outside any world earlier in this process took the ids before it
    auto const numbered = text.find("net: assigning id " + std::to_string(cab().NetworkId()) + " to vehicle demo_loco");
    ASSERT_NE(entering, std::string::npos) << text;
    ASSERT_NE(numbered, std::string::npos) << text;
    EXPECT_LT(entering, numbered);
    // every sub-model the definition names is in the cab model
    EXPECT_TRUE(errors().empty()) << test_support::read_file(scratch.path() / "errors.txt");

    EXPECT_EQ(cab().active_cab, 1);
    EXPECT_EQ(cab().ends[1].low, glm::dvec3(-1.3, 1.9, 6.4));
    EXPECT_EQ(cab().ends[1].high, glm::dvec3(1.3, 1.9, 7.25));
    EXPECT_TRUE(cab().ends[1].enabled);

    auto const &camera = mode().main_camera();
    EXPECT_EQ(camera.owner, &loco());
    EXPECT_TRUE(loco().CabViewActive);
    EXPECT_LT(glm::length(camera.offset - glm::dvec3(0.0, 3.3, 6.45)), 1e-6);
    // "driver1angle: 0 -12": the second number is the pitch
    EXPECT_NEAR(camera.pitch, -12.f * degrees, 1e-6);
    EXPECT_NEAR(camera.yaw, 0.0, 1e-6);
    EXPECT_TRUE(cab().started);
}

TEST_F(cab_e2e, the_cab_model_names_its_controls)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_NE(loco().CabModel, nullptr);
    ASSERT_NE(part("mainctrl"), nullptr);
    ASSERT_NE(part("desk"), nullptr);
    EXPECT_EQ(cab().ControlNameOf(part("mainctrl")), "mainctrl:");
    EXPECT_EQ(cab().ControlNameOf(part("desk")), "");
    EXPECT_TRUE(cab().HasControl("mainctrl:"));
}

TEST_F(cab_e2e, the_battery_lamp_follows_the_battery)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    auto *lamp = end_lamp("battery_lamp");
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(lamp->SubmodelOn, nullptr);
    ASSERT_NE(lamp->SubmodelOff, nullptr);
    lamp->SoundOn.deserialize_text(long_clip, 0);
    lamp->SoundOff.deserialize_text(long_clip, 0);

    mover().SetBattery(false, 2);
    ASSERT_TRUE(frame());
    EXPECT_EQ(lamp->SubmodelOff->visible, 1);
    EXPECT_EQ(lamp->SubmodelOn->visible, 0);

    mover().SetBattery(true, 2);
    ASSERT_TRUE(frame());
    EXPECT_EQ(lamp->SubmodelOn->visible, 1);
    EXPECT_EQ(lamp->SubmodelOff->visible, 0);
    EXPECT_EQ(lamp->SoundOn.main_part().play_count, 1);
    EXPECT_EQ(lamp->SoundOff.main_part().play_count, 0);
    ASSERT_TRUE(frame());
    EXPECT_EQ(lamp->SoundOn.main_part().play_count, 1) << "played again while the battery stayed on";

    mover().SetBattery(false, 2);
    ASSERT_TRUE(frame());
    EXPECT_EQ(lamp->SubmodelOff->visible, 1);
    EXPECT_EQ(lamp->SubmodelOn->visible, 0);
    EXPECT_EQ(lamp->SoundOff.main_part().play_count, 1);
}

TEST_F(cab_e2e, gauges_follow_the_vehicle_and_the_clock)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_NE(loco().Driver, nullptr);
    loco().Driver->SetAIControl(false); // an automatic driver would keep working the brake pipe
    auto *needle = part("pipepress");
    ASSERT_NE(needle, nullptr);
    TCabGauge *gauge = nullptr;
    for (auto &each : cab().ActiveEnd().gauges) {
        if (each.SubModel == needle) {
            gauge = &each;
        }
    }
    ASSERT_NE(gauge, nullptr);
    // "pipepress: pipepress rot 0.75 0 0.2": 0.1 x 0.75 turns per unit of pressure, no offset
    constexpr double degrees_per_unit = 0.1 * 0.75 * 360.0;
    // thrown off to half a unit, the needle comes back to the pipe's pressure
    gauge->PutValue(0.5f);
    auto const settled = [needle, gauge] {
        return std::abs(needle->rotation_angle - degrees_per_unit * gauge->GetDesiredValue()) < 1e-4 &&
               gauge->GetValue() == gauge->GetDesiredValue();
    };
    ASSERT_TRUE(run_until(settled, 1000)) << needle->rotation_angle << " at " << mover().BrakePipePressure;
    // a gauge takes a new value once it differs in the hundredths
    EXPECT_LT(std::abs(gauge->GetDesiredValue() - mover().BrakePipePressure), 0.005);
    EXPECT_LT(std::abs(needle->rotation_angle - degrees_per_unit * mover().BrakePipePressure),
              degrees_per_unit * 0.005 + 1e-4);

    ASSERT_TRUE(frame());
    EXPECT_EQ(cab().clock_seconds.GetValue(), static_cast<float>(scenario_clock::second));
    EXPECT_EQ(cab().clock_minutes.GetValue(), static_cast<float>(scenario_clock::minute));
    EXPECT_FLOAT_EQ(cab().clock_hours.GetValue(), scenario_clock::hour + scenario_clock::minute / 60.f);
    // a turn is 60 seconds
    EXPECT_NEAR(part("ClockShand")->rotation_angle, scenario_clock::second * 6.f, 1e-3);
}

TEST_F(cab_e2e, commands_for_the_cab_are_taken_only_by_the_cab_they_address)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    auto const increase = find_command_id("mastercontrollerincrease");
    ASSERT_GE(increase, 0);
    auto const own = static_cast<std::uint16_t>(cab().NetworkId());
    constexpr std::uint16_t nobody = 99; // no cab has this id: its packet waits
    glm::vec3 origin{0.f};
    global_command_bus().post(increase, 0.0, 0.0, command_action::press, own, origin);
    global_command_bus().post(increase, 0.0, 0.0, command_action::press, nobody, origin);
    ASSERT_TRUE(frame());
    ASSERT_TRUE(frame());
    command_packet packet;
    EXPECT_FALSE(global_command_bus().poll(packet, recipient_kind::vehicle | own));
    EXPECT_TRUE(global_command_bus().poll(packet, recipient_kind::vehicle | nobody));
    // the press is logged once, by the cab that took it
    EXPECT_EQ(test_support::occurrences(log(), " received command: [mastercontrollerincrease]"), 1u);
}

TEST_F(cab_e2e, the_driver_changes_ends_through_the_machine_room)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_NE(loco().Driver, nullptr);
    // the driving mode hands the train to the player through "aidriverdisable"
    ASSERT_TRUE(run_until([] { return !loco().Driver->AIControlled; }, 60)) << log();

    ASSERT_TRUE(cab().CabChange(-1));
    EXPECT_EQ(cab().active_cab, 0);
    // the machine room has no desk: the rear cab's entries are not read as its own
    EXPECT_FALSE(cab().HasControl("mainctrl:"));
    ASSERT_TRUE(cab().CabChange(-1));
    EXPECT_EQ(cab().active_cab, 2);
    auto const &rear = cab().ActiveEnd();
    EXPECT_EQ(rear.low, glm::dvec3(-1.3, 1.9, -7.25));
    EXPECT_EQ(rear.high, glm::dvec3(1.3, 1.9, -6.4));
    // the left mirror of the rear cab: beside the body, 1.5 m above its floor, mid-box
    double const side = 0.5 * mover().W + 0.2;
    auto const expected = loco().local_to_world({side, 1.9 + 1.5, 0.5 * (-7.25 - 6.4)});
    EXPECT_LT(glm::length(cab().MirrorViewPosition(false) - expected), 1e-6);

    auto const *control = part("mainctrl");
    EXPECT_FALSE(cab().CabChange(-1));
    EXPECT_EQ(cab().active_cab, 2);
    EXPECT_EQ(cab().ActiveEnd().low, glm::dvec3(-1.3, 1.9, -7.25));
    EXPECT_EQ(cab().ControlNameOf(control), "mainctrl:");
    ASSERT_TRUE(frame());
    EXPECT_EQ(cab().active_cab, 2);
}

TEST_F(cab_e2e, radio_messages_are_heard_on_the_tuned_channel_only_while_the_radio_is_on)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_NE(loco().Driver, nullptr);
    mover().SetBattery(true, 2);
    mover().RadioOn = true;
    ASSERT_TRUE(frame());

    sound_source message(0, -1.f);
    message.deserialize_text(long_clip, 0);
    simulation::send_radio_message(message, loco().Driver->RadioChannel);
    ASSERT_EQ(cab().radio_messages.size(), 1u);
    auto &queued = *cab().radio_messages.front().sound;
    EXPECT_TRUE(queued.is_playing());
    ASSERT_TRUE(frame());
    EXPECT_TRUE(queued.is_playing());
    EXPECT_FLOAT_EQ(queued.get_gain(), global_settings().sound_volume_radio);

    mover().RadioOn = false;
    ASSERT_TRUE(frame());
    ASSERT_EQ(cab().radio_messages.size(), 1u);
    EXPECT_EQ(cab().radio_messages.front().sound->get_gain(), 0.f);
}

TEST_F(cab_e2e, quitsimulation_ends_the_run_and_teardown_destroys_the_cab)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    glm::vec3 origin{0.f};
    global_command_bus().post(find_command_id("quitsimulation"), 0.0, 0.0, command_action::press, 0, origin);
    EXPECT_FALSE(run_until([] { return false; }, 30));
    EXPECT_TRUE(ended);
    app_test::reset_global_application();
    EXPECT_EQ(simulation::player_cab, nullptr);
    EXPECT_EQ(simulation::cab_registry.find(loco_name), nullptr);
}

} // namespace
