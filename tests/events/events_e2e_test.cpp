// The scenario logic end to end: a scenery snippet read from files, first-init, 157 frames of 0.1 s, then the end state and the export.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/sound_source.h"
#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/settings.h"
#include "core/timer.h"
#include "driver/auto_driver.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/vehicle_physics.h"
#include "resources/material.h"
#include "scene/track.h"
#include "scene/traction_power_source.h"
#include "scene/world_region.h"
#include "simulation/registries.h"
#include "simulation/scenario_clock.h"
#include "simulation/state_controller.h"
#include "simulation/vehicle_registry.h"
#include "tests/core/test_support.h"
#include "tests/scene/scene_test_loader.h"
#include "tests/support/bare_model.h"
#include "tests/support/log_capture.h"
#include "tests/support/scenery_snippet.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace {

// Runs a complete scenery scenario in process and checks it from three sides: its log, the world
// it leaves behind, and the text it exports. The fixture sets process-wide settings, clock,
// renderer and registries to known values, and each test then replays the same scenario from
// scratch through run_scenario. Within a frame the event registry updates first, then scripted
// outside actions post commands, and finally the bus delivers them, so a posted event can meet its
// first update one frame later. Time comes from a fixed step and the random engine from a fixed
// seed, which lets the results be compared exactly.
std::filesystem::path const fixture_directory = std::filesystem::path(ZQ_TEST_DIR) / "data" / "e2e";
// The frame loop includes this value, so frames 0 to 156 run. Frame 155 posts its command after
// its own update, which makes 156 the one update that can still act on it.
constexpr int last_frame = 156;

// Binary mode keeps line endings untouched, so the export is compared byte for byte. A file that
// cannot be opened gives an empty string, not an error.
std::string read_bytes(std::filesystem::path const &path)
{
    std::ifstream input(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

// Lines lose their '\n', but a '\r' would stay because the file is opened in binary mode. A
// newline at the end of the file adds no empty last line, and a file that cannot be opened gives
// an empty list.
std::vector<std::string> read_lines(std::filesystem::path const &path)
{
    std::ifstream input(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(input, line);) {
        lines.push_back(line);
    }
    return lines;
}

scene::node_header header_named(std::string const &name, std::string const &type)
{
    scene::node_header header;
    header.name = name;
    header.type = type;
    return header;
}

// The scenery objects the snippet names but does not define, and the two vehicles.
void register_world_from_code()
{
    // These objects go into the registries before any file is read, so that names used by the
    // snippet can be resolved during loading and first-init.
    for (auto const *name : {"model1", "model2"}) {
        auto model = std::make_unique<TAnimModel>(header_named(name, "model"));
        model->Model = test_support::bare_model({"door"});
        // The index is zero-based. The value 0.5 differs from both on and off, so the end-state
        // test can tell a light left alone from one that was set.
        model->SetLightState(1, 0.5f);
        simulation::model_registry.insert(std::move(model), name);
    }
    for (auto const *name : {"snd1", "snd2"}) {
        auto sound = std::make_unique<sound_source>();
        sound->name = name;
        simulation::sound_registry.insert(std::move(sound), name);
    }
    auto source = std::make_unique<TTractionPowerSource>(header_named("ps1", "tractionpowersource"));
    // Deliberately different from the 3000 expected at the end, so the check proves that the
    // scenario changed it.
    source->RatedVoltage = 600.0;
    simulation::power_source_registry.insert(std::move(source), "ps1");

    // loco1 drives its train with a timetable; wagon1 has no driver of its own
    auto loco = std::make_unique<TDynamicObject>();
    loco->Name = "loco1";
    loco->Destination = "krakow";
    loco->Physics = std::make_unique<TVehiclePhysics>(0.0, "ep07", "loco1", 1);
    loco->Physics->PWR = 1500.0;
    loco->Driver = std::make_unique<TAutoDriver>(false, nullptr, false);
    // The vehicle owns the driver, and this plain pointer stays valid after the vehicle is moved
    // into the registry, because the move hands over ownership without relocating the objects.
    auto *const driver = loco->Driver.get();
    driver->Vehicle = loco.get();
    driver->Flags |= driver_flag::primary;
    // The current stop is row 2, which is why that row gets the arrival hour. The train name and 5
    // - 2 = 3 match what the end state expects in cell c_who1.
    driver->Timetable().stop_count = 5;
    driver->Timetable().current_stop = 2;
    driver->Timetable().rows[2].arrival_hour = 10; // it stops there
    driver->Timetable().TrainName = "ia1234";
    loco->ControllingDriver = driver;

    auto wagon = std::make_unique<TDynamicObject>();
    wagon->Name = "wagon1";
    wagon->Physics = std::make_unique<TVehiclePhysics>(0.0, "414v", "wagon1", 0);
    wagon->Physics->LoadName = "coal";
    wagon->Physics->LoadAmount = 10.f;
    wagon->Physics->MaxLoad = 40.f;
    // Borrowed from loco1, which keeps ownership. Commands meant for the train's driver can
    // therefore reach him through the wagon, while the wagon has no Driver itself.
    wagon->ControllingDriver = driver;

    simulation::vehicles().insert(std::move(loco), "loco1");
    simulation::vehicles().insert(std::move(wagon), "wagon1");
}

// Needs the snippet to be loaded, since t1 is not among the objects registered from code. The
// function returns void because a fatal ASSERT requires it; such a failure leaves only this
// function.
void place_vehicles_on_t1()
{
    auto *const track = simulation::track_registry.find("t1");
    ASSERT_NE(track, nullptr);
    track->AddVehicle(simulation::vehicles().find("loco1"));
    track->AddVehicle(simulation::vehicles().find("wagon1"));
}

// One "queueevent" as the external program or a key launcher sends it: "event" or "event%vehicle".
void post_queueevent(std::string const &payload)
{
    glm::vec3 location{1.f, 0.f, 0.f};
    global_command_bus().post(find_command_id("queueevent"), 0.0, 0.0, command_action::press, 0, location, payload);
}

// Takes everything posted so far, hands it back to the bus as a batch and then executes it. The
// order matters: commands must be pushed before execute_commands can find them in the same frame.
void exchange_commands()
{
    auto &bus = global_command_bus();
    bus.push_batch(bus.take_pending());
    simulation::global_state().execute_commands();
}

// What the scenario's outside world does after the update of a frame.
void frame_actions(int frame)
{
    // These run after the frame's update. Most cases post a command that exchange_commands
    // delivers right away, while frames 25 and 27 call the radio launchers directly, on the same
    // channel but from x = 110 and x = 300, so only the position differs.
    switch (frame) {
    case 3: post_queueevent("m_loco%loco1"); break;
    case 6: post_queueevent("m_wagon%wagon1"); break;
    case 9: post_queueevent("m_cells"); break;
    case 12: post_queueevent("uv_cond"); break; // its condition fails the second time
    case 14: post_queueevent("m_tests"); break;
    case 25: simulation::event_registry.trigger_radio_launchers(-3, {110.0, 0.0, 0.0}); break;
    case 27: simulation::event_registry.trigger_radio_launchers(-3, {300.0, 0.0, 0.0}); break;
    case 30: post_queueevent("m_objects"); break;
    case 40: post_queueevent("m_rand"); break;
    case 155: post_queueevent("lv_all"); break;
    default: break;
    }
}

// The scenario clock runs from 13:59:58 in whole seconds of the frames.
void set_scenario_clock(int frame)
{
    // Integer division advances the clock once every ten frames. Frame 0 gives 50398 s, or
    // 13:59:58; frame 20 gives 50400 s, or 14:00:00; the last frame ends at 14:00:13. The run thus
    // crosses a full hour early on.
    auto const seconds = 13 * 3600 + 59 * 60 + 58 + frame / 10;
    scenario_clock::hour = static_cast<std::uint16_t>(seconds / 3600 % 24);
    scenario_clock::minute = static_cast<std::uint16_t>(seconds / 60 % 60);
    scenario_clock::second = static_cast<std::uint16_t>(seconds % 60);
}

void reset_globals()
{
    scene_test::reset_world_state();
    simulation::vehicles().clear();
    simulation::sound_registry.clear();
}

// GoogleTest builds a new fixture for every test, so each one replays the scenario from the same
// start. Global pointers refer to the region and cab members held here, and the destructor body
// clears them before those members are destroyed.
class events_e2e : public ::testing::Test {
protected:
    events_e2e() : directory(fixture_directory)
    {
        // The whole settings object is replaced first; the offset and seed below would be lost if
        // they were set before it.
        global_settings() = sim_settings{};
        global_settings().scenario_time_offset = 1.5f;
        global_settings().simulation_random_engine.seed(5489u);
        reset_globals();
        global_renderer() = std::make_unique<null_renderer>();
        simulation::region = &region;
        global_frame_clock() = frame_clock{};
        // The counter source returns a constant, so machine speed cannot leak into the run. The
        // override on the next line supplies the 0.1 s step.
        global_frame_clock().set_counter_source([] { return std::int64_t{0}; }, [] { return std::int64_t{1}; });
        timer_set_delta_override(0.1);
        scenario_clock::hour = scenario_clock::minute = scenario_clock::second = 0;
        simulation::player_cab = &cab;
    }
    ~events_e2e() override
    {
        simulation::player_cab = nullptr;
        // The registries are emptied while the region and renderer are still in place; only
        // afterwards are those two taken away.
        reset_globals();
        simulation::region = nullptr;
        global_renderer().reset();
        timer_set_delta_override(frame_clock::no_override);
        global_settings() = sim_settings{};
    }

    // Frame 0 reads the snippet (duplicates reported), then the joined duplicates, runs first-init
    // and places the vehicles; every frame then ticks, updates and exchanges the commands.
    void run_scenario()
    {
        register_world_from_code();
        cab.occupied_vehicle = simulation::vehicles().find("loco1");
        for (int frame = 0; frame <= last_frame; ++frame) {
            // Frame 0 does not tick, so loading and first-init happen at time zero and the run
            // makes 156 steps, 15.6 s in all.
            if (frame > 0) {
                timer_update(false);
            }
            set_scenario_clock(frame);
            // Written before loading, so messages from reading the files fall under the frame 0
            // marker and are part of the compared log.
            write_log(("-- frame " + std::to_string(frame)).c_str());
            if (frame == 0) {
                load_and_init();
            }
            simulation::event_registry.update();
            frame_actions(frame);
            exchange_commands();
        }
    }

    // The flag is on only while the second file is read, so the two files exercise both ways of
    // treating duplicates. First-init comes after both reads so that it covers the events of each,
    // and the vehicles come last.
    void load_and_init()
    {
        scenery_snippet::reader first;
        first.load_file("scenery.scn");
        global_settings().joinduplicatedevents = true;
        scenery_snippet::reader second;
        second.load_file("joined.scn");
        global_settings().joinduplicatedevents = false;
        scenery_snippet::first_init();
        place_vehicles_on_t1();
    }

    // The log lines from the first frame marker on.
    static std::vector<std::string> from_first_marker(std::vector<std::string> const &lines)
    {
        // Matches a whole line exactly and drops whatever was logged while the fixture and the
        // code-made objects were set up. Without a marker the result is empty.
        auto const first = std::find(lines.begin(), lines.end(), "-- frame 0");
        return {first, lines.end()};
    }

    test_support::working_directory directory;
    scene::world_region region;
    TDriverCab cab; // the player's, in loco1: radio messages land here
};

TEST_F(events_e2e, program_log_follows_the_hand_written_log)
{
    // The capture must exist before the scenario starts, or the early lines would be missed.
    test_support::log_capture log;
    run_scenario();

    auto const expected = read_lines(fixture_directory / "expected_log.txt");
    auto const logged = from_first_marker(log.lines());
    // Line by line first, so that a failure names the first difference.
    for (std::size_t index = 0; index < std::min(expected.size(), logged.size()); ++index) {
        ASSERT_EQ(logged[index], expected[index]) << "line " << index + 1 << " of expected_log.txt";
    }
    // The loop stops at the shorter list, so this catches missing or surplus lines at the end.
    EXPECT_EQ(logged.size(), expected.size());
}

struct cell_state {
    char const *name;
    char const *text;
    double value1;
    double value2;
};

TEST_F(events_e2e, end_state_matches_the_table)
{
    test_support::log_capture log;
    run_scenario();

    // The c_who rows echo data set in register_world_from_code: the train name, the destination
    // with power 1500, the load of 10 out of 40, and the wagon's name.
    cell_state const cells[] = {
        {"c_cmd", "SetVelocity", 40.0, 0.0}, {"c_loop", "count", 2.0, 0.0},  {"c_flag", "on", 0.0, 0.0},
        {"c_src", "cd", 5.0, 6.0},           {"c_copy", "abcd", 0.0, 0.0},   {"c_radio", "radio", 1.0, 0.0},
        {"c_info", "Hello", 1.0, 2.0},       {"c_who1", "ia1234", 3.0, 1.0}, {"c_who2", "krakow", 1.0, 1500.0},
        {"c_who3", "coal", 10.0, 40.0},      {"c_who4", "wagon1", 0.0, 0.0}, {"c_words", "two words", 0.5, -0.25},
        {"c_empty", "", 0.0, 0.0},
    };
    for (auto const &expected : cells) {
        auto const *cell = simulation::memcell_registry.find(expected.name);
        ASSERT_NE(cell, nullptr) << expected.name;
        EXPECT_EQ(cell->text, expected.text) << expected.name;
        // Exact comparison is fine here because all the expected values, 0.5 and -0.25 included,
        // have exact binary forms.
        EXPECT_EQ(cell->value1, expected.value1) << expected.name;
        EXPECT_EQ(cell->value2, expected.value2) << expected.name;
    }
    EXPECT_EQ(simulation::memcell_registry.find("c_org")->location, glm::dvec3(101.0, 2.0, 3.0));
    EXPECT_EQ(simulation::memcell_registry.find("c_cmd")->track, simulation::track_registry.find("t1"));
    EXPECT_EQ(simulation::memcell_registry.find("c_bad")->track, nullptr);

    // lights 1 -1 0: light 2 keeps the state the test gave it
    auto *const model1 = simulation::model_registry.find("model1");
    auto *const model2 = simulation::model_registry.find("model2");
    float const lights[] = {1.f, 0.5f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
    // Goes past the three lights the event names, to show that the remaining ones stay at 0.
    for (unsigned index = 0; index < 8; ++index) {
        EXPECT_EQ(model1->LightState(index), lights[index]) << "light " << index;
    }
    // slot -3 is slot 3; the name's placeholders take the cell's text and value 1 with no decimals
    auto const material = model1->ReplaceableTexture(3);
    ASSERT_NE(material, 0);
    EXPECT_EQ(global_renderer()->Material_Data(material).name, "skins/red_13");
    // Slot 1 must stay empty, which shows that the texture went to the chosen slot alone.
    EXPECT_EQ(model1->ReplaceableTexture(1), 0);

    auto const door = model1->GetContainer("door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->rotate_target, glm::dvec3(0.0, 90.0, 0.0));
    EXPECT_EQ(door->rotate_speed, 45.0);
    EXPECT_EQ(door->CompletionTarget(), simulation::event_registry.find_event("model1.door:done"));
    EXPECT_TRUE(model1->visible);
    EXPECT_FALSE(model2->visible);

    auto *const t1 = simulation::track_registry.find("t1");
    auto *const t2 = simulation::track_registry.find("t2");
    auto *const s1 = simulation::track_registry.find("s1");
    EXPECT_EQ(t2->SpeedLimit(), 60.0);
    // trackvel marks its track; a switch has its own category bit, so the switch event adds none
    EXPECT_EQ(t1->CategoryFlags, 0);
    EXPECT_EQ(t2->CategoryFlags, 0x200);
    EXPECT_EQ(s1->CategoryFlags, 0x01);
    ASSERT_NE(s1->SwitchExtension, nullptr);
    EXPECT_EQ(s1->SwitchExtension->State, 1);

    // "sound" with channel 2 sends snd1 to the player's radio instead of playing it
    ASSERT_EQ(cab.radio_messages.size(), 1u);
    // Compares the buffers of the two sounds, not the objects, so the message may carry a sound
    // object of its own.
    EXPECT_EQ(cab.radio_messages[0].sound->main_part().buffer, simulation::sound_registry.find("snd1")->main_part().buffer);
    EXPECT_EQ(cab.radio_messages[0].channel, 2);

    EXPECT_EQ(global_settings().friction, 0.5f);
    EXPECT_EQ(simulation::power_source_registry.find("ps1")->RatedVoltage, 3000.0);

    // the own driver took "Emergency_brake" (its vehicle ran it), then the train's driver
    // "Change_direction" for wagon1, which became an order; "Load=coal" went to the wagon's own physics
    auto const *loco1 = simulation::vehicles().find("loco1");
    EXPECT_EQ(loco1->Physics->PendingCommand, "");
    EXPECT_EQ(loco1->Driver->orders[2], driver_order::change_direction);
    EXPECT_EQ(simulation::vehicles().find("wagon1")->Physics->PendingCommand, "Load=coal");

    // getvalues on a cell holding a velocity command became passive at binding
    EXPECT_TRUE(simulation::event_registry.find_event("gv_passive")->passive);
    EXPECT_TRUE(simulation::event_registry.find_event("dup_off")->ignored);
    // An empty queue shows that nothing was still waiting when the last frame ended.
    EXPECT_EQ(simulation::event_registry.queue_head, nullptr);
}

TEST_F(events_e2e, launchers_sit_where_their_kind_is_tested)
{
    test_support::log_capture log;
    run_scenario();

    auto const &registry = simulation::event_registry;
    std::vector<std::string> global_names;
    for (auto const *launcher : registry.global_launcher_list()) {
        global_names.push_back(launcher->name);
    }
    // Compared unsorted, so the order of the global list is part of the expectation.
    EXPECT_EQ(global_names, (std::vector<std::string>{"lt_global", "lt_key"}));

    std::vector<std::string> region_names;
    for (auto const &section : region.sections) {
        // Sections may be null, so they have to be skipped before their cells are read.
        if (section == nullptr) {
            continue;
        }
        for (auto const &cell : section->cells) {
            for (auto const *launcher : cell.launchers) {
                region_names.push_back(launcher->name);
            }
        }
    }
    // The walk yields names by section and cell, that is, by position; sorting makes the
    // comparison independent of that. lt_dup appears twice because both launchers of that name
    // stay in the region, even though a lookup by name returns one.
    std::sort(region_names.begin(), region_names.end());
    EXPECT_EQ(region_names, (std::vector<std::string>{"launcher", "lt_dup", "lt_dup", "lt_interval", "lt_once",
                                                      "lt_radius"}));

    EXPECT_EQ(registry.radio_launcher_table().size(), 2u);
    EXPECT_NE(registry.radio_launcher_table().find("lt_radio1"), nullptr);
    EXPECT_EQ(registry.basic_launcher_table().find("lt_radio1"), nullptr);
    // the duplicate name finds the newer launcher, radius 30
    auto const *duplicate = registry.basic_launcher_table().find("lt_dup");
    ASSERT_NE(duplicate, nullptr);
    // The radius is stored squared: 30 * 30 = 900.
    EXPECT_EQ(duplicate->radius_squared, 900.0);
    EXPECT_EQ(registry.basic_launcher_table().find("lt_interval")->location, glm::dvec3(110.0, 0.0, 10.0));
}

TEST_F(events_e2e, export_matches_the_hand_written_text_and_reads_back_the_same)
{
    test_support::log_capture log;
    run_scenario();

    auto const exported = scenery_snippet::export_text();
    EXPECT_EQ(exported, read_bytes(fixture_directory / "expected_export.txt"));

    // fresh event and cell registries, the same tracks, models and sounds
    simulation::event_registry.clear();
    simulation::memcell_registry.clear();
    scenery_snippet::reader again;
    again.load_text(exported);
    // A round trip must reproduce the text exactly. First-init is not called after this read, so
    // the export has to come out the same from the loaded data alone.
    EXPECT_EQ(scenery_snippet::export_text(), exported);
}

} // namespace
