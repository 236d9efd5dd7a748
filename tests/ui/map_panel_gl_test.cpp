// The map panel on the modern renderer: its GL objects and their failures, the controls, the pointer, and the
// picture it draws (lists, colours, markers, the multisampled resolve) read back from its texture.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glad/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "core/settings.h"
#include "gfx/legacy/opengl_renderer.h"
#include "gfx/null_renderer.h"
#include "gl/capabilities.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "resources/texture.h"
#include "scene/world_region.h"
#include "simulation/map_objects.h"
#include "simulation/registries.h"
#include "simulation/vehicle_registry.h"
#include "tests/gfx/gl_gfx_support.h"
#include "tests/support/gl_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/scenery_snippet.h"
#include "tests/ui/map_test_support.h"
#include "tests/ui/driving_world.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/map_drawing.h"
#include "ui/map_markers.h"
#include "ui/map_panel.h"
#include "ui/map_view.h"
#include "ui/map_windows.h"
#include "cab/driver_cab.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

using map_test::blue;
using map_test::green;
using map_test::grey;
using map_test::red;
using map_test::rgb;
using map_test::yellow;
constexpr rgb icon_magenta{255, 0, 255};
constexpr rgb icon_white{255, 255, 255}; // the simple launcher's cell

std::string straight(std::string const &name, std::string const &from, std::string const &to) {
    return "node -1 0 " + name + " track normal 0 1.435 0.15 25 20 0 flat unvis " + from + " 0 0 0 0 0 0 0 " + to +
           " 0 0 endtrack\n";
}

class map_panel_gl : public test_support::gl_test {
protected:
    void SetUp() override {
        open_window({.width = 640, .height = 480});
        if (HasFatalFailure()) {
            return;
        }
        auto &settings = global_settings();
        gfx_test::use_plain_square_target(480);
        settings.width = 640;
        settings.framebuffer_width = settings.gfx_framebuffer_width = 640;
        tree = std::make_unique<gfx_test::shader_tree>();
        tree->write_texture_file("map_icons.tga", map_test::icon_strip_tga(64));
        previous_renderer = std::exchange(global_renderer(), std::make_unique<opengl33_renderer>());
        ASSERT_TRUE(renderer().Startup(window->get()));
        simulation::region = region.get();
        map::markers_dirty = true;
    }
    void TearDown() override {
        panel.reset();
        probe.reset();
        for (std::size_t index = 0; index < simulation::track_registry.size(); ++index) {
            if (auto *track = simulation::track_registry.at(index)) {
                track->VehicleList.clear();
            }
        }
        map::object_list.clear();
        simulation::player_cab = nullptr;
        simulation::track_registry.clear();
        simulation::region = nullptr;
        region.reset();
        global_renderer() = std::move(previous_renderer);
        tree.reset();
        gl_test::TearDown();
    }
    static opengl33_renderer &renderer() { return static_cast<opengl33_renderer &>(*global_renderer()); }

    // The tracks of the text, joined, with the region's map outline built.
    void load_world(std::string const &text) {
        scenery_snippet::reader reader;
        reader.load_text(text);
        simulation::track_registry.bind_after_load();
        region->build_map_outline();
    }
    void make_panel() {
        panel = std::make_unique<ui::map_panel>("Map", true);
        panel->size = {420, 460};
        panel->place = glm::ivec2{10, 10};
    }
    gui_probe::frame_body body() {
        return [this] { panel->draw(); };
    }
    void frame() { probe->frame(body()); }

    // The picture as the texture holds it, row 0 at the bottom.
    std::vector<std::uint8_t> picture() const {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(ui::map_panel::fb_size * ui::map_panel::fb_size * 3));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(panel->picture_texture()->id));
        opengl_texture::note_direct_bind(static_cast<std::uint32_t>(panel->picture_texture()->id));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static rgb pixel_at(std::vector<std::uint8_t> const &pixels, int x, int row) {
        auto const at = static_cast<std::size_t>((row * ui::map_panel::fb_size + x) * 3);
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
    // The texture pixel (x, GL row) a world point is drawn at.
    glm::ivec2 projected(glm::vec3 world) const { return map_test::texture_pixel(*panel, world); }
    // Whether the colour is within two pixels of the world point.
    bool colour_near(std::vector<std::uint8_t> const &pixels, glm::vec3 world, rgb colour) const {
        auto const centre = projected(world);
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                auto const found = pixel_at(pixels, centre.x + dx, centre.y + dy);
                if (partial_coverage ? found.covered_by(colour) : found.near(colour)) {
                    return true;
                }
            }
        }
        return false;
    }
    ImVec2 screen_point(glm::vec3 world) const { return map_test::screen_point(*panel, world); }
    // A right click at a screen point, as the probe's pointer gives it; the popups as the pressing
    // frame left them (an insert window without a bank closes itself in its next frame).
    void right_click(ImVec2 point) {
        auto &io = ImGui::GetIO();
        io.MousePos = point;
        frame();
        io.MouseDown[1] = true;
        frame();
        io.MouseDown[1] = false;
    }
    // Where the map window shows a texel of its picture: read from the image quad in its draw list,
    // so a picture shown mirrored moves the point with it.
    std::optional<ImVec2> shown_at(glm::vec2 texel) const {
        auto const *window = gui_probe::probe::drawn_window("Map###Map");
        if (window == nullptr) {
            return std::nullopt;
        }
        auto const texture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(panel->picture_texture()->id));
        auto const &list = *window->DrawList;
        for (auto const &command : list.CmdBuffer) {
            if (command.TextureId != texture || command.ElemCount < 6) {
                continue;
            }
            // the quad's first and third corners: the top left and bottom right
            auto const &a = list.VtxBuffer[static_cast<int>(command.VtxOffset + list.IdxBuffer[static_cast<int>(command.IdxOffset)])];
            auto const &c = list.VtxBuffer[static_cast<int>(command.VtxOffset + list.IdxBuffer[static_cast<int>(command.IdxOffset + 2)])];
            float const edge = static_cast<float>(ui::map_panel::fb_size);
            float const u = (texel.x + 0.5f) / edge;
            float const v = (texel.y + 0.5f) / edge;
            return ImVec2(a.pos.x + (u - a.uv.x) / (c.uv.x - a.uv.x) * (c.pos.x - a.pos.x),
                          a.pos.y + (v - a.uv.y) / (c.uv.y - a.uv.y) * (c.pos.y - a.pos.y));
        }
        return std::nullopt;
    }
    // The middle of the picture's pixels of that colour, (x, GL row); nothing when there are none.
    std::optional<glm::vec2> middle_of(rgb colour) const {
        auto const pixels = picture();
        auto const rectangle = panel->picture_rectangle();
        glm::vec2 sum(0.f);
        int count = 0;
        for (int row = 0; row < static_cast<int>(rectangle.w); ++row) {
            for (int x = 0; x < static_cast<int>(rectangle.z); ++x) {
                if (pixel_at(pixels, x, row).near(colour)) {
                    sum += glm::vec2(static_cast<float>(x), static_cast<float>(row));
                    ++count;
                }
            }
        }
        if (count == 0) {
            return std::nullopt;
        }
        return sum / static_cast<float>(count);
    }

    bool partial_coverage = false; // multisampled lines may cover a pixel in part
    std::unique_ptr<gfx_test::shader_tree> tree;
    std::unique_ptr<gfx_renderer> previous_renderer;
    std::unique_ptr<scene::world_region> region = std::make_unique<scene::world_region>();
    std::unique_ptr<gui_probe::probe> probe = std::make_unique<gui_probe::probe>();
    std::unique_ptr<ui::map_panel> panel;
};

// A plain track, an occupied one with a track beyond it, and a switch set straight with its other
// branch highlighted.
std::string const colour_world = straight("plain", "0 0 -300", "0 0 -100") + straight("busy", "-100 0 0", "-300 0 0") +
                                 straight("beyond", "-300 0 0", "-500 0 0") +
                                 "node -1 0 sw track switch 0 1.435 0.15 25 20 0 flat unvis "
                                 "300 0 -100 0 0 0 0 0 0 0 300 0 100 0 0 "
                                 "300 0 -100 0 0 0 40 0 0 -40 340 0 100 0 600 endtrack\n";

class map_picture_gl : public map_panel_gl, public ::testing::WithParamInterface<int> {};

TEST_P(map_picture_gl, draws_the_five_lists_in_their_order_and_colours) {
    global_settings().multisampling = GetParam();
    partial_coverage = GetParam() > 0;
    load_world(colour_world);
    auto *busy = simulation::track_registry.find("busy");
    auto *sw = simulation::track_registry.find("sw");
    ASSERT_NE(busy, nullptr);
    ASSERT_NE(sw, nullptr);
    TDynamicObject vehicle;
    busy->VehicleList.push_back(&vehicle);
    make_panel();
    ASSERT_TRUE(panel->initialised());
    panel->highlights = {{sw, true}};
    frame();
    auto const &lists = panel->chunk_lists();
    EXPECT_FALSE(lists.sections.empty());
    EXPECT_EQ(lists.occupied.size(), 1u);
    EXPECT_EQ(lists.paths.size(), 1u);
    EXPECT_EQ(lists.switches.size(), 1u);
    EXPECT_EQ(lists.highlights.size(), 1u);
    auto const pixels = picture();
    EXPECT_TRUE(colour_near(pixels, {0.f, 0.f, -200.f}, grey));
    EXPECT_TRUE(colour_near(pixels, {-200.f, 0.f, 0.f}, red)); // over its grey outline
    EXPECT_FALSE(colour_near(pixels, {-200.f, 0.f, 0.f}, grey));
    EXPECT_TRUE(colour_near(pixels, {-400.f, 0.f, 0.f}, yellow));
    EXPECT_TRUE(colour_near(pixels, {300.f, 0.f, 90.f}, green));
    EXPECT_TRUE(colour_near(pixels, {338.f, 0.f, 98.f}, blue));
    // north (+z) up, -x right of the centre
    auto const up = projected({0.f, 0.f, -200.f});
    auto const right = projected({-200.f, 0.f, 0.f});
    auto const centre = projected({0.f, 0.f, 0.f});
    EXPECT_LT(up.y, centre.y);
    EXPECT_GT(right.x, centre.x);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(multisampling, map_picture_gl, ::testing::Values(0, 2));

TEST_F(map_panel_gl, line_widths_are_set_only_with_wide_lines) {
    load_world(colour_world);
    for (bool const wide : {false, true}) {
        gl::capabilities().wide_lines = wide;
        make_panel();
        gfx_test::counted<glad_glLineWidth> widths;
        frame();
        EXPECT_EQ(widths.count(), wide ? 5 : 0) << wide;
        while (glGetError() != GL_NO_ERROR) {
            // a width the core profile refuses
        }
    }
}

TEST_F(map_panel_gl, markers_are_built_for_a_new_region_rebuilt_when_marked_and_drawn_with_their_icon) {
    load_world(straight("plain", "0 0 -300", "0 0 -100"));
    auto signal = std::make_shared<map::semaphore>();
    signal->name = "s1";
    signal->location = {-150.f, 0.f, 150.f};
    map::object_list.push_back(signal);
    map::markers_dirty = false; // cleared over an earlier scenario's region
    make_panel();
    frame();
    ASSERT_FALSE(region->map_markers.is_null());
    auto pixels = picture();
    auto const at = projected(signal->location);
    EXPECT_TRUE(pixel_at(pixels, at.x, at.y).near(icon_magenta));
    // 20 pixels across
    EXPECT_TRUE(pixel_at(pixels, at.x + 8, at.y - 8).near(icon_magenta));
    EXPECT_FALSE(pixel_at(pixels, at.x + 12, at.y).near(icon_magenta));

    signal->location = {150.f, 0.f, 150.f};
    frame();
    EXPECT_TRUE(picture() == pixels); // not marked: the markers stay where they were
    map::markers_dirty = true;
    frame();
    EXPECT_FALSE(map::markers_dirty);
    pixels = picture();
    auto const moved = projected(signal->location);
    EXPECT_TRUE(pixel_at(pixels, moved.x, moved.y).near(icon_magenta));
    EXPECT_FALSE(pixel_at(pixels, at.x, at.y).near(icon_magenta));
}

TEST_F(map_panel_gl, a_missing_framebuffer_check_leaves_it_uninitialised) {
    struct row {
        int failing_check;
        int multisampling;
        char const *message;
    };
    static int checks = 0;
    static int failing = 0;
    for (auto const &r : {row{1, 0, "map framebuffer incomplete"}, row{2, 2, "map multisampling framebuffer incomplete"}}) {
        global_settings().multisampling = r.multisampling;
        checks = 0;
        failing = r.failing_check;
        gfx_test::replaced<glad_glCheckFramebufferStatus> check([](GLenum) -> GLenum {
            return ++checks == failing ? GL_FRAMEBUFFER_UNSUPPORTED : GL_FRAMEBUFFER_COMPLETE;
        });
        test_support::log_capture log;
        make_panel();
        EXPECT_FALSE(panel->initialised()) << r.message;
        EXPECT_EQ(log.count(r.message), 1u);
    }
}

TEST_F(map_panel_gl, the_buttons_double_and_halve_zoom_and_offsets) {
    make_panel();
    frame();
    auto const rectangle = panel->picture_rectangle();
    ImVec2 const from(rectangle.x + rectangle.z / 2.f, rectangle.y + rectangle.w / 2.f);
    probe->drag(from, ImVec2(from.x + 40.f, from.y + 20.f), body());
    auto const dragged = panel->view();
    EXPECT_NEAR(dragged.offset_x, -80.f / rectangle.z, 1e-6f);
    EXPECT_NEAR(dragged.offset_z, -40.f / rectangle.w, 1e-6f);
    auto const before = panel->view_matrix();
    auto const plus = probe->find("+", "Map###Map", body());
    ASSERT_TRUE(plus);
    probe->click(*plus, body());
    EXPECT_FLOAT_EQ(panel->view().zoom, 0.002f);
    EXPECT_FLOAT_EQ(panel->view().offset_x, 2.f * dragged.offset_x);
    EXPECT_FLOAT_EQ(panel->view().offset_z, 2.f * dragged.offset_z);
    auto const minus = probe->find("-", "Map###Map", body());
    ASSERT_TRUE(minus);
    probe->click(*minus, body());
    frame();
    auto const after = panel->view_matrix();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(map_panel_gl, following_the_camera_centres_it_and_turns_its_view_to_the_top) {
    auto &camera = global_settings().camera;
    camera.position = {200.0, 30.0, -100.0};
    camera.look_direction = {-1.0, -0.5, 0.0}; // east and down
    make_panel();
    auto const follow = probe->find("Follow camera", "Map###Map", body());
    ASSERT_TRUE(follow);
    probe->click(*follow, body());
    EXPECT_EQ(panel->view().mode, ui::map_view::follow_camera);
    auto const centre = ui::unproject(panel->view_matrix(), {0.f, 0.f});
    EXPECT_NEAR(centre.x, 200.f, 1e-2f);
    EXPECT_NEAR(centre.y, -100.f, 1e-2f);
    auto const ahead = panel->view_matrix() * glm::vec4(100.f, 0.f, -100.f, 1.f);
    EXPECT_NEAR(ahead.x, 0.f, 1e-5f);
    EXPECT_GT(ahead.y, 0.f);
}

TEST_F(map_panel_gl, a_right_click_on_bare_ground_near_a_track_offers_an_obstacle) {
    load_world(straight("plain", "0 0 -300", "0 0 -100"));
    make_panel();
    frame();
    // in the track's section: the search looks at that one only
    right_click(screen_point({40.f, 0.f, -200.f}));
    ASSERT_EQ(panel->popups.size(), 1u);
    EXPECT_NE(dynamic_cast<ui::obstacle_insert_window *>(panel->popups.front().get()), nullptr);
}

TEST_F(map_panel_gl, at_the_first_zoom_a_right_click_picks_an_object_closer_than_30_m) {
    make_panel();
    frame();
    ASSERT_FLOAT_EQ(panel->view().zoom, 0.001f);
    auto const rectangle = panel->picture_rectangle();
    ImVec2 const pointer(rectangle.x + rectangle.z * 0.4f, rectangle.y + rectangle.w * 0.6f);
    auto const world = ui::unproject(panel->view_matrix(), ui::normalised_point({pointer.x, pointer.y}, rectangle));
    for (float const distance : {29.f, 31.f}) {
        auto signal = std::make_shared<map::semaphore>();
        signal->name = "s1";
        // off both axes, and high above: the test is horizontal
        signal->location = {world.x + distance * 0.6f, 40.f, world.y - distance * 0.8f};
        map::object_list = {signal};
        right_click(pointer);
        if (distance < 30.f) {
            ASSERT_EQ(panel->popups.size(), 1u) << distance;
            EXPECT_NE(dynamic_cast<ui::semaphore_window *>(panel->popups.front().get()), nullptr);
        } else {
            EXPECT_TRUE(panel->popups.empty()) << distance;
        }
        panel->popups.clear();
        frame();
    }
}

TEST_F(map_panel_gl, right_clicks_on_the_drawn_icons_open_their_windows_in_every_mode) {
    auto signal = std::make_shared<map::semaphore>();
    signal->name = "s1";
    signal->location = {-150.f, 0.f, 120.f};
    auto launcher = std::make_shared<map::launcher>();
    launcher->name = "gate";
    launcher->simple = 1;
    launcher->location = {60.f, 0.f, -90.f};
    map::object_list = {signal, launcher};
    TDynamicObject vehicle;
    vehicle.Position = {-40.0, 0.0, 70.0};
    TDriverCab cab;
    cab.occupied_vehicle = &vehicle;
    simulation::player_cab = &cab;
    auto &camera = global_settings().camera;
    camera.position = {80.0, 30.0, 20.0};
    camera.look_direction = {0.6, -0.3, -0.8}; // neither along an axis nor north
    make_panel();
    struct row {
        char const *mode; // the radio button
        int expected;
    };
    for (auto const r : {row{"Pan", ui::map_view::pan}, row{"Follow camera", ui::map_view::follow_camera},
                         row{"Follow vehicle", ui::map_view::follow_vehicle}}) {
        auto const button = probe->find(r.mode, "Map###Map", body());
        ASSERT_TRUE(button) << r.mode;
        probe->click(*button, body());
        ASSERT_EQ(panel->view().mode, r.expected) << r.mode;
        struct icon {
            rgb colour;
            bool semaphore;
        };
        for (auto const i : {icon{icon_magenta, true}, icon{icon_white, false}}) {
            frame();
            auto const middle = middle_of(i.colour);
            ASSERT_TRUE(middle) << r.mode << " " << i.semaphore;
            auto const point = shown_at(*middle);
            ASSERT_TRUE(point);
            right_click(*point);
            ASSERT_EQ(panel->popups.size(), 1u) << r.mode << " " << i.semaphore;
            auto *const opened = panel->popups.front().get();
            EXPECT_EQ(dynamic_cast<ui::semaphore_window *>(opened) != nullptr, i.semaphore) << r.mode;
            EXPECT_EQ(dynamic_cast<ui::launcher_window *>(opened) != nullptr, !i.semaphore) << r.mode;
            panel->popups.clear();
            frame();
        }
    }
}

TEST_F(map_panel_gl, the_picture_is_cut_to_its_texture_and_a_narrow_one_draws_nothing) {
    global_settings().ui_scale = 2.f;
    make_panel();
    panel->size = {1100, 1100};
    frame();
    EXPECT_EQ(panel->picture_rectangle().z, 1024.f);
    EXPECT_EQ(panel->picture_rectangle().w, 1024.f);

    global_settings().ui_scale = 1.f;
    load_world(straight("plain", "0 0 -300", "0 0 300"));
    make_panel();
    panel->size_min = {-1, -1};
    panel->size = {8, 300};
    ImGui::GetStyle().WindowPadding = ImVec2(20.f, 8.f); // wider than ImGui's smallest window
    frame();
    EXPECT_EQ(panel->picture_rectangle().z, 0.f);
    EXPECT_TRUE(panel->chunk_lists().sections.empty());
    auto const pixels = picture();
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t byte) { return byte == 0; }));
}

TEST_F(map_panel_gl, driven_trains_are_labelled_by_train_name_or_vehicle_name_inside_the_picture) {
    struct train {
        char const *vehicle;
        char const *train_name;
        glm::dvec3 position;
        char const *label; // null: not labelled
    };
    std::vector<train> const trains{{"ai1w2", "", {-100.0, 0.0, 200.0}, "AI1W2"},
                                    {"ai2", "none", {100.0, 0.0, -50.0}, "AI2"},
                                    {"ai3", "91234", {0.0, 0.0, 300.0}, "91234"},
                                    {"far", "4321", {1500.0, 0.0, 0.0}, nullptr}};
    for (auto const &entry : trains) {
        auto vehicle = std::make_unique<TDynamicObject>();
        vehicle->Name = entry.vehicle;
        vehicle->Position = entry.position;
        vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", entry.vehicle, 1);
        vehicle->Driver = std::make_unique<TAutoDriver>(false, nullptr, true);
        vehicle->Driver->Timetable().TrainName = entry.train_name;
        simulation::vehicles().insert(std::move(vehicle), entry.vehicle);
    }
    make_panel();
    frame();
    auto const labels = ui::train_labels(panel->view_matrix());
    ASSERT_EQ(labels.size(), 3u);
    for (std::size_t index = 0; index < labels.size(); ++index) {
        EXPECT_EQ(labels[index].text, trains[index].label);
    }
    auto const *window = gui_probe::probe::drawn_window("Map###Map");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(gui_probe::probe::has_colour(*window, ImVec4(0.7f, 1.f, 0.7f, 1.f)));
    auto const text = gui_probe::probe::drawn_text();
    EXPECT_NE(text.find("AI1W2"), std::string::npos);
    EXPECT_NE(text.find("91234"), std::string::npos);
    EXPECT_EQ(text.find("4321"), std::string::npos);
    simulation::vehicles().clear();
}

// Without the modern renderer, opening the map closes it again.
class map_panel_without_gl : public ::testing::Test {};

TEST_F(map_panel_without_gl, the_null_and_legacy_renderers_get_one_line_and_a_panel_that_closes) {
    for (bool const legacy : {false, true}) {
        std::unique_ptr<gfx_renderer> other;
        if (legacy) {
            other = std::make_unique<opengl_renderer>();
        } else {
            other = std::make_unique<null_renderer>();
        }
        auto previous = std::exchange(global_renderer(), std::move(other));
        test_support::log_capture log;
        gui_probe::probe probe;
        ui::map_panel panel("Map", false);
        EXPECT_FALSE(panel.initialised());
        for (int open = 0; open < 2; ++open) {
            panel.is_open = true;
            probe.frame([&] { panel.draw(); });
            EXPECT_FALSE(panel.is_open);
        }
        EXPECT_EQ(log.count("map not supported on old renderer"), 1u) << legacy;
        EXPECT_EQ(log.lines().size(), 1u) << legacy;
        global_renderer() = std::move(previous);
    }
}

TEST(obstacle_point, only_a_track_point_of_an_existing_section_less_than_60_m_away) {
    scene::world_region region;
    simulation::region = &region;
    scenery_snippet::reader reader;
    reader.load_text(straight("t2", "0 5 0", "0 5 200"));
    struct row {
        double x;
        bool found;
    };
    double const nan = std::numeric_limits<double>::quiet_NaN();
    for (auto const r : {row{59.0, true}, row{61.0, false}, row{nan, false}}) {
        glm::dvec3 const clicked{r.x, 0.0, 100.0};
        auto const point = ui::obstacle_point(clicked);
        ASSERT_EQ(point.has_value(), r.found) << r.x;
        if (r.found) {
            auto const on_track = glm::dvec3(simulation::track_registry.find("t2")->NearestPoint(clicked));
            EXPECT_EQ(*point, on_track);
            EXPECT_GT(point->y, 5.0); // the rail's height, not the click's
        }
    }
    glm::dvec3 const far_away{40000.0, 0.0, 40000.0};
    EXPECT_FALSE(ui::obstacle_point(far_away).has_value());
    EXPECT_EQ(region.find_section(scene::world_region::section_index(far_away)), nullptr);
    simulation::track_registry.clear();
    simulation::region = nullptr;
}

} // namespace
