// End to end: seated in the demo locomotive's front cab, at 16:9 and at 4:3, the driver sees the line ahead
// over the desk with the horizon in the picture's upper half, and every gauge, lever, switch and lamp of the
// desk is on the screen.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <png.h>

#include "application/screenshot.h"
#include "cab/driver_cab.h"
#include "core/settings.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "simulation/vehicle_registry.h"
#include "tests/application/colour_pass_support.h"
#include "tests/application/screenshot_gl_support.h"
#include "tests/support/driving_e2e_support.h"
#include "vehicle/dynamic_object.h"

namespace {

namespace fs = std::filesystem;

struct picture_size {
    int width;
    int height;
};

void PrintTo(picture_size const &size, std::ostream *out) { *out << size.width << " x " << size.height; }

// The window points of a sub-model's corners.
std::vector<glm::vec2> corners_on_screen(TDynamicObject const &vehicle, TSubModel const &part)
{
    glm::mat4 transform;
    part.AccumulatedMatrix(transform);
    std::vector<glm::vec2> points;
    for (auto const &vertex : part.GeometryVertices()) {
        auto const model = glm::vec3(transform * glm::vec4(vertex.position, 1.f));
        points.push_back(colour_pass::window_point(colour_pass::world_point(vehicle, model)));
    }
    return points;
}

// Every node below `first` and its siblings, in tree order.
void each_node(TSubModel *first, std::function<void(TSubModel &)> const &visit)
{
    for (auto *node = first; node != nullptr; node = node->next) {
        visit(*node);
        each_node(node->child, visit);
    }
}

// The rails' grey: light, without the ground's green or the ballast's brown.
bool rail_coloured(std::uint8_t const *pixel)
{
    auto const [low, high] = std::minmax({pixel[0], pixel[1], pixel[2]});
    return low >= 135 && high - low <= 24;
}

class cab_view_e2e : public test_support::driving_e2e_fixture, public ::testing::WithParamInterface<picture_size> {
protected:
    void SetUp() override
    {
        driving_e2e_fixture::SetUp();
        // the picture as the picture cases make it
        std::ofstream(scratch.path() / "zq41.ini", std::ios::app)
            << "\nwidth " << GetParam().width << "\nheight " << GetParam().height << "\nfpslimit 0\nmultisampling 0\n"
            << "gfx.postfx.motionblur.enabled no\ngfx.postfx.chromaticaberration.enabled no\ngfx.smoke no\n"
            << "screenshotsdir screenshots\n";
    }

    // The first screenshot of the run, top row first, RGB.
    screenshot_test::decoded_png screenshot()
    {
        global_application().request_screenshot();
        EXPECT_TRUE(frames(1));
        EXPECT_TRUE(wait_for_screenshot_writers());
        for (auto const &entry : fs::directory_iterator(scratch.path() / "screenshots")) {
            return screenshot_test::decode_png(entry.path(), PNG_FORMAT_RGB);
        }
        return {};
    }
};

TEST_P(cab_view_e2e, the_line_shows_over_the_desk_and_the_whole_desk_is_on_the_screen)
{
    auto const [width, height] = GetParam();
    ASSERT_NO_FATAL_FAILURE(start({"-s", "demo.scn", "-v", "demo_loco"}));
    ASSERT_TRUE(run_until([] { return simulation::player_cab != nullptr; }, 60)) << log();
    ASSERT_TRUE(frames(10));
    auto const &vehicle = *simulation::player_vehicle();
    ASSERT_NE(vehicle.CabModel, nullptr);
    auto *const desk = vehicle.CabModel->FindSubModel("desk");
    ASSERT_NE(desk, nullptr);

    // every part on the desk, each of its corners, except the windscreen's frame round the view
    int parts = 0;
    float desk_top = static_cast<float>(height);
    auto const on_desk = [&](TSubModel &part) {
        if (part.name == "windscreen" || part.parent == nullptr) {
            return;
        }
        for (auto *up = part.parent; up != nullptr; up = up->parent) {
            if (up->name == "windscreen") {
                return;
            }
        }
        ++parts;
        for (auto const &point : corners_on_screen(vehicle, part)) {
            EXPECT_GE(point.x, 0.f) << part.name;
            EXPECT_LE(point.x, static_cast<float>(width)) << part.name;
            EXPECT_GE(point.y, 0.f) << part.name;
            EXPECT_LE(point.y, static_cast<float>(height)) << part.name;
            desk_top = std::min(desk_top, point.y);
        }
    };
    each_node(desk->child, on_desk);
    // three levers, 13 switches, three needles, the counter and its six drums, three hands, five lamps twice
    EXPECT_GE(parts, 39);
    for (auto const &point : corners_on_screen(vehicle, *desk)) {
        desk_top = std::min(desk_top, point.y);
    }
    // the middle row looks over the desk at the line
    EXPECT_GT(desk_top, 0.5f * static_cast<float>(height) + 4.f);

    // the horizon straight ahead, in the upper half
    auto const &camera = colour_pass::renderer().colour_pass.camera;
    auto const ahead = glm::normalize(glm::dvec3(vehicle.AxisFront.x, 0.0, vehicle.AxisFront.z));
    auto const horizon = colour_pass::window_point(camera + 5000.0 * ahead);
    EXPECT_GT(horizon.y, 0.f);
    EXPECT_LT(horizon.y, 0.5f * static_cast<float>(height));

    // the rails ahead cross the middle row near its centre
    auto const picture = screenshot();
    ASSERT_TRUE(picture.ok);
    ASSERT_EQ(picture.width, static_cast<std::uint32_t>(width));
    ASSERT_EQ(picture.height, static_cast<std::uint32_t>(height));
    std::size_t const row = static_cast<std::size_t>(height / 2) * static_cast<std::size_t>(width) * 3;
    int rail_pixels = 0;
    for (int x = width * 3 / 8; x < width * 5 / 8; ++x) {
        rail_pixels += rail_coloured(&picture.pixels[row + static_cast<std::size_t>(x) * 3]);
    }
    EXPECT_GE(rail_pixels, 2);
    EXPECT_EQ(global_settings().last_gl_error, "");
}

INSTANTIATE_TEST_SUITE_P(sizes, cab_view_e2e, ::testing::Values(picture_size{1280, 720}, picture_size{640, 480}),
                         [](auto const &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
