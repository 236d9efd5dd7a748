// The region's per-frame sound pass, the map markers and the sound export reach exactly the objects they should.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/sound_source.h"
#include "core/settings.h"
#include "physics/vehicle_physics.h"
#include "simulation/map_objects.h"
#include "simulation/state_controller.h"
#include "tests/scene/mesh_support.h"
#include "vehicle/dynamic_object.h"
#include "core/settings.h"
#include "tests/core/test_support.h"
#include "tests/support/tiny_wav.h"

// A sound that was started is made silent again, its loop flags kept.
struct sound_source_access {
    static void silence(sound_source &sound) { sound.main_.play_count = 0; }
};

namespace {

using mesh_test::vertices;

class region_e2e_services : public ::testing::Test {
protected:
    scene::world_region &region() { return *world.region; }

    sound_source &sound(std::string const &name, glm::dvec3 const &at)
    {
        // heard at any distance: a replayed sound starts wherever it is
        auto &made = *sounds.emplace_back(std::make_unique<sound_source>(sound_placement::external, -1.f));
        made.name = name;
        test_support::write_tiny_wav(scratch.path() / "sounds" / (name + ".wav"));
        made.deserialize_text("sounds/" + name + ".wav", 0);
        made.offset(glm::vec3(at));
        made.play(sound_flags::event | sound_flags::looping);
        sound_source_access::silence(made);
        region().add_sound(&made);
        return made;
    }
    // An unvisible rail along z at x with one vehicle on it.
    void vehicle_at(std::string const &name, double x, double z)
    {
        auto const from = std::to_string(x) + " 0 " + std::to_string(z);
        auto const to = std::to_string(x) + " 0 " + std::to_string(z + 10.0);
        world.load(track_test::straight("t_" + name, from, to));
        auto &vehicle = *vehicles.emplace_back(std::make_unique<TDynamicObject>());
        vehicle.Name = name;
        vehicle.Position = {x, 0.0, z + 5.0};
        // a switched-on battery hums from the first sound update on, heard at any distance
        vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", name, 0);
        vehicle.Physics->Battery = true;
        test_support::write_tiny_wav(scratch.path() / "sounds" / (name + ".wav"));
        vehicle.SoundBattery = sound_source(sound_placement::external, -1.f);
        vehicle.SoundBattery.deserialize_text("sounds/" + name + ".wav", 0);
        vehicle.SoundBattery.owner = &vehicle;
        world.loader.tracks.back()->VehicleList.push_back(&vehicle);
    }
    TDynamicObject &vehicle(std::string const &name)
    {
        return **std::find_if(vehicles.begin(), vehicles.end(), [&](auto const &each) { return each->Name == name; });
    }

    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
    track_test::world world;
    std::vector<std::unique_ptr<sound_source>> sounds;
    std::vector<std::unique_ptr<TDynamicObject>> vehicles;
};

TEST_F(region_e2e_services, sounds_and_vehicles_of_the_cells_within_reach_of_the_camera)
{
    // Cells on the row z 0..250: their centres lie at z 125, x 125 + 250 k; an empty cell's radius is 176.78,
    // so with the camera at (0, y, 125) a cell is reached while its centre is nearer than 2926.78 m.
    sound("near", {100.0, 0.0, 100.0});
    sound("edge", {2800.0, 0.0, 100.0});   // cell centre x 2875
    sound("beyond", {3050.0, 0.0, 100.0}); // cell centre x 3125
    sound("behind", {-2900.0, 0.0, 100.0}); // cell centre x -2875
    vehicle_at("car_near", 300.0, 50.0);
    vehicle_at("car_edge", 2700.0, 50.0);
    vehicle_at("car_far", 3200.0, 50.0);

    struct row {
        glm::dvec3 camera;
        std::vector<std::string> reached;
    };
    simulation::is_ready = true;
    for (auto const &r : {row{{0.0, 0.0, 125.0}, {"near", "edge", "behind", "car_near", "car_edge"}},
                          // 1000 m up the cells 2875 m away are 3044 m away and drop out; 2625 m stays in.
                          row{{0.0, 1000.0, 125.0}, {"near", "car_near", "car_edge"}},
                          row{{5800.0, 0.0, 125.0}, {"edge", "beyond", "car_far"}}}) {
        global_settings().camera.position = r.camera;
        for (auto &each : sounds) {
            sound_source_access::silence(*each);
        }
        for (auto const &each : vehicles) {
            each->SoundBattery.stop();
        }
        region().refresh_sounds_near_camera();
        for (auto const &each : sounds) {
            bool const expected = std::find(r.reached.begin(), r.reached.end(), each->name) != r.reached.end();
            EXPECT_EQ(each->is_playing(), expected) << each->name << " from x " << r.camera.x << " y " << r.camera.y;
        }
        for (auto const *name : {"car_near", "car_edge", "car_far"}) {
            bool const expected = std::find(r.reached.begin(), r.reached.end(), name) != r.reached.end();
            EXPECT_EQ(vehicle(name).SoundBattery.play_flags() != 0, expected)
                << name << " from x " << r.camera.x << " y " << r.camera.y;
        }
    }
    simulation::is_ready = false;
}

TEST_F(region_e2e_services, sound_export_follows_section_index_then_cell_then_list_order)
{
    // Created out of index order: the section at z 5000 (a higher index) first.
    auto &late = sound("late", {100.0, 0.0, 5100.0});
    auto &second_cell = sound("second_cell", {400.0, 0.0, 100.0});
    auto &first_a = sound("first_a", {100.0, 0.0, 100.0});
    auto &first_b = sound("first_b", {120.0, 0.0, 110.0});
    sound("outside", {300000.0, 0.0, 0.0}); // never placed

    std::ostringstream expected;
    for (auto const *each : {&first_a, &first_b, &second_cell, &late}) {
        each->export_as_text(expected);
    }
    ASSERT_FALSE(expected.str().empty());
    std::ostringstream written;
    region().export_sounds(written);
    EXPECT_EQ(written.str(), expected.str());
}

// A map object of the tests: its marker carries the location and a fixed kind.
class test_marker : public map::map_object {
public:
    test_marker(glm::vec3 where, float kind)
    {
        location = where;
        u = kind;
    }
    gfx::mesh_vertex marker_vertex() const override
    {
        gfx::mesh_vertex vertex;
        vertex.position = location;
        vertex.texture = {u, u + 0.2f};
        return vertex;
    }
    float u = 0.f;
};

TEST_F(region_e2e_services, markers_are_made_once_and_then_overwritten_in_place)
{
    struct list_restore {
        ~list_restore() { map::object_list.clear(); }
    } restore;
    map::object_list.clear();
    region().update_map_markers();
    EXPECT_TRUE(region().map_markers.is_null()) << "no objects, no chunk";

    map::object_list = {std::make_shared<test_marker>(glm::vec3(1.f, 2.f, 3.f), 0.6f),
                        std::make_shared<test_marker>(glm::vec3(4.f, 5.f, 6.f), 0.4f)};
    region().update_map_markers();
    auto const chunk = region().map_markers;
    ASSERT_FALSE(chunk.is_null());
    ASSERT_EQ(vertices(chunk).size(), 2u);
    EXPECT_EQ(vertices(chunk)[0].position, glm::vec3(1.f, 2.f, 3.f));
    EXPECT_FLOAT_EQ(vertices(chunk)[0].texture.x, 0.6f);
    EXPECT_EQ(vertices(chunk)[1].position, glm::vec3(4.f, 5.f, 6.f));

    // Growing and shrinking lists keep the chunk: its vertices are replaced from offset 0.
    for (std::size_t count : {3u, 1u, 0u}) {
        map::object_list.clear();
        for (std::size_t i = 0; i < count; ++i) {
            map::object_list.push_back(std::make_shared<test_marker>(glm::vec3(10.f * i, 0.f, 7.f), 0.f));
        }
        region().update_map_markers();
        EXPECT_EQ(region().map_markers, chunk) << count;
        ASSERT_EQ(vertices(chunk).size(), count);
        if (count > 0) {
            EXPECT_EQ(vertices(chunk).back().position, glm::vec3(10.f * (count - 1), 0.f, 7.f)) << count;
        }
    }
}

} // namespace
