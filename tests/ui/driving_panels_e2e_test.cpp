// End to end: the driving panels in the real window, over a timetabled train and over the demo as a
// new user starts it: which windows are drawn, what they hold, where they open and what they show.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_internal.h>

#include "application/driver_mode.h"
#include "application/driver_ui.h"
#include "application/ui_layer.h"
#include "cab/driver_cab.h"
#include "core/command_catalog.h"
#include "core/settings.h"
#include "core/timer.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "driver/driver_hints.h"
#include "simulation/scenario_clock.h"
#include "simulation/vehicle_registry.h"
#include "tests/support/driving_e2e_support.h"
#include "vehicle/dynamic_object.h"

namespace {

namespace fs = std::filesystem;

constexpr char const *driving_aid_window = "Driving Aid###Driving Aid";
constexpr char const *scenario_window = "Scenario###Scenario";
constexpr char const *debug_window = "Debug Data###Debug Data";
constexpr char const *transcripts_window = "Transcripts###Transcripts";

// The four colours a timetable's first row can take.
constexpr glm::vec4 late_colour{0.6431f, 0.3294f, 0.3294f, 1.f};
constexpr glm::vec4 ready_colour{0.3294f, 0.6431f, 0.5176f, 1.f};
constexpr glm::vec4 waiting_colour{0.6431f, 0.5176f, 0.3294f, 1.f};

template <typename... arguments> std::string printed(char const *format_text, arguments... values)
{
    char text[256];
    std::snprintf(text, sizeof text, format_text, values...);
    return text;
}

struct pixel {
    int r = 0;
    int g = 0;
    int b = 0;
};

// A glyph's quad in a window's draw list, in window coordinates (top left at the origin).
struct glyph_quad {
    ImVec2 min;
    ImVec2 max;
};

class driving_panels_e2e : public test_support::driving_e2e_fixture {
protected:
    std::string profile_lines() const override
    {
        return test_support::default_profile_lines() + "\n" + test_support::light_render_lines;
    }
    void SetUp() override
    {
        driving_e2e_fixture::SetUp();
        // no device to open here: OpenAL Soft's null back-end, before the run's first AL call
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    void TearDown() override
    {
        timer_set_delta_override(-1.0);
        driving_e2e_fixture::TearDown();
    }
    void add_profile_lines(std::string const &lines) const
    {
        std::ofstream(scratch.path() / "zq41.ini", std::ios::app) << "\n" << lines << "\n";
    }

    static driver_ui &gui() { return dynamic_cast<driver_mode &>(*global_application().top_mode()).gui_layer(); }
    static GLFWwindow *window() { return global_application().windows().front(); }

    // A key as the window's callback gets it: pressed, then released.
    static void key(int code)
    {
        sim_application::on_glfw_key(window(), code, 0, GLFW_PRESS, 0);
        sim_application::on_glfw_key(window(), code, 0, GLFW_RELEASE, 0);
    }
    // A command for the player's cab: pressed, then released.
    static void cab_command(char const *name)
    {
        auto const command = find_command_id(name);
        ASSERT_GE(command, 0) << name;
        auto const cab = static_cast<std::uint16_t>(simulation::player_cab->NetworkId());
        glm::vec3 origin{0.f};
        global_command_bus().post(command, 0.0, 0.0, command_action::press, cab, origin);
        global_command_bus().post(command, 0.0, 0.0, command_action::release, cab, origin);
    }

    // One frame that runs at least one 0.02 s tick: the ticks follow the real time since the last
    // frame, so the frame waits a little longer than one tick first.
    bool tick_frame()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return run_until([] { return true; }, 1);
    }
    bool frames(int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            if (!run_until([] { return true; }, 1)) {
                return false;
            }
        }
        return true;
    }
    bool tick_frames(int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            if (!tick_frame()) {
                return false;
            }
        }
        return true;
    }

    // The window as the last frame left it, only when that frame drew it.
    static ImGuiWindow *drawn(std::string const &name)
    {
        auto *found = ImGui::FindWindowByName(name.c_str());
        return found != nullptr && found->Active ? found : nullptr;
    }
    static std::string timetable_window() { return gui().timetable.title + "###" + gui().timetable.name; }
    // The windows the last frame drew, back to front.
    static std::vector<ImGuiWindow *> drawn_windows()
    {
        std::vector<ImGuiWindow *> windows;
        for (auto *window : GImGui->Windows) {
            if (window->Active && !window->Hidden && (window->Flags & ImGuiWindowFlags_ChildWindow) == 0) {
                windows.push_back(window);
            }
        }
        return windows;
    }
    static std::string title_of(ImGuiWindow const &window)
    {
        std::string const name = window.Name;
        return name.substr(0, name.find("###"));
    }

    // The ASCII glyphs of every font in the atlas, by their texture corners.
    struct drawn_glyph {
        char character;
        ImVec2 min; // the quad, in display coordinates
        ImVec2 max;
    };
    static std::vector<drawn_glyph> glyphs_of(ImDrawList const &list)
    {
        std::map<std::pair<float, float>, ImFontGlyph const *> by_corner;
        for (auto const *font : ImGui::GetIO().Fonts->Fonts) {
            for (auto const &glyph : font->Glyphs) {
                if (glyph.Visible && glyph.Codepoint < 128) {
                    by_corner[{glyph.U0, glyph.V0}] = &glyph;
                }
            }
        }
        std::vector<drawn_glyph> glyphs;
        auto const &vertices = list.VtxBuffer;
        for (int index = 0; index + 2 < vertices.Size; ++index) {
            auto const found = by_corner.find({vertices[index].uv.x, vertices[index].uv.y});
            if (found != by_corner.end() && vertices[index + 2].uv.x == found->second->U1 &&
                vertices[index + 2].uv.y == found->second->V1) {
                glyphs.push_back({static_cast<char>(found->second->Codepoint), vertices[index].pos, vertices[index + 2].pos});
            }
        }
        return glyphs;
    }
    // The visible ASCII glyphs the last frame drew, in drawing order (blanks draw nothing).
    static std::string drawn_text()
    {
        std::string text;
        auto const *data = ImGui::GetDrawData();
        for (int list = 0; list < data->CmdListsCount; ++list) {
            for (auto const &glyph : glyphs_of(*data->CmdLists[list])) {
                text += glyph.character;
            }
        }
        return text;
    }
    // The middle of the first glyph of that text (blanks left out) in the window's last drawing.
    static std::optional<ImVec2> text_place(ImGuiWindow const &window, std::string label)
    {
        std::erase(label, ' ');
        auto const glyphs = glyphs_of(*window.DrawList);
        std::string text;
        for (auto const &glyph : glyphs) {
            text += glyph.character;
        }
        auto const at = text.find(label);
        if (at == std::string::npos) {
            return std::nullopt;
        }
        auto const &first = glyphs[at];
        return ImVec2((first.min.x + first.max.x) / 2.f, (first.min.y + first.max.y) / 2.f);
    }

    // A click on the header's label through the window's callbacks, until the header is open: the
    // pointer is the display's, which another test's window may move between two frames.
    void open_header(std::string const &window_name, std::string const &label)
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            auto const *found = drawn(window_name);
            ASSERT_NE(found, nullptr) << window_name;
            if (found->StateStorage.GetInt(ImHashStr(label.c_str(), 0, found->ID), 0) != 0) {
                return;
            }
            auto const place = text_place(*found, label);
            ASSERT_TRUE(place) << label << " in " << window_name;
            glfwSetCursorPos(window(), place->x, place->y);
            // the pointer counts while it is over the window, focused or not
            ImGui_ImplGlfw_CursorEnterCallback(window(), GLFW_TRUE);
            sim_application::on_glfw_mouse_button(window(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
            ASSERT_TRUE(run_until([] { return true; }, 1));
            sim_application::on_glfw_mouse_button(window(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
            ASSERT_TRUE(frames(2));
        }
        FAIL() << label << " stays closed";
    }

    // The quads of that glyph of that font in the window's draw list, in drawing order.
    static std::vector<glyph_quad> glyph_quads(ImGuiWindow const &window, ImFont const &font, ImWchar codepoint)
    {
        std::vector<glyph_quad> quads;
        auto const *glyph = font.FindGlyphNoFallback(codepoint);
        if (glyph == nullptr) {
            return quads;
        }
        auto const &vertices = window.DrawList->VtxBuffer;
        for (int index = 0; index + 2 < vertices.Size; ++index) {
            auto const &a = vertices[index];
            auto const &c = vertices[index + 2];
            if (a.uv.x == glyph->U0 && a.uv.y == glyph->V0 && c.uv.x == glyph->U1 && c.uv.y == glyph->V1) {
                quads.push_back({a.pos, c.pos});
            }
        }
        return quads;
    }

    // The framebuffer as the last frame presented it; rows from the top.
    struct picture {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgba;
        pixel at(int x, int y) const
        {
            auto const *p = &rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
            return {p[0], p[1], p[2]};
        }
    };
    static picture read_picture()
    {
        picture shot;
        shot.width = global_settings().framebuffer_width;
        shot.height = global_settings().framebuffer_height;
        shot.rgba.resize(static_cast<std::size_t>(shot.width) * shot.height * 4);
        glReadPixels(0, 0, shot.width, shot.height, GL_RGBA, GL_UNSIGNED_BYTE, shot.rgba.data());
        return shot;
    }
    // The palette's window background over anything: its colour at its alpha, plus up to the rest
    // of a full channel from what lies below.
    static bool window_background(pixel p)
    {
        auto const &bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
        auto const in_range = [&bg](int channel, float colour) {
            double const low = std::floor(255.0 * colour * bg.w) - 1.0;
            double const high = std::ceil(255.0 * colour * bg.w + 255.0 * (1.0 - bg.w)) + 1.0;
            return channel >= low && channel <= high;
        };
        return in_range(p.r, bg.x) && in_range(p.g, bg.y) && in_range(p.b, bg.z);
    }

    static bool lines_in(std::vector<text_line> const &lines, glm::vec4 colour)
    {
        return !lines.empty() && std::all_of(lines.begin(), lines.end(), [&](auto const &line) { return line.color == colour; });
    }
    static std::string clock_text()
    {
        return printed("%d:%02d:%02d", scenario_clock::hour, scenario_clock::minute, scenario_clock::second);
    }
    static std::string timetable_title()
    {
        return "Timetable" + std::string(28, ' ') + "    Time: " + clock_text();
    }
};

// The hint rows as the driver's list gives them: its order, its texts, each in its test's colour.
std::vector<text_line> expected_hint_rows(TAutoDriver const &driver)
{
    std::vector<text_line> rows;
    auto const colour = global_settings().uitextcolor;
    for (auto const &hint : driver.hints) {
        if (hint.id < 0 || hint.id >= driver_hint_count || *driver_hint_text(hint.id) == '\0') {
            continue;
        }
        rows.push_back({printed(driver_hint_text(hint.id), static_cast<double>(hint.value)),
                        hint.test && hint.test(hint.value) ? ready_colour : colour});
    }
    return rows;
}

class timetabled_train_panels : public driving_panels_e2e {
protected:
    void SetUp() override
    {
        driving_panels_e2e::SetUp();
        fs::path const data = fs::path(ZQ_SOURCE_DIR) / "tests" / "driver" / "data";
        for (auto const *name : {"tt_run.scn", "tt_demo.txt"}) {
            fs::copy_file(data / name, scratch.path() / "scenery" / name);
        }
        for (auto const *name : {"tt_car.fiz", "tt_car.mmd"}) {
            fs::copy_file(data / name, scratch.path() / "dynamic" / "demo" / name);
        }
        add_profile_lines("gui.defaultwindows yes");
        timer_set_delta_override(0.2);
    }
};

TEST_F(timetabled_train_panels, the_driving_aid_timetable_scenario_and_debug_windows_show_the_train)
{
    ASSERT_NO_FATAL_FAILURE(start({"-s", "tt_run.scn", "-v", "tt_loco"}));
    auto *loco = simulation::vehicles().find("tt_loco");
    ASSERT_NE(loco, nullptr);
    ASSERT_NE(loco->Driver, nullptr);
    auto const &driver = *loco->Driver;
    ASSERT_TRUE(run_until([&] { return simulation::player_cab != nullptr && !driver.AIControlled; }, 60)) << log();

    for (int const code : {GLFW_KEY_F1, GLFW_KEY_F2, GLFW_KEY_F2, GLFW_KEY_F12}) {
        key(code);
    }
    ASSERT_TRUE(tick_frame());
    auto &ui = gui();
    auto const text_colour = global_settings().uitextcolor;

    // the windows
    for (auto const &name : {std::string(driving_aid_window), std::string(scenario_window), timetable_window(),
                             std::string(debug_window)}) {
        EXPECT_NE(drawn(name), nullptr) << name;
    }
    EXPECT_EQ(drawn(transcripts_window), nullptr);

    // the driving aid, expanded
    ASSERT_EQ(ui.driving_aid.text_lines.size(), 3u);
    EXPECT_TRUE(lines_in({ui.driving_aid.text_lines.begin(), ui.driving_aid.text_lines.end()}, text_colour));
    auto const &throttle = ui.driving_aid.text_lines[0].text;
    EXPECT_TRUE(throttle.starts_with("Throttle: ")) << throttle;
    EXPECT_NE(throttle.find(" Speed: 0 km/h (limit "), std::string::npos) << throttle;
    auto const &brakes = ui.driving_aid.text_lines[1].text;
    EXPECT_TRUE(brakes.starts_with("Brakes: ")) << brakes;
    EXPECT_NE(brakes.find(" Pressure: "), std::string::npos) << brakes;

    // the timetable, expanded
    EXPECT_EQ(ui.timetable.title, timetable_title());
    ASSERT_GE(ui.timetable.text_lines.size(), 2u);
    EXPECT_EQ(ui.timetable.text_lines[0].text, "sta - stb (91234)");
    EXPECT_TRUE(ui.timetable.text_lines[1].text.starts_with("Consist weight: ")) << ui.timetable.text_lines[1].text;
    auto const &table = ui.timetable.table_lines;
    auto const &timetable = driver.Timetable();
    int const rows = timetable.stop_count - std::max(timetable.current_row, 1) + 1;
    ASSERT_GT(rows, 0);
    ASSERT_EQ(table.size(), static_cast<std::size_t>(2 + 2 * rows + (rows - 1)));
    EXPECT_EQ(table.front().text, "┌─────┬────────────────────────────────────┬─────────┬─────┐");
    EXPECT_EQ(table.back().text, "└─────┴────────────────────────────────────┴─────────┴─────┘");
    for (int row = 0; row < rows; ++row) {
        SCOPED_TRACE(row);
        auto const first = static_cast<std::size_t>(1 + 3 * row);
        EXPECT_TRUE(table[first].text.starts_with("│ ")) << table[first].text;
        EXPECT_TRUE(table[first + 1].text.starts_with("│     │ ")) << table[first + 1].text;
        if (row + 1 < rows) {
            auto const &separator = table[first + 2].text;
            EXPECT_TRUE(separator.starts_with("├─────┼") || separator.starts_with("│     ├")) << separator;
            EXPECT_TRUE(separator.ends_with("─────────┼─────┤")) << separator;
        }
    }
    auto const first_colour = table[1].color;
    EXPECT_TRUE(first_colour == late_colour || first_colour == ready_colour || first_colour == waiting_colour ||
                first_colour == text_colour);
    EXPECT_EQ(table[2].color, first_colour);

    // the scenario panel
    ASSERT_EQ(ui.scenario.text_lines.size(), 1u);
    EXPECT_EQ(ui.scenario.text_lines[0].text, "Current task:\n " + driver.OrderDescription());
    auto const hints = scenario_hint_rows(driver);
    auto const expected_hints = expected_hint_rows(driver);
    ASSERT_EQ(hints.size(), expected_hints.size());
    for (std::size_t row = 0; row < hints.size(); ++row) {
        EXPECT_EQ(hints[row].text, expected_hints[row].text);
        EXPECT_EQ(hints[row].color, expected_hints[row].color) << hints[row].text;
    }

    // the debug panel
    ASSERT_FALSE(ui.debug.text_lines.empty());
    EXPECT_EQ(ui.debug.text_lines[0].text, "Version " + global_settings().version_text);
    ASSERT_FALSE(ui.debug.vehicle_lines.vehicle.empty());
    EXPECT_TRUE(ui.debug.vehicle_lines.vehicle[0].text.starts_with("Name: tt_loco")) << ui.debug.vehicle_lines.vehicle[0].text;
    ASSERT_FALSE(ui.debug.vehicle_lines.ai.empty());
    EXPECT_TRUE(ui.debug.vehicle_lines.ai[0].text.starts_with("Current order: [")) << ui.debug.vehicle_lines.ai[0].text;
    ASSERT_FALSE(ui.debug.camera_lines.empty());
    auto const &camera = global_settings().camera.position;
    EXPECT_TRUE(ui.debug.camera_lines[0].text.starts_with("Position: [" + to_string_fixed(camera.x, 2) + ", " +
                                                          to_string_fixed(camera.y, 2) + ", " +
                                                          to_string_fixed(camera.z, 2) + "]"))
        << ui.debug.camera_lines[0].text;

    // the reverser forward and one notch: the driving aid follows at the next tick
    ASSERT_NO_FATAL_FAILURE(cab_command("reverserforward"));
    ASSERT_NO_FATAL_FAILURE(cab_command("mastercontrollerincrease"));
    ASSERT_TRUE(tick_frame());
    ASSERT_TRUE(tick_frame());
    ASSERT_FALSE(ui.driving_aid.text_lines.empty());
    EXPECT_TRUE(ui.driving_aid.text_lines[0].text.starts_with("Throttle:   1+0 D")) << ui.driving_aid.text_lines[0].text;

    EXPECT_TRUE(errors().empty()) << test_support::read_file(scratch.path() / "errors.txt");
}

class demo_new_user_panels : public driving_panels_e2e {
protected:
    void SetUp() override
    {
        driving_panels_e2e::SetUp();
        timer_set_delta_override(0.05);
    }
};

TEST_F(demo_new_user_panels, the_windows_open_filled_and_the_frame_rate_reads_whole)
{
    ASSERT_NO_FATAL_FAILURE(start({"-s", "demo.scn", "-v", "demo_loco"}));
    ASSERT_TRUE(tick_frame());
    auto &ui = gui();

    // the windows "gui.defaultwindows" opens, with their lines
    ASSERT_NE(drawn(driving_aid_window), nullptr);
    ASSERT_NE(drawn(scenario_window), nullptr);
    ASSERT_GE(ui.driving_aid.text_lines.size(), 2u);
    EXPECT_TRUE(ui.driving_aid.text_lines[0].text.starts_with("Throttle: ")) << ui.driving_aid.text_lines[0].text;
    EXPECT_TRUE(ui.driving_aid.text_lines[1].text.starts_with("Brakes: ")) << ui.driving_aid.text_lines[1].text;
    ASSERT_FALSE(ui.scenario.text_lines.empty());
    EXPECT_TRUE(ui.scenario.text_lines[0].text.starts_with("Current task:\n ")) << ui.scenario.text_lines[0].text;
    EXPECT_EQ(drawn(transcripts_window), nullptr);

    // F2: the timetable, titled from its first drawn frame; no '%' drawn anywhere
    key(GLFW_KEY_F2);
    std::optional<std::string> first_title;
    for (int frame = 0; frame < 5 && !first_title; ++frame) {
        ASSERT_TRUE(run_until([] { return true; }, 1));
        if (auto const *timetable = drawn(timetable_window())) {
            first_title = title_of(*timetable);
            EXPECT_EQ(*first_title, timetable_title());
        }
    }
    ASSERT_TRUE(first_title) << "the timetable is drawn";
    for (auto const *window : drawn_windows()) {
        EXPECT_EQ(title_of(*window).find('%'), std::string::npos) << window->Name;
    }
    auto const text = drawn_text();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
    for (auto const *panel : std::initializer_list<ui_panel const *>{&ui.driving_aid, &ui.scenario, &ui.timetable}) {
        for (auto const &line : panel->text_lines) {
            EXPECT_EQ(line.text.find('%'), std::string::npos) << panel->name << ": " << line.text;
        }
    }

    // F12, two seconds, then "Gfx Renderer" opened by a click on its header
    key(GLFW_KEY_F12);
    run_for(2.0);
    auto const *debug = drawn(debug_window);
    ASSERT_NE(debug, nullptr);
    ASSERT_NO_FATAL_FAILURE(open_header(debug_window, "Gfx Renderer"));
    ASSERT_TRUE(tick_frame());
    ASSERT_FALSE(ui.debug.renderer_lines.empty());
    auto const &renderer_line = ui.debug.renderer_lines[0].text;
    auto const fps = renderer_line.find(", FPS: ");
    ASSERT_NE(fps, std::string::npos) << renderer_line;
    auto const digits = renderer_line.substr(fps + 7, renderer_line.find_first_not_of("0123456789", fps + 7) - (fps + 7));
    ASSERT_FALSE(digits.empty()) << renderer_line;
    EXPECT_GE(std::stoi(digits), 1) << renderer_line;
    EXPECT_EQ(renderer_line.find(" (slowmotion"), std::string::npos) << renderer_line;

    EXPECT_TRUE(errors().empty()) << test_support::read_file(scratch.path() / "errors.txt");
}

} // namespace
