// The simulation state: clock angles, the internal memory cells, the step, model removal, radio messages and the teardown.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "cab/cab_registry.h"
#include "cab/driver_cab.h"
#include "core/settings.h"
#include "events/event_registry.h"
#include "events/radio_message.h"
#include "gfx/null_renderer.h"
#include "scene/shape_node.h"
#include "scene/world_region.h"
#include "simulation/clock_angles.h"
#include "simulation/node_group_registry.h"
#include "simulation/registries.h"
#include "simulation/scenario_clock.h"
#include "simulation/state_controller.h"
#include "simulation/vehicle_registry.h"
#include "simulation/world_teardown.h"
#include "tests/support/tiny_wav.h"
#include "tests/core/test_support.h"
#include "tests/support/log_capture.h"

namespace {

// Checks the global simulation state, partly through single calls on hand-made nodes and partly
// through whole scenarios that are loaded and torn down. The registries, the region, the settings,
// the clock and the player's cab are shared by all tests, so the world is destroyed both before
// and after a test. The cell tests follow one order: make a region, create the internal cells, set
// the world values, update. An update copies the settings and the clock into the cells and, once
// is_ready is set, first takes over what was written into the weather cell. The load tests keep a
// load_scope alive around load().
class sim_state_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        global_settings() = sim_settings{};
        global_settings().debuglog = 2; // lines reach the capture, no files
        global_settings().file_binary_terrain = false;
        simulation::destroy_world_state();
        // Decides whether values written into the weather cell count, so tests that need it set it
        // themselves.
        simulation::is_ready = false;
    }

    void TearDown() override
    {
        simulation::destroy_world_state();
        simulation::is_ready = false;
        // The radio test points this at a cab on its own stack, which is gone by now.
        simulation::player_cab = nullptr;
    }

    // The region is a plain owning pointer, so an old one is deleted first. After a teardown the
    // pointer is null, and deleting that does nothing.
    static void new_region()
    {
        delete simulation::region;
        simulation::region = new scene::world_region();
    }

    test_support::log_capture log;
};

// The hand goes round once in 24 hours, 15 degrees an hour: 13.75 h give 206.25 and the remaining
// 30.5 s add 30.5 / 240 = 0.127. The wheels turn 36 degrees for a digit and run from the last
// digit of the seconds to the first of the hours: 0, 3, 5, 4, 3, 1 for 13:45:30, so 5 stands at
// 180.
TEST_F(sim_state_test, clock_angles_at_13_45_30_500)
{
    scenario_clock::hour = 13;
    scenario_clock::minute = 45;
    scenario_clock::second = 30;
    scenario_clock::millisecond = 500;
    simulation::update_clock_angles();
    EXPECT_NEAR(simulation::clock_angles.hand, 206.3770833333, 1e-9);
    std::array<float, 6> const wheels{0.f, 108.f, 180.f, 144.f, 108.f, 36.f};
    EXPECT_EQ(simulation::clock_angles.digit_wheels, wheels);
}

// The environment and clock a cell update reads.
void set_world_values()
{
    // The hour, the minute and the day are all different, so a value copied into the wrong cell or
    // the wrong field would show.
    auto &settings = global_settings();
    settings.overcast = 0.7f;
    settings.weather = "broken:";
    settings.fog_end = 2500.f;
    settings.period = "day:";
    settings.season = "summer:";
    scenario_clock::hour = 12;
    scenario_clock::minute = 34;
    scenario_clock::day_of_year = 172;
}

TMemCell &cell(char const *name)
{
    auto *const found = simulation::memcell_registry.find(name);
    // EXPECT is used because ASSERT returns without a value and so works just in void functions.
    // The cell has to have been created before.
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

TEST_F(sim_state_test, internal_cells_show_weather_time_and_date_after_an_update)
{
    new_region();
    simulation::global_state().create_internal_memcells();
    set_world_values();
    auto &date = cell("__simulation.date");
    date.value2 = 9.0; // the date cell's second value is left alone

    simulation::global_state().update_internal_memcells();

    struct row {
        char const *name;
        std::string text;
        double value1;
        double value2;
    };
    // The overcast is written as 0.7f because the setting is a float: widened to double it is not
    // equal to 0.7, and the comparison below is exact.
    for (auto const &r : {row{"__simulation.weather", "broken:", 0.7f, 2500.0}, row{"__simulation.time", "day:", 12, 34},
                          row{"__simulation.date", "summer:", 172, 9.0}}) {
        SCOPED_TRACE(r.name);
        auto const &shown = cell(r.name);
        EXPECT_EQ(shown.text, r.text);
        EXPECT_EQ(shown.value1, r.value1);
        EXPECT_EQ(shown.value2, r.value2);
        EXPECT_FALSE(shown.exportable);
    }
}

// A finite value is brought into its range and then shown in the cell. An overcast of 3.5 becomes
// 2 with the text "rain:", and -1 becomes 0 with "clear:". The fog end is held between 10 and
// 25000. An infinite value is refused instead of being moved to a limit, and a write made before
// the simulation is ready is overwritten by the next update.
TEST_F(sim_state_test, values_written_into_the_weather_cell_change_the_weather_once_ready)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct row {
        char const *what;
        bool ready;
        double value1; // written into the cell, NaN: left alone
        double value2;
        float overcast;
        std::string weather;
        float fog_end;
    };
    std::vector<row> const rows{
        {"overcast above the range", true, 3.5, nan, 2.f, "rain:", 2500.f},
        {"overcast below the range", true, -1.0, nan, 0.f, "clear:", 2500.f},
        {"fog end below the range", true, nan, 5.0, 0.7f, "broken:", 10.f},
        {"fog end above the range", true, nan, 30000.0, 0.7f, "broken:", 25000.f},
        {"infinite overcast", true, inf, nan, 0.7f, "broken:", 2500.f},
        {"infinite fog end", true, nan, -inf, 0.7f, "broken:", 2500.f},
        {"write while loading", false, 3.5, 5.0, 0.7f, "broken:", 2500.f},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.what);
        // A row changes the settings and the cell, so the next one starts from a new world.
        simulation::destroy_world_state();
        new_region();
        auto &controller = simulation::global_state();
        controller.create_internal_memcells();
        set_world_values();
        simulation::is_ready = false;
        // Runs before is_ready is set, so it just fills the new cell. Otherwise the cell's
        // starting values could be taken for something a script wrote.
        controller.update_internal_memcells(); // the copies
        simulation::is_ready = r.ready;

        auto &weather = cell("__simulation.weather");
        // NaN marks a column that is not written, so the table cannot test NaN itself; the next
        // test does.
        if (!std::isnan(r.value1)) {
            weather.value1 = r.value1;
        }
        if (!std::isnan(r.value2)) {
            weather.value2 = r.value2;
        }
        // This one update has to do both: take over the written value and put the value in force
        // back into the cell.
        controller.update_internal_memcells();

        auto const &settings = global_settings();
        EXPECT_EQ(settings.overcast, r.overcast);
        EXPECT_EQ(settings.weather, r.weather);
        EXPECT_EQ(settings.fog_end, r.fog_end);
        // the cell shows the values in force, never what was written
        EXPECT_EQ(weather.value1, r.overcast);
        EXPECT_EQ(weather.value2, r.fog_end);
        EXPECT_EQ(weather.text, r.weather);
    }
}

// NaN compares unequal to everything, itself included, so a plain test for a changed value would
// take it for a write on each update. It has to be refused and replaced in the cell by the old
// value.
TEST_F(sim_state_test, a_script_nan_leaves_the_weather_alone)
{
    new_region();
    auto &controller = simulation::global_state();
    controller.create_internal_memcells();
    set_world_values();
    controller.update_internal_memcells();
    simulation::is_ready = true;
    auto &weather = cell("__simulation.weather");
    weather.value1 = std::numeric_limits<double>::quiet_NaN();
    weather.value2 = std::numeric_limits<double>::quiet_NaN();
    controller.update_internal_memcells();
    EXPECT_EQ(global_settings().overcast, 0.7f);
    EXPECT_EQ(global_settings().fog_end, 2500.f);
    EXPECT_EQ(weather.value1, 0.7f);
    // and a later real write is still seen
    weather.value2 = 5.0;
    // The 5 is raised to the lower limit of 10, which shows that the NaN before it did not stop
    // the field from being watched.
    controller.update_internal_memcells();
    EXPECT_EQ(global_settings().fog_end, 10.f);
}

// With is_ready set, both directions of the update are tried. Cells that were not created are
// skipped and not made on the way.
TEST_F(sim_state_test, update_internal_memcells_without_the_cells_does_nothing)
{
    set_world_values();
    simulation::is_ready = true;
    simulation::global_state().update_internal_memcells();
    EXPECT_EQ(simulation::memcell_registry.size(), 0u);
}

TEST_F(sim_state_test, update_steps_power_sources_with_the_whole_step_and_nothing_at_dt_0)
{
    scene::node_header header;
    header.name = "feeder";
    auto source = std::make_unique<TTractionPowerSource>(header);
    // The registry takes over the source below, so the pointer for the checks is fetched before
    // the move.
    auto *const feeder = source.get();
    feeder->FastTripped = true; // a tripped source counts its trip time
    // Far longer than the time stepped here, so the timer does not reach it.
    feeder->FastTripTime = 10.0;
    simulation::power_source_registry.insert(std::move(source), "feeder");

    simulation::global_state().update(0.0, 12);
    EXPECT_EQ(feeder->TripTimer, 0.0);

    simulation::global_state().update(0.01, 12);
    // The step length times the number of steps: 0.01 * 12 = 0.12. A timer fed with a single step
    // would read 0.01.
    EXPECT_NEAR(feeder->TripTimer, 0.12, 1e-12);
}

// Enters the model in the three places that remove_model() has to clear: the registry, which owns
// it, and the region cell and the node group, which hold plain pointers to it.
TAnimModel *add_model(std::string const &name, glm::dvec3 const &location, simulation::group_handle group)
{
    scene::node_header header;
    header.name = name;
    header.type = "model";
    auto model = std::make_unique<TAnimModel>(header);
    // The location and the flags have to be set before add_model(), since they decide in which
    // cell and in which of its lists the model ends up.
    model->location = location;
    model->render_flags = 0x10; // opaque: listed in its cell
    auto *const placed = model.get();
    simulation::model_registry.insert(std::move(model), name);
    simulation::region->add_model(placed);
    simulation::node_groups().insert_node(group, placed);
    return placed;
}

bool lists(std::vector<TAnimModel *> const &models, TAnimModel const *model)
{
    return std::find(models.begin(), models.end(), model) != models.end();
}

// Both models share a cell and a group, so the removal has to take out the right entry and leave
// its neighbour in place.
TEST_F(sim_state_test, remove_model_empties_its_slot_cell_and_group)
{
    new_region();
    glm::dvec3 const location{120.0, 0.0, -40.0};
    auto const group = simulation::node_groups().open_group();
    auto *const removed = add_model("m1", location, group);
    auto *const kept = add_model("m2", location, group);
    auto &cell = simulation::region->section_at(location).cell_at(location, 0, 0);
    ASSERT_TRUE(lists(cell.models_opaque, removed));

    simulation::global_state().remove_model(removed);

    EXPECT_EQ(simulation::model_registry.find("m1"), nullptr);
    EXPECT_EQ(simulation::model_registry.find("m2"), kept);
    EXPECT_EQ(simulation::model_registry.size(), 2u); // the slot stays, empty
    EXPECT_FALSE(lists(cell.models_opaque, removed));
    EXPECT_TRUE(lists(cell.models_opaque, kept));
    auto const *const members = simulation::node_groups().find(group);
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->nodes, std::vector<scene::basic_node *>{kept});

    // The name is free again after the removal and must lead to the new model, not to the emptied
    // slot.
    auto *const again = add_model("m1", location, group);
    EXPECT_EQ(simulation::model_registry.find("m1"), again);

    // A null model is accepted and changes nothing.
    simulation::global_state().remove_model(nullptr);
}

// Records each forgotten node and whether the registry still held it at that moment.
struct forgetting_renderer : null_renderer {
    void Forget_Node(scene::basic_node const *node) override
    {
        forgotten.push_back(node);
        // The lookup has to happen during the call: it reads the node's name, so the node must
        // still be alive, and afterwards the registry no longer has it.
        still_registered.push_back(simulation::model_registry.find(node != nullptr ? node->name : "") == node);
    }
    std::vector<scene::basic_node const *> forgotten;
    std::vector<bool> still_registered;
};

// The renderer has to be told while the model still exists, exactly once, and not at all for the
// null model.
TEST_F(sim_state_test, remove_model_makes_the_renderer_forget_the_model_before_freeing_it)
{
    new_region();
    auto previous = std::exchange(global_renderer(), std::make_unique<forgetting_renderer>());
    auto &renderer = static_cast<forgetting_renderer &>(*global_renderer());
    auto *const removed = add_model("m1", {10.0, 0.0, 10.0}, simulation::node_groups().open_group());

    simulation::global_state().remove_model(removed);
    simulation::global_state().remove_model(nullptr);

    // Compares the address alone; the model behind it is gone by now.
    EXPECT_EQ(renderer.forgotten, std::vector<scene::basic_node const *>{removed});
    EXPECT_EQ(renderer.still_registered, std::vector<bool>{true});
    // The fixture does not look after the renderer, so the test puts the old one back itself.
    global_renderer() = std::move(previous);
}

// Without a cab the message is dropped and not kept for later: the cab set afterwards holds just
// the second one.
TEST_F(sim_state_test, radio_messages_reach_only_a_player_cab)
{
    sound_source sound(3, 500.0);
    sound.name = "call";
    simulation::send_radio_message(sound, 2); // no cab: nothing happens

    TDriverCab cab;
    simulation::player_cab = &cab;
    simulation::send_radio_message(sound, 2);
    ASSERT_EQ(cab.radio_messages.size(), 1u);
    EXPECT_NE(cab.radio_messages[0].sound.get(), &sound); // a copy
    EXPECT_EQ(cab.radio_messages[0].channel, 2);
}

// Has at least one of each thing that world_counts counts, so a registry missed by the teardown
// shows up as a number other than 0. The wire names the source p1, the event the cell c1 and the
// launcher the event e1, so links between nodes are loaded too.
constexpr char const *small_scenario = R"(
node 1500 0 t1 track normal 100 1.435 0.15 25 20 0 flat vis rail 4 trackbed 0.2 1.8 0.9
  0 0 0 0  0 0 0  0 0 0  0 0 100 0 0
endtrack
node -1 0 p1 tractionpowersource 0 0 0 3000 0 0.2 6000 1 3 60 end
node 1500 0 w1 traction p1 3000 2000 0.1 cu 0.2 0 0 5.6 0 0 5.6 50 0 7 0 0 7 50 0.9 8 3 0.2 vis endtraction
node -1 0 c1 memcell 0 0 10 idle 0 0 none endmemcell
group
node 500 0 m1 model 0 0 20 0 notload none endmodel
node 500 0 m2 model 0 0 30 0 notload none endmodel
endgroup
node 100 0 s1 sound 0 0 0 bell.wav endsound
event e1 logvalues 0 c1 endevent
node -1 0 l1 eventlauncher 0 0 5 50 none -10 e1 end
)";

// The generated comparison covers all fields, and an empty pair of braces gives zeros, which is
// what a torn down world is compared with.
struct world_counts {
    std::size_t tracks, wires, sources, cells, models, sounds, events, launchers, groups;
    friend bool operator==(world_counts const &, world_counts const &) = default;
};

world_counts count_world()
{
    // Filled by position, so the order has to be that of the fields in world_counts.
    return {simulation::track_registry.size(),
            simulation::traction_registry.size(),
            simulation::power_source_registry.size(),
            simulation::memcell_registry.size(),
            simulation::model_registry.size(),
            simulation::sound_registry.size(),
            simulation::event_registry.all_events().size(),
            simulation::event_registry.basic_launcher_table().size(),
            simulation::node_groups().size()};
}

// The null renderer and a quiet serializer while it lives; the world is torn down after it.
class load_scope {
public:
    load_scope() : previous_renderer(std::exchange(global_renderer(), std::make_unique<null_renderer>()))
    {
        // Replaces the progress callback with one that does nothing.
        simulation::global_state().serializer.progress = [](float, float) {};
    }
    ~load_scope()
    {
        // The world goes first, while the null renderer is still in place, so whatever the
        // teardown asks of a renderer ends there. The fresh serializer also drops callbacks a test
        // has set, such as a slice clock.
        simulation::destroy_world_state();
        simulation::global_state().serializer = simulation::state_serializer{};
        global_renderer() = std::move(previous_renderer);
    }
    // A copy would run the teardown a second time.
    load_scope(load_scope const &) = delete;
    load_scope &operator=(load_scope const &) = delete;

private:
    std::unique_ptr<gfx_renderer> previous_renderer;
};

void load(std::string const &name)
{
    auto &controller = simulation::global_state();
    auto state = controller.load_begin(name);
    // load_continue() does the work in the condition and returns false when the load is done. The
    // limit keeps a load that does not finish from hanging the tests.
    for (int slices = 0; controller.load_continue(state) && slices < 1000; ++slices) {
    }
}

// The second load must find nothing left of the first and give the same counts.
TEST_F(sim_state_test, load_teardown_and_load_again_give_the_same_world)
{
    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
    scratch.write("scenery/small.scn", small_scenario);
    test_support::write_tiny_wav(scratch.path() / "sounds/bell.wav");
    // Declared after the scratch tree and the working directory, so it is destroyed before them
    // and the world is gone before its files are.
    load_scope const scope;
    // a clock that stands still never ends a slice
    simulation::global_state().serializer.slice_clock = [] { return std::chrono::steady_clock::time_point{}; };

    load("small.scn");
    auto const first = count_world();
    // The four cells are c1 and the three internal ones. The number of groups is taken from the
    // load itself and just checked to be at least one.
    world_counts const expected{1, 1, 1, 4, 2, 1, 1, 1, first.groups};
    EXPECT_EQ(first, expected);
    EXPECT_GE(first.groups, 1u);
    EXPECT_EQ(log.count_starting("Bad "), 0u);

    simulation::destroy_world_state();
    EXPECT_EQ(simulation::region, nullptr);
    EXPECT_EQ(count_world(), (world_counts{}));

    load("small.scn");
    EXPECT_EQ(count_world(), first);
    EXPECT_EQ(log.count_starting("Bad "), 0u);
}

// The teardown restarts the numbering even though the two earlier cabs still exist, so numbers are
// unique just within one world.
TEST_F(sim_state_test, the_teardown_numbers_the_cabs_of_the_next_load_from_one_again)
{
    TDriverCab first;
    TDriverCab second;
    EXPECT_EQ(second.NetworkId(), first.NetworkId() + 1);
    simulation::destroy_world_state();
    TDriverCab next;
    EXPECT_EQ(next.NetworkId(), 1u);
}

// Every shape vertex of the region, section-wide and per cell.
std::vector<glm::dvec3> region_shape_points()
{
    std::vector<glm::dvec3> points;
    auto const add = [&points](std::vector<scene::shape_node> const &shapes) {
        for (auto const &shape : shapes) {
            for (auto const &vertex : shape.vertices) {
                points.push_back(vertex.position);
            }
        }
    };
    // Needs a region. Its list of sections has empty places, which are skipped.
    for (auto const &section : simulation::region->sections) {
        if (section) {
            add(section->shapes);
            for (auto const &cell : section->cells) {
                add(cell.shapes_opaque);
                add(cell.shapes_translucent);
            }
        }
    }
    return points;
}

// What content/scenery/demo.scn defines: its own nodes plus the three internal cells.
struct demo_counts {
    static constexpr std::size_t tracks = 33;
    // two station cells, the internal three and one per track circuit (sta1c, sta2c, sta_switches,
    // stb_tracks, sta_area)
    static constexpr std::size_t cells = 2 + 3 + 5;
    // the signals, the clock tower and the semaphore; the shelters are baked
    static constexpr std::size_t models = 4;
    // the two platform ambiences and the announcement at station a
    static constexpr std::size_t sounds = 3;
    static constexpr std::size_t events = 9;
};

TEST_F(sim_state_test, the_demo_scenario_loads_without_a_report)
{
    // The names in a scenario are relative to the working directory, so it has to be the content
    // directory for the demo and its files to be found.
    test_support::working_directory working{std::filesystem::path(ZQ_SOURCE_DIR) / "content"};
    load_scope const scope;
    load("demo.scn");
    // Prints the line itself on a failure, so the output names what the demo got wrong.
    for (auto const &line : log.lines()) {
        EXPECT_FALSE(line.starts_with("Bad ") || line.starts_with("Missed ")) << line;
    }
    EXPECT_EQ(simulation::track_registry.size(), demo_counts::tracks);
    EXPECT_EQ(simulation::memcell_registry.size(), demo_counts::cells);
    EXPECT_EQ(simulation::model_registry.size(), demo_counts::models);
    EXPECT_EQ(simulation::sound_registry.size(), demo_counts::sounds);
    EXPECT_EQ(simulation::event_registry.all_events().size(), demo_counts::events);
    EXPECT_NE(simulation::memcell_registry.find("stb_info"), nullptr);
    // The shelters were turned into region shapes, so they must not be left as models as well.
    EXPECT_EQ(simulation::model_registry.find("sta_shelter"), nullptr);
    // the shelter roofs, 2.5 m above the platforms, became region shapes
    auto const points = region_shape_points();
    // One roof for each station. The height 3.05 is the 2.5 m above a platform at 0.55.
    for (auto const &centre : {glm::dvec3{-4.5, 3.05, 360.0}, glm::dvec3{219.855746, 3.05, 3640.0}}) {
        // The height has to match within a millimetre, while 4 m in distance leave room for the
        // corners, which lie away from the centre of the roof.
        EXPECT_TRUE(std::any_of(points.begin(), points.end(), [&centre](glm::dvec3 const &point) {
            return std::abs(point.y - centre.y) < 1e-3 && glm::distance(point, centre) < 4.0;
        })) << centre.x << " " << centre.z;
    }
    auto const *const signal = simulation::model_registry.find("sta_signal");
    ASSERT_NE(signal, nullptr);
    // The node exists even if its model file did not load, so the model is checked separately.
    EXPECT_NE(signal->Model, nullptr);
    EXPECT_EQ(signal->LightsInUse, 1);
    EXPECT_EQ(log.count("EventLauncher at 12:01 (noon_plus_one)"), 1u);
}

} // namespace
