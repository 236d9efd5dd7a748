// Map objects derived after a load: signals, launchers, switches and crossings, with their marker vertices.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "events/basic_event.h"
#include "simulation/map_objects.h"
#include "simulation/registries.h"
#include "simulation/state_controller.h"
#include "tests/simulation/scenery_reader_support.h"

namespace {

// Loads one scenery fixture and checks the objects it leaves in map::object_list. load_fixture has
// to run first; find and count then pick objects out of the list by dynamic type. The manual
// switch setting decides the outcome: without it the scene yields two launchers and no track
// switch, with it two track switches and no launcher, while semaphores appear in both cases. The
// last test removes a model from the loaded scene and checks that its signal lets go of it.
class map_objects_test : public scenery_reader_test::reader_test {
protected:
    void load_fixture(bool manual_switches)
    {
        copy_fixture("models/box.t3d", "models/test/box.t3d");
        auto const text = test_support::read_file(std::filesystem::path(ZQ_TEST_DIR) / "scenery" / "map_objects.scn");
        // The config block is put in front of the scene text, so the setting is read before the
        // nodes that depend on it.
        write("map_objects.scn",
              (manual_switches ? "config map.manualswitchcontrol yes endconfig\n" : "") + text);
        load("map_objects.scn");
    }

    template <typename Kind>
    Kind *find(std::string const &name) const
    {
        for (auto const &object : map::object_list) {
            // The cast gives null for an object of another kind, so one that merely shares the
            // name is passed over. The first match wins, and a missing object gives nullptr, which
            // one test expects for "x2".
            if (auto *kind = dynamic_cast<Kind *>(object.get()); kind != nullptr && kind->name == name) {
                return kind;
            }
        }
        return nullptr;
    }

    template <typename Kind>
    std::size_t count() const
    {
        std::size_t found = 0;
        for (auto const &object : map::object_list) {
            found += dynamic_cast<Kind *>(object.get()) != nullptr ? 1 : 0;
        }
        return found;
    }

    // Positions and texture coordinates are compared exactly, and the normal must be zero for each
    // marker.
    static void expect_marker(map::map_object const &object, glm::vec3 location, glm::vec2 texture)
    {
        auto const vertex = object.marker_vertex();
        EXPECT_EQ(vertex.position, location) << object.name;
        EXPECT_EQ(vertex.texture, texture) << object.name;
        EXPECT_EQ(vertex.normal, glm::vec3(0.f));
    }

    // Keeps the order of the events, so comparing the result checks their sequence as well as
    // their names.
    static std::vector<std::string> names(std::vector<basic_event *> const &events)
    {
        std::vector<std::string> found;
        for (auto const *event : events) {
            found.push_back(event->name);
        }
        return found;
    }
};

TEST_F(map_objects_test, signals_and_launchers_without_manual_switching)
{
    load_fixture(false);

    auto const *s1 = find<map::semaphore>("s1");
    ASSERT_NE(s1, nullptr);
    expect_marker(*s1, {10.f, 1.f, 20.f}, {0.2f, 0.4f}); // stop: velocity 0
    EXPECT_EQ(s1->memcell, simulation::memcell_registry.find("s1_sem_mem"));
    // names match by prefix ("s10_x" too); "sem" after the base is left out
    EXPECT_EQ(names(s1->events), (std::vector<std::string>{"s1_go", "s10_x"}));
    ASSERT_EQ(s1->models.size(), 1u);
    EXPECT_EQ(s1->models[0], simulation::model_registry.find("s1_mast"));

    auto const *s2 = find<map::semaphore>("s2");
    ASSERT_NE(s2, nullptr);
    expect_marker(*s2, {30.f, 1.f, 20.f}, {0.0f, 0.2f});

    auto const *call = find<map::launcher>("l_call");
    ASSERT_NE(call, nullptr);
    // simple is 1 here and 0 for "l_sw" below, and the two kinds use different marker textures.
    EXPECT_EQ(call->simple, 1);
    EXPECT_EQ(call->first_event->name, "call_a");
    EXPECT_EQ(call->second_event->name, "call_b");
    expect_marker(*call, {50.f, 0.f, 60.f}, {0.6f, 0.8f});
    auto const *sw = find<map::launcher>("l_sw");
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->simple, 0);
    expect_marker(*sw, {70.f, 0.f, 60.f}, {0.4f, 0.6f});
    // one event, or global: no object
    EXPECT_EQ(count<map::launcher>(), 2u);
    EXPECT_EQ(count<map::track_switch>(), 0u);
}

TEST_F(map_objects_test, switches_and_crossings_with_manual_switching)
{
    load_fixture(true);
    EXPECT_EQ(count<map::launcher>(), 0u);
    EXPECT_EQ(count<map::semaphore>(), 2u);

    auto const *sw1 = find<map::track_switch>("sw1");
    ASSERT_NE(sw1, nullptr);
    // The height is taken from the loaded track, so the test does not repeat it as a number; the
    // crossing's marker is expected at the same height.
    float const rail = static_cast<float>(simulation::track_registry.find("sw1")->location.y); // rail height
    expect_marker(*sw1, {100.f, rail, 15.f}, {0.4f, 0.6f});
    EXPECT_EQ(sw1->route_events[0]->name, "sw1+");
    EXPECT_EQ(sw1->route_events[1]->name, "sw1-");
    EXPECT_EQ(sw1->tracks[0], simulation::track_registry.find("sw1"));
    // States are characters, not numbers: '0' for the "sw1+" route and '1' for "sw1-".
    EXPECT_EQ(sw1->route_states[0][0], '0');
    EXPECT_EQ(sw1->route_states[1][0], '1');

    auto const *x1 = find<map::track_switch>("x1");
    ASSERT_NE(x1, nullptr);
    expect_marker(*x1, {215.f, rail, 18.75f}, {0.4f, 0.6f}); // the mean of the four
    char const *const tracks[] = {"x1_a", "x1_b", "x1_c", "x1_d"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(x1->tracks[i], simulation::track_registry.find(tracks[i]));
    }
    // routes ac, ad, bc (read as "x1bc"), bd; states of tracks a..d, unset ones '0'
    char const *const states[] = {"1010", "1000", "0100", "0001"};
    // Position in the string is the track: "1010" for route ac sets a and c, while "0001" for bd
    // sets only d.
    for (int route = 0; route < 4; ++route) {
        // Built from the iterator pair, so the characters need no terminating zero.
        EXPECT_EQ(std::string(x1->route_states[route].begin(), x1->route_states[route].end()), states[route])
            << route;
    }
    EXPECT_EQ(x1->route_events[2]->name, "x1bc");

    // "x2" must give no object, so the two counted next are "sw1" and "x1".
    EXPECT_EQ(find<map::track_switch>("x2"), nullptr);
    EXPECT_EQ(count<map::track_switch>(), 2u);
}

TEST_F(map_objects_test, a_removed_model_leaves_its_signal)
{
    load_fixture(false);
    auto const *s1 = find<map::semaphore>("s1");
    ASSERT_NE(s1, nullptr);
    ASSERT_EQ(s1->models.size(), 1u);
    // The signal lists models by pointer, so removing one must also take it out of that list. The
    // signal itself has to survive, since it is read right afterwards, and "s2" must keep its own
    // model.
    simulation::global_state().remove_model(simulation::model_registry.find("s1_mast"));
    EXPECT_TRUE(s1->models.empty());
    EXPECT_EQ(find<map::semaphore>("s2")->models.size(), 1u);
}

} // namespace
