// End to end: the demo's chimney smoke, the scenery export read back as a scenario, and the map objects of a load.
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/application.h"
#include "audio/sound_source.h"
#include "core/command_catalog.h"
#include "core/settings.h"
#include "core/timer.h"
#include "events/basic_event.h"
#include "events/event_launcher.h"
#include "events/event_registry.h"
#include "simulation/map_objects.h"
#include "simulation/particle_registry.h"
#include "simulation/registries.h"
#include "simulation/state_controller.h"
#include "tests/support/driving_e2e_support.h"
#include "tests/core/test_support.h"

namespace {

namespace fs = std::filesystem;
using driving_e2e_scenery_state = test_support::driving_e2e_fixture;

// name -> text of every object of one kind
using registry_texts = std::map<std::string, std::string>;

// Null slots are skipped because the loop dereferences each node. The texts are keyed by name in a
// sorted map, so the order of a registry plays no part in a comparison.
template <typename Registry>
registry_texts node_texts(Registry const &registry)
{
    registry_texts texts;
    for (auto const &node : registry) {
        if (node) {
            std::ostringstream text;
            node->export_text(text);
            // A plain assignment: of several objects with one name the last text wins, so the
            // map's size counts distinct names, not objects.
            texts[node->name] = text.str();
        }
    }
    return texts;
}

// What the export and a re-read must agree on, registry by registry.
std::map<std::string, registry_texts> world_texts()
{
    // The keys double as the labels that a failed comparison prints.
    std::map<std::string, registry_texts> world;
    world["tracks"] = node_texts(simulation::track_registry);
    world["wires"] = node_texts(simulation::traction_registry);
    world["power sources"] = node_texts(simulation::power_source_registry);
    world["models"] = node_texts(simulation::model_registry);
    world["launchers"] = node_texts(simulation::event_registry.basic_launcher_table());
    world["radio launchers"] = node_texts(simulation::event_registry.radio_launcher_table());
    // The chained assignment yields a reference to the map's own element, so the loop below edits
    // the stored texts and not a copy.
    auto &cells = world["memory cells"] = node_texts(simulation::memcell_registry);
    for (auto &[name, text] : cells) {
        // Only the text is dropped. The name stays as a key, so a system cell that is absent after
        // the re-read still fails the comparison.
        if (name.starts_with("__simulation.")) {
            text.clear(); // the system's own cells hold the moment's weather and time
        }
    }
    auto &events = world["events"];
    for (auto const &event : simulation::event_registry.all_events()) {
        std::ostringstream text;
        event->export_as_text(text);
        // Events that share a name are joined in registry order instead of replaced: texts A and B
        // under one name give AB, and a re-read that yields BA or only A is a mismatch.
        events[event->name] += text.str();
    }
    auto &sounds = world["sounds"];
    for (auto const &sound : simulation::sound_registry) {
        if (sound) {
            std::ostringstream text;
            sound->export_as_text(text);
            sounds[sound->name] = text.str();
        }
    }
    return world;
}

// Gives the frame clock back its measured steps, also when a check stops the test early.
struct delta_override_reset {
    // A failed ASSERT macro returns from the test body at once; a destructor runs on that path
    // too, where a plain call at the end would be skipped.
    ~delta_override_reset() { timer_set_delta_override(-1.0); }
};

// Posting only queues the command, so callers run frames afterwards until its effect shows.
void post_named(char const *name, double p1 = 0.0)
{
    glm::vec3 origin{0.f};
    global_command_bus().post(find_command_id(name), p1, 0.0, command_action::press, 0, origin);
}

TEST_F(driving_e2e_scenery_state, the_clock_tower_chimney_smokes)
{
    start({"-s", "demo.scn", "-v", "ghostview"});
    auto const &sources = simulation::particle_registry.sources();
    // Has to be an ASSERT, as front() on an empty container is undefined.
    ASSERT_EQ(sources.size(), 1u);
    // A reference to the live source: the checks below read its state as the frames change it.
    auto const &chimney = sources.front();
    EXPECT_EQ(chimney.owner_kind, smoke_source::model);
    EXPECT_EQ(chimney.owner_model, simulation::model_registry.find("clocktower"));

    // frames of 0.1 s of simulation time each
    delta_override_reset const reset;
    timer_set_delta_override(0.1);
    double const begin = timer_simulation_total();
    // 3 s at 0.1 s a frame takes about 30 frames; 200 is only the limit at which the wait gives
    // up.
    ASSERT_TRUE(run_until([begin] { return timer_simulation_total() >= begin + 3.0; }, 200));
    ASSERT_FALSE(chimney.particles.empty());
    EXPECT_LE(chimney.particles.size(), chimney.max_particles);
    // The centre of the smoke lies above its outlet, so the particles have risen.
    EXPECT_GT(chimney.bounding_centre.y, chimney.location().y);

    // paused: nothing moves
    timer_set_delta_override(-1.0);
    post_named("pausetoggle");
    ASSERT_TRUE(run_until([] { return global_settings().pause_flags != 0; }, 10));
    // A condition that is never true runs the full number of frames. These three let the pause
    // settle before the snapshot.
    run_until([] { return false; }, 3);
    // A copy on purpose: with a reference the loop below would compare the particles with
    // themselves.
    auto const held = chimney.particles;
    run_until([] { return false; }, 10);
    // Equal sizes are asserted first because the loop indexes both containers.
    ASSERT_EQ(chimney.particles.size(), held.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(chimney.particles[i].position, held[i].position);
    }
    post_named("pausetoggle");
    ASSERT_TRUE(run_until([] { return global_settings().pause_flags == 0; }, 10));

    // switched off: gone within the opacity lifetime (0.8 at -0.1 per second), none new
    global_settings().gfx_smoke = false;
    timer_set_delta_override(0.5);
    // 0.8 / 0.1 gives 8 s, which is 16 frames of 0.5 s; the limit of 17 leaves one to spare.
    ASSERT_TRUE(run_until([&chimney] { return chimney.particles.empty(); }, 17));
    run_until([] { return false; }, 5);
    EXPECT_TRUE(chimney.particles.empty());
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(driving_e2e_scenery_state, the_export_reads_back_as_the_same_world)
{
    start({"-s", "demo.scn", "-v", "ghostview"});
    // An object added after the load, to show that the export puts it into the "dirty" file and
    // keeps it out of the main one.
    auto const *spawned = simulation::global_state().spawn_model(
        "node 1000 0 none model 0 0 0 30 demo/cube.t3d none endmodel", "spawned", glm::dvec3(-10.0, 0.0, 320.0));
    ASSERT_NE(spawned, nullptr);
    simulation::global_state().export_scenery("demo.scn");
    for (auto const *name : {"demo_export.scm", "demo_export_dirty.scm", "demo_export.ctr"}) {
        EXPECT_TRUE(fs::exists(scratch.path() / "scenery" / name)) << name;
    }
    auto const dirty = test_support::read_file(scratch.path() / "scenery" / "demo_export_dirty.scm");
    auto const main = test_support::read_file(scratch.path() / "scenery" / "demo_export.scm");
    EXPECT_NE(dirty.find(" spawned model"), std::string::npos);
    EXPECT_EQ(main.find("spawned"), std::string::npos);
    auto const first_log = log();
    EXPECT_NE(first_log.find("Scenery data export in progress..."), std::string::npos);
    EXPECT_NE(first_log.find("Scenery data export done."), std::string::npos);
    // Not const, because the known differences are erased below. Each erase must return 1, which
    // proves that the entry was there and that the exception is still needed.
    auto first = world_texts();
    // the export writes no directives: the cell of the demo's "area" does not come back
    ASSERT_EQ(first.at("memory cells").erase("sta_area"), 1u);
    // nor the events a script made: demo.lua's tick is not written
    ASSERT_EQ(first.at("events").erase("lua_tick"), 1u);
    // Makes sure that the comparison at the end covers the spawned model too.
    ASSERT_EQ(first.at("models").count("spawned"), 1u);

    // The registries are global, so the first world has to be shut down before the second is
    // loaded. The application is stopped directly here, hence the fixture's flag is cleared by
    // hand.
    global_application().shut_down();
    started = false;
    fs::copy_file(fs::path(ZQ_SOURCE_DIR) / "tests" / "simulation" / "scenery" / "roundtrip.scn",
                  scratch.path() / "scenery" / "roundtrip.scn");
    start({"-s", "roundtrip.scn", "-v", "ghostview"});
    auto const second = world_texts();
    for (auto const &[kind, texts] : first) {
        ASSERT_EQ(second.count(kind), 1u) << kind;
        auto const &again = second.at(kind);
        // Equal sizes, together with every first name being found below, mean that the two sets of
        // names are the same; an extra object in the second world fails here.
        EXPECT_EQ(again.size(), texts.size()) << kind;
        for (auto const &[name, text] : texts) {
            auto const found = again.find(name);
            ASSERT_NE(found, again.end()) << kind << " " << name;
            EXPECT_EQ(found->second, text) << kind << " " << name;
        }
    }
    EXPECT_TRUE(errors().empty()) << errors().front();
}

struct expected_marker {
    char const *name;
    float u;
    float v;
};

// The parameter tells whether the scenario turns manual switch control on.
class driving_e2e_map_objects : public test_support::driving_e2e_fixture,
                                public ::testing::WithParamInterface<bool> {};

TEST_P(driving_e2e_map_objects, a_load_gives_the_map_objects)
{
    bool const manual = GetParam();
    auto const fixtures = fs::path(ZQ_SOURCE_DIR) / "tests" / "simulation" / "scenery";
    fs::create_directories(scratch.path() / "models" / "test");
    fs::copy_file(fixtures / "models" / "box.t3d", scratch.path() / "models" / "test" / "box.t3d");
    // The config line goes in front of the fixture's text, so it is read before any object of the
    // scenario.
    scratch.write("scenery/map_objects.scn", (manual ? "config map.manualswitchcontrol yes endconfig\n" : "") +
                                                 test_support::read_file(fixtures / "map_objects.scn"));
    start({"-s", "map_objects.scn", "-v", "ghostview"});

    // s1 and s2 are expected either way. Manual control brings sw1 and x1 in place of l_call and
    // l_sw.
    std::vector<expected_marker> const expected =
        manual ? std::vector<expected_marker>{{"s1", 0.2f, 0.4f}, {"s2", 0.0f, 0.2f}, {"sw1", 0.4f, 0.6f},
                                              {"x1", 0.4f, 0.6f}}
               : std::vector<expected_marker>{{"s1", 0.2f, 0.4f}, {"s2", 0.0f, 0.2f}, {"l_call", 0.6f, 0.8f},
                                              {"l_sw", 0.4f, 0.6f}};
    // With the size fixed and each distinct name found below, the list holds exactly the expected
    // objects, in whatever order.
    ASSERT_EQ(map::object_list.size(), expected.size());
    for (auto const &marker : expected) {
        auto const found = std::find_if(map::object_list.begin(), map::object_list.end(),
                                        [&marker](auto const &object) { return object->name == marker.name; });
        ASSERT_NE(found, map::object_list.end()) << marker.name;
        auto const vertex = (*found)->marker_vertex();
        EXPECT_EQ(vertex.texture, glm::vec2(marker.u, marker.v)) << marker.name;
        EXPECT_EQ(vertex.position, (*found)->location) << marker.name;
    }
    // The one check that depends on order: s1 has to be the first object in the list.
    EXPECT_EQ(map::object_list.front()->location, glm::vec3(10.f, 1.f, 20.f)); // s1, its cell's place
}

// Bool() runs the test twice, with false and with true.
INSTANTIATE_TEST_SUITE_P(manual_switch_control, driving_e2e_map_objects, ::testing::Bool());

} // namespace
