// End to end: the map over map.scn in the real window: its picture read back from the panel's texture, the
// highlight distance, the zoom buttons and a wheel notch over the picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "core/settings.h"
#include "scene/world_region.h"
#include "simulation/map_objects.h"
#include "simulation/registries.h"
#include "simulation/vehicle_registry.h"
#include "tests/ui/map_test_support.h"
#include "tests/ui/map_run.h"
#include "ui/map_markers.h"
#include "ui/map_panel.h"
#include "ui/map_view.h"
#include "vehicle/dynamic_object.h"

namespace {

using map_test::black;
using map_test::green;
using map_test::map_picture;
using map_test::grey;
using map_test::red;
using map_test::rgb;
using map_test::yellow;

class map_view_run : public test_support::map_run {
protected:
    void SetUp() override {
        map_run::SetUp();
        // icons mostly clear, so that the lines under them show; taken before any map_icons.png
        std::ofstream(scratch.path() / "textures" / "map_icons.tga", std::ios::binary) << map_test::icon_strip_tga(16);
    }
    static ui::map_panel &map() { return gui().map; }

    static map_picture picture() { return map_test::read_picture(map()); }
    static glm::ivec2 projected(glm::vec3 world) { return map_test::texture_pixel(map(), world); }
    // The horizontal world point at a texture pixel's centre.
    static glm::vec2 world_at(glm::ivec2 pixel) {
        auto const rectangle = map().picture_rectangle();
        glm::vec2 const normalised{(pixel.x + 0.5f) / rectangle.z * 2.f - 1.f, (pixel.y + 0.5f) / rectangle.w * 2.f - 1.f};
        return ui::unproject(map().view_matrix(), normalised);
    }
    static float metres_per_pixel() {
        auto const rectangle = map().picture_rectangle();
        return 2.f / (map().view().zoom * std::max(rectangle.z, rectangle.w));
    }
    // The tracks that hold one of the vehicles.
    static std::vector<TTrack *> tracks_under(std::vector<std::string> const &names) {
        std::vector<TTrack *> found;
        for (std::size_t index = 0; index < simulation::track_registry.size(); ++index) {
            auto *track = simulation::track_registry.at(index);
            if (track == nullptr) {
                continue;
            }
            for (auto const &name : names) {
                auto const *vehicle = simulation::vehicles().find(name);
                if (vehicle != nullptr &&
                    std::find(track->VehicleList.begin(), track->VehicleList.end(), vehicle) != track->VehicleList.end()) {
                    found.push_back(track);
                    break;
                }
            }
        }
        return found;
    }
    static bool colour_near(map_picture const &picture, glm::vec3 world, rgb colour) {
        return map_test::colour_near(picture, map(), world, colour);
    }
};

TEST_F(map_view_run, the_picture_shows_the_line_the_trains_and_the_signal_and_follows_the_controls) {
    ASSERT_NO_FATAL_FAILURE(start_map_run());
    map().is_open = true;
    // wide enough that the 30 m switch and its branch's end show beside their marker
    map().size = {600, 400};
    ASSERT_TRUE(map().initialised());

    // 2: the picture
    ASSERT_TRUE(frames(2));
    auto const first = picture();
    ASSERT_GE(first.width, 100);
    ASSERT_GE(first.height, 100);
    for (auto const colour : {grey, red, yellow, green}) {
        EXPECT_FALSE(first.of_colour(colour).empty()) << colour.r << " " << colour.g << " " << colour.b;
    }
    auto const occupied = tracks_under({"loco1", "ai1", "ai1w1", "ai1w2"});
    ASSERT_GE(occupied.size(), 2u);
    auto const reds = first.of_colour(red);
    float const reach = 2.5f * metres_per_pixel();
    for (auto const pixel : reds) {
        auto const world = world_at(pixel);
        bool const on_occupied = std::any_of(occupied.begin(), occupied.end(), [&](TTrack *track) {
            auto const nearest = track->NearestPoint(glm::dvec3(world.x, 0.0, world.y));
            return std::hypot(nearest.x - world.x, nearest.z - world.y) < reach;
        });
        ASSERT_TRUE(on_occupied) << "red at " << world.x << ", " << world.y;
    }
    for (char const *name : {"loco1", "ai1"}) {
        auto const *vehicle = simulation::vehicles().find(name);
        ASSERT_NE(vehicle, nullptr) << name;
        EXPECT_TRUE(colour_near(first, glm::vec3(vehicle->Position), red)) << name;
    }
    // north branch above the centre, the -x end right of it
    auto const centre = projected({0.f, 0.f, 0.f});
    auto const branch = projected({-100.f, 0.f, 300.f});
    auto const west_end = projected({-300.f, 0.f, 0.f});
    EXPECT_GT(branch.y, centre.y); // rows count up from the bottom
    EXPECT_GT(west_end.x, centre.x);
    EXPECT_FALSE(first.at(branch.x, branch.y).near(black));
    EXPECT_TRUE(colour_near(first, {-300.f, 0.f, 0.f}, grey) || colour_near(first, {-300.f, 0.f, 0.f}, yellow));
    // the signal's marker sits on its point
    auto const signal = std::find_if(map::object_list.begin(), map::object_list.end(),
                                     [](auto const &object) { return object->name == "s1"; });
    ASSERT_NE(signal, map::object_list.end());
    // the stand-in strip's signal cells: magenta (plain), cyan (stop)
    EXPECT_TRUE(colour_near(first, (*signal)->location, {255, 0, 255}) || colour_near(first, (*signal)->location, {0, 255, 255}));
    EXPECT_FALSE(map::markers_dirty);

    // 3: no paths without a highlight distance, the occupied tracks as they were
    global_settings().map_highlightdistance = 0.f;
    ASSERT_TRUE(frames(1));
    auto const second = picture();
    EXPECT_TRUE(second.of_colour(yellow).empty());
    EXPECT_EQ(second.of_colour(red), reds);

    // 4: "+" then "-" give back the same view; a wheel notch zooms about the pointer and centres it
    auto const before = map().view_matrix();
    ASSERT_TRUE(activate_map_button("+"));
    EXPECT_FLOAT_EQ(map().view().zoom, 0.002f);
    ASSERT_TRUE(activate_map_button("-"));
    EXPECT_FLOAT_EQ(map().view().zoom, 0.001f);
    auto const after = map().view_matrix();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

    // the vehicle's parameters window opened over the map: a click on the map brings it up
    ASSERT_TRUE(raise_map());
    auto const rectangle = map().picture_rectangle();
    ImVec2 const pointer(std::floor(rectangle.x + rectangle.z * 0.3f), std::floor(rectangle.y + rectangle.w * 0.7f));
    ASSERT_TRUE(point_at(pointer));
    glm::vec2 const normalised = ui::normalised_point({pointer.x, pointer.y}, rectangle);
    auto const world = ui::unproject(map().view_matrix(), normalised);
    sim_application::on_glfw_scroll(window(), 0.0, 1.0);
    ASSERT_TRUE(frames(2));
    EXPECT_FLOAT_EQ(map().view().zoom, 0.002f);
    auto const clip = map().view_matrix() * glm::vec4(world.x, 0.f, world.y, 1.f);
    EXPECT_NEAR(clip.x, normalised.x, 1e-5f);
    EXPECT_NEAR(clip.y, normalised.y, 1e-5f);
    double x = 0.0;
    double y = 0.0;
    glfwGetCursorPos(window(), &x, &y);
    EXPECT_NEAR(x, rectangle.x + rectangle.z / 2.f, 1.0);
    EXPECT_NEAR(y, rectangle.y + rectangle.w / 2.f, 1.0);

    // following the player's vehicle centres the view on it
    ASSERT_TRUE(activate_map_button("Follow vehicle"));
    EXPECT_EQ(map().view().mode, ui::map_view::follow_vehicle);
    auto const *loco = simulation::vehicles().find("loco1");
    auto const centre_point = ui::unproject(map().view_matrix(), {0.f, 0.f});
    EXPECT_NEAR(centre_point.x, loco->Position.x, 0.5);
    EXPECT_NEAR(centre_point.y, loco->Position.z, 0.5);
}

} // namespace
