// End to end: the driving panels in the real window, over a timetabled train and over the demo as a
// new user starts it: which windows are drawn, what they hold, where they open and what they show.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "core/translation.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "driver/driver_hints.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "simulation/scenario_clock.h"
#include "simulation/vehicle_registry.h"
#include "ui/subtitle_list.h"
#include "tests/support/driving_e2e_support.h"
#include "tests/ui/support/gui_probe.h"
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

// A glyph's quad in a window's draw list, in display coordinates.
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
        global_subtitles() = subtitle_list{}; // as a new process has it
        // the fonts a user's run links in (scripts/run): the table's box glyphs are in them
        fs::path const fonts = "/usr/share/fonts/truetype/dejavu";
        fs::create_directories(scratch.path() / "fonts");
        fs::create_symlink(fonts / "DejaVuSans.ttf", scratch.path() / "fonts" / "dejavusans.ttf");
        fs::create_symlink(fonts / "DejaVuSansMono.ttf", scratch.path() / "fonts" / "dejavusansmono.ttf");
    }
    void TearDown() override
    {
        timer_set_delta_override(-1.0);
        driving_e2e_fixture::TearDown();
        // the run's labels and lookups, which a later test's language would not replace
        global_translation_table() = translation_table{};
        global_subtitles() = subtitle_list{};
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

    // The visible ASCII glyphs the last frame drew, in drawing order (blanks draw nothing).
    static std::string drawn_text()
    {
        std::string text;
        auto const *data = ImGui::GetDrawData();
        for (int list = 0; list < data->CmdListsCount; ++list) {
            text += gui_probe::probe::drawn_text(*data->CmdLists[list]);
        }
        return text;
    }
    // The middle of the first glyph of that text (blanks left out) in the window's last drawing.
    static std::optional<ImVec2> text_place(ImGuiWindow const &window, std::string const &label)
    {
        return gui_probe::probe::text_place(*window.DrawList, label);
    }

    // A click through the window's callbacks at that point. The pointer is the display's: a case
    // that clicks holds the display alone (ZQ_SERIAL_TESTS_ui), so no other window moves it.
    void click(ImVec2 point)
    {
        glfwSetCursorPos(window(), point.x, point.y);
        // the pointer counts while it is over the window, focused or not
        ImGui_ImplGlfw_CursorEnterCallback(window(), GLFW_TRUE);
        // over the window first, as a hand moves: the menu bar that a pointer over the GUI calls
        // up takes the focus in the frame it appears, and a click in that frame focuses nothing
        ASSERT_TRUE(frames(2));
        sim_application::on_glfw_mouse_button(window(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        ASSERT_TRUE(frames(1));
        auto const &io = ImGui::GetIO();
        last_click = "at (" + std::to_string(point.x) + ", " + std::to_string(point.y) + ") the GUI had the pointer at (" +
                     std::to_string(io.MousePos.x) + ", " + std::to_string(io.MousePos.y) + "), over " +
                     (GImGui->HoveredWindow != nullptr ? GImGui->HoveredWindow->Name : "no window");
        sim_application::on_glfw_mouse_button(window(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
        ASSERT_TRUE(frames(2));
    }
    std::string last_click;

    // A click on the header's label opens it.
    void open_header(std::string const &window_name, std::string const &label)
    {
        auto const *found = drawn(window_name);
        ASSERT_NE(found, nullptr) << window_name;
        auto const place = text_place(*found, label);
        ASSERT_TRUE(place) << label << " in " << window_name;
        ASSERT_NO_FATAL_FAILURE(click(*place));
        found = drawn(window_name);
        ASSERT_NE(found, nullptr) << window_name;
        ASSERT_NE(found->StateStorage.GetInt(ImHashStr(label.c_str(), 0, found->ID), 0), 0)
            << label << " stays closed; the click: " << last_click;
    }
    // A click on the window's title bar brings it to the front, as a user does.
    void bring_to_front(std::string const &window_name)
    {
        auto const *found = drawn(window_name);
        ASSERT_NE(found, nullptr) << window_name;
        ASSERT_NO_FATAL_FAILURE(click(ImVec2(found->Pos.x + 20.f, found->Pos.y + found->TitleBarHeight() / 2.f)));
        auto const windows = drawn_windows();
        ASSERT_FALSE(windows.empty());
        ASSERT_EQ(windows.back(), drawn(window_name))
            << window_name << " stays behind " << windows.back()->Name << "; the click: " << last_click;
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

    // The column just inside the window's left border, beside the widgets, on every row no later
    // window covers: the background.
    static void expect_background_shows(picture const &shot, ImGuiWindow const &window)
    {
        auto const windows = drawn_windows();
        auto const self = std::find(windows.begin(), windows.end(), &window);
        ASSERT_NE(self, windows.end());
        int const x = static_cast<int>(window.Pos.x) + 2;
        int shown = 0;
        std::vector<int> other_rows;
        // the bottom rows left out: the corners may be rounded
        for (int y = static_cast<int>(window.InnerRect.Min.y) + 1; y < static_cast<int>(window.InnerRect.Max.y) - 8; ++y) {
            bool const covered = std::any_of(self + 1, windows.end(), [x, y](ImGuiWindow const *above) {
                return above->Rect().Contains(ImVec2(x + 0.5f, y + 0.5f));
            });
            if (covered || x < 0 || y < 0 || x >= shot.width || y >= shot.height) {
                continue;
            }
            ++shown;
            if (!window_background(shot.at(x, y))) {
                other_rows.push_back(y);
            }
        }
        EXPECT_GT(shown, 0) << window.Name << " is hidden";
        EXPECT_TRUE(other_rows.empty()) << window.Name << ": " << other_rows.size() << " of " << shown
                                        << " rows at x " << x << " are not the background, the first " << other_rows.front();
    }
    // The column of the left stroke of the table's top-left corner is drawn on every row down to
    // the bottom-left corner: the box lines join.
    static void expect_table_column_joins(picture const &shot, ImGuiWindow const &window)
    {
        ASSERT_NE(ui_layer::gui_font_mono, nullptr);
        auto const tops = glyph_quads(window, *ui_layer::gui_font_mono, 0x250C);
        auto const bottoms = glyph_quads(window, *ui_layer::gui_font_mono, 0x2514);
        ASSERT_EQ(tops.size(), 1u);
        ASSERT_EQ(bottoms.size(), 1u);
        auto const &top = tops.front();
        auto const &bottom = bottoms.front();
        // below the corner's middle only its downward stroke is drawn: the brightest pixel there
        int const probe_row = static_cast<int>(std::floor(top.max.y)) - 1;
        int column = static_cast<int>(std::floor(top.min.x));
        for (int x = column; x < static_cast<int>(std::ceil(top.max.x)); ++x) {
            auto const p = shot.at(x, probe_row);
            auto const best = shot.at(column, probe_row);
            if (p.r + p.g + p.b > best.r + best.g + best.b) {
                column = x;
            }
        }
        int const first_row = static_cast<int>(std::ceil((top.min.y + top.max.y) / 2.f)) + 1;
        int const last_row = static_cast<int>(std::floor((bottom.min.y + bottom.max.y) / 2.f)) - 1;
        ASSERT_LT(first_row, last_row);
        auto const windows = drawn_windows();
        auto const self = std::find(windows.begin(), windows.end(), &window);
        ASSERT_NE(self, windows.end());
        for (auto above = self + 1; above != windows.end(); ++above) {
            ASSERT_FALSE((*above)->Rect().Overlaps(ImRect(ImVec2(static_cast<float>(column), static_cast<float>(first_row)),
                                                          ImVec2(column + 1.f, static_cast<float>(last_row)))))
                << (*above)->Name << " covers the table";
        }
        int gaps = 0;
        std::optional<int> first_gap;
        for (int y = first_row; y <= last_row; ++y) {
            if (window_background(shot.at(column, y))) {
                ++gaps;
                first_gap = first_gap.value_or(y);
            }
        }
        EXPECT_EQ(gaps, 0) << "column " << column << ", rows " << first_row << ".." << last_row << ", first gap at "
                           << first_gap.value_or(-1);
    }

    // A panel window the last frame drew holds what it exists for.
    static void expect_no_empty_window()
    {
        auto &ui = gui();
        if (drawn(transcripts_window) != nullptr) {
            EXPECT_FALSE(ui.transcripts.text_lines.empty()) << "a transcripts window without a line";
        }
        if (auto const *timetable = drawn(timetable_window())) {
            EXPECT_FALSE(ui.timetable.text_lines.empty()) << "a timetable window without its lines";
            EXPECT_EQ(title_of(*timetable).find('%'), std::string::npos) << timetable->Name;
        }
        if (drawn(scenario_window) != nullptr) {
            EXPECT_FALSE(ui.scenario.text_lines.empty()) << "a scenario window without its task";
        }
    }
    // The window shows all it holds: nothing is left to scroll to.
    static void expect_contents_fit(std::string const &name)
    {
        auto const *window = drawn(name);
        ASSERT_NE(window, nullptr) << name;
        EXPECT_EQ(window->ScrollMax.x, 0.f) << name << " is too narrow for its lines";
        EXPECT_EQ(window->ScrollMax.y, 0.f) << name << " is too low for its lines";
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

    expect_contents_fit(driving_aid_window);

    // the pixels, once the windows that fit themselves to their contents have shown and the
    // timetable has been brought over the debug window: each window's background, and the
    // timetable's box joined from top to bottom
    ASSERT_TRUE(frames(2));
    ASSERT_NO_FATAL_FAILURE(bring_to_front(timetable_window()));
    auto const shot = read_picture();
    for (auto const &name : {std::string(driving_aid_window), std::string(scenario_window), timetable_window(),
                             std::string(debug_window)}) {
        SCOPED_TRACE(name);
        if (auto const *window = drawn(name)) {
            expect_background_shows(shot, *window);
        }
    }
    if (auto const *window = drawn(timetable_window())) {
        expect_table_column_joins(shot, *window);
    }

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
    ASSERT_NO_FATAL_FAILURE(launch({"-s", "demo.scn", "-v", "demo_loco"}));
    ASSERT_TRUE(run_until(
        [] {
            if (driving_on_top()) {
                expect_no_empty_window();
            }
            return driving_on_top() && simulation::is_ready;
        },
        600));
    ASSERT_TRUE(tick_frame());
    ASSERT_NO_FATAL_FAILURE(expect_no_empty_window());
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
    ASSERT_TRUE(frames(2));
    expect_contents_fit(driving_aid_window);
    expect_contents_fit(scenario_window);

    // F2: the timetable, titled from its first drawn frame; no '%' drawn anywhere
    key(GLFW_KEY_F2);
    std::optional<std::string> first_title;
    for (int frame = 0; frame < 5 && !first_title; ++frame) {
        ASSERT_TRUE(frames(1));
        ASSERT_NO_FATAL_FAILURE(expect_no_empty_window());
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

    // F12, two seconds of frames, then "Gfx Renderer" opened by a click on its header
    key(GLFW_KEY_F12);
    double const until = timer_real_total() + 2.0;
    while (timer_real_total() < until) {
        ASSERT_TRUE(frames(1));
        ASSERT_NO_FATAL_FAILURE(expect_no_empty_window());
    }
    ASSERT_NE(drawn(debug_window), nullptr);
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

    // each open window in a place of its own inside the main window
    std::vector<ImVec2> corners;
    for (auto const &name : {std::string(driving_aid_window), std::string(scenario_window), timetable_window(),
                             std::string(debug_window)}) {
        auto const *window = drawn(name);
        ASSERT_NE(window, nullptr) << name;
        EXPECT_GE(window->Pos.x, 0.f) << name;
        EXPECT_GE(window->Pos.y, 0.f) << name;
        EXPECT_LT(window->Pos.x, static_cast<float>(global_settings().framebuffer_width)) << name;
        EXPECT_LT(window->Pos.y, static_cast<float>(global_settings().framebuffer_height)) << name;
        for (auto const &corner : corners) {
            EXPECT_FALSE(corner.x == window->Pos.x && corner.y == window->Pos.y) << name << " opens on another window's corner";
        }
        corners.push_back(window->Pos);
    }

    EXPECT_TRUE(errors().empty()) << test_support::read_file(scratch.path() / "errors.txt");
}

class demo_world_with_sound : public driving_panels_e2e {
protected:
    void SetUp() override
    {
        driving_panels_e2e::SetUp();
        add_profile_lines("soundenabled yes");
        timer_set_delta_override(0.05);
    }
    static driver_mode &mode() { return dynamic_cast<driver_mode &>(*global_application().top_mode()); }
    // Puts the free camera there, at rest, and runs frames until the panels have read it.
    bool move_camera(glm::dvec3 const &place)
    {
        auto &camera = mode().main_camera();
        camera.position = place;
        camera.velocity = glm::dvec3(0.0);
        return tick_frames(2) && global_settings().camera.position == place;
    }
    static double nearest_vehicle_distance(glm::dvec3 const &place)
    {
        double nearest = 1e9;
        auto const &vehicles = simulation::vehicles();
        for (std::size_t index = 0; index < vehicles.size(); ++index) {
            if (vehicles.at(index) != nullptr) {
                nearest = std::min(nearest, glm::distance(vehicles.position(index), place));
            }
        }
        return nearest;
    }
};

// The queue's events that are not disabled, in the order of its walk, as many as the section shows.
std::vector<basic_event const *> shown_queued_events()
{
    std::vector<basic_event const *> events;
    for (auto const *event = simulation::event_registry.queue_head; event != nullptr && events.size() < 29;
         event = event->queue_next) {
        if (!event->ignored && !event->passive) {
            events.push_back(event);
        }
    }
    return events;
}

TEST_F(demo_world_with_sound, the_announcement_shows_for_its_time_and_the_debug_sections_read_the_world)
{
    ASSERT_NO_FATAL_FAILURE(start({"-s", "demo.scn", "-v", "ghostview"}));
    auto &ui = gui();
    auto &subtitles = global_subtitles();

    // the announcement: its line shown within three frames of its event
    bool launched = false;
    for (int frame = 0; frame < 400 && !launched; ++frame) {
        ASSERT_TRUE(frames(1));
        launched = log().find("EVENT LAUNCHED: announce_onstart") != std::string::npos;
        if (!launched) {
            ASSERT_EQ(drawn(transcripts_window), nullptr) << "no line due yet";
        }
    }
    ASSERT_TRUE(launched) << log();
    if (drawn(transcripts_window) == nullptr) {
        ASSERT_TRUE(run_until([] { return drawn(transcripts_window) != nullptr; }, 3));
    }
    ASSERT_EQ(subtitles.lines.size(), 1u);
    std::string const announcement = "The train to stb departs from platform 1";
    EXPECT_EQ(subtitles.lines.front().text, announcement);
    ASSERT_EQ(ui.transcripts.text_lines.size(), 1u);
    EXPECT_EQ(ui.transcripts.text_lines[0].text, announcement);
    EXPECT_EQ(ui.transcripts.text_lines[0].color, glm::vec4(1.f));

    // there while the clock runs its 6 s, gone at the first tick after; a frame close to the
    // instant itself is left out
    double const added = subtitles.lines.front().start;
    bool gone = false;
    for (int frame = 0; frame < 400 && !gone; ++frame) {
        ASSERT_TRUE(tick_frame());
        double const seconds = (subtitle_now() - added) * 240.0;
        if (seconds < 6.0 - 0.02) {
            ASSERT_EQ(subtitles.lines.size(), 1u) << seconds << " s after its adding";
            ASSERT_NE(drawn(transcripts_window), nullptr) << seconds;
        } else if (seconds > 6.0 + 0.02) {
            EXPECT_TRUE(subtitles.lines.empty()) << seconds;
            EXPECT_EQ(drawn(transcripts_window), nullptr) << seconds;
            gone = true;
        }
    }
    ASSERT_TRUE(gone);

    // the debug panel with the free camera far from every vehicle, and two of the demo's events
    // queued for later
    for (auto const &[name, delay] : {std::pair{"log_clock", 40.0}, std::pair{"noon_info", 30.0}}) {
        ASSERT_TRUE(simulation::event_registry.add_to_queue(simulation::event_registry.find_event(name), nullptr, delay))
            << name;
    }
    key(GLFW_KEY_F12);
    glm::dvec3 const far_away{1000.0, 20.0, 300.0};
    ASSERT_GE(nearest_vehicle_distance(far_away), 500.0);
    ASSERT_TRUE(move_camera(far_away));
    ASSERT_NE(drawn(debug_window), nullptr);
    auto const &debug = ui.debug;
    EXPECT_TRUE(debug.vehicle_lines.vehicle.empty());
    EXPECT_TRUE(debug.vehicle_lines.engine.empty());
    EXPECT_TRUE(debug.vehicle_lines.ai.empty());
    EXPECT_TRUE(debug.vehicle_lines.scan_table.empty());

    ASSERT_EQ(debug.scenario_lines.size(), 2u);
    auto const &timers = debug.scenario_lines[0].text;
    EXPECT_TRUE(timers.starts_with("vehicles: ")) << timers;
    EXPECT_NE(timers.find(" msec update total: "), std::string::npos) << timers;
    EXPECT_TRUE(timers.ends_with(" msec")) << timers;
    auto const &world = debug.scenario_lines[1].text;
    EXPECT_TRUE(world.starts_with("Light level: ")) << world;
    EXPECT_NE(world.find("\nWind: azimuth "), std::string::npos) << world;
    EXPECT_TRUE(world.ends_with("\nAir temperature: 18.0 deg C")) << world;

    ASSERT_GE(debug.power_grid_lines.size(), 2u);
    EXPECT_EQ(debug.power_grid_lines[0].text, "Name:               Output: Current: Timeout:");
    std::string feeder = "demo_feeder";
    feeder.resize(20, ' ');
    EXPECT_TRUE(debug.power_grid_lines[1].text.starts_with(feeder + " ")) << debug.power_grid_lines[1].text;

    auto const queued = shown_queued_events();
    ASSERT_GE(queued.size(), 2u);
    ASSERT_EQ(debug.event_queue_lines.size(), queued.size() + 1);
    EXPECT_EQ(debug.event_queue_lines[0].text, "Delay:   Event:");
    for (std::size_t index = 0; index < queued.size(); ++index) {
        EXPECT_EQ(debug.event_queue_lines[index + 1].text.substr(9, queued[index]->name.size()), queued[index]->name)
            << debug.event_queue_lines[index + 1].text;
    }

    // the camera beside the wagon: the vehicle sections inspect it
    auto const *wagon = simulation::vehicles().find("demo_wagon");
    ASSERT_NE(wagon, nullptr);
    ASSERT_TRUE(move_camera(wagon->Position + glm::dvec3(0.0, 4.0, 0.0)));
    ASSERT_FALSE(debug.vehicle_lines.vehicle.empty());
    EXPECT_TRUE(debug.vehicle_lines.vehicle[0].text.starts_with("Name: demo_wagon")) << debug.vehicle_lines.vehicle[0].text;

    EXPECT_TRUE(errors().empty()) << test_support::read_file(scratch.path() / "errors.txt");
}

} // namespace
