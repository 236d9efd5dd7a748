// End to end: the editor over a small scene in the real window and renderer, driven through the window's
// own callbacks as X11 sends them: enter, pick, raise, turn, drag over the ground, export, delete, leave.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <glad/gl.h> // before GLFW, which would include the system GL header
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>

#include "application/application.h"
#include "core/settings.h"
#include "editor/editor_mode.h"
#include "editor/editor_ui.h"
#include "gfx/gfx_renderer.h"
#include "simulation/registries.h"
#include "tests/application/colour_pass_support.h"
#include "tests/support/driving_e2e_support.h"
#include "vehicle/anim_model.h"

namespace {

namespace fs = std::filesystem;

// The fixture's files over the content copy: the scene, the crate's model and a node bank.
void copy_editor_fixtures(fs::path const &run_folder)
{
    fs::path const fixtures = fs::path(ZQ_TEST_DIR) / "fixtures";
    fs::copy(fixtures / "editor.scn", run_folder / "scenery" / "editor.scn", fs::copy_options::overwrite_existing);
    fs::create_directories(run_folder / "models" / "editor");
    fs::copy(fixtures / "models" / "editor" / "crate.t3d", run_folder / "models" / "editor" / "crate.t3d",
             fs::copy_options::overwrite_existing);
    fs::copy(fixtures / "nodebank.txt", run_folder / "nodebank.txt", fs::copy_options::overwrite_existing);
}

// The numbers of the export's line for that model: position, then the three angles.
struct exported_model {
    bool found = false;
    glm::dvec3 location{0.0};
    glm::dvec3 angles{0.0};
};

exported_model exported(std::string const &text, std::string const &name)
{
    exported_model result;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;) {
            tokens.push_back(word);
        }
        if (tokens.size() < 9 || tokens[0] != "node" || tokens[3] != name || tokens[4] != "model") {
            continue;
        }
        result.found = true;
        result.location = {std::stod(tokens[5]), std::stod(tokens[6]), std::stod(tokens[7])};
        for (std::size_t at = 0; at + 3 < tokens.size(); ++at) {
            if (tokens[at] == "angles") {
                result.angles = {std::stod(tokens[at + 1]), std::stod(tokens[at + 2]), std::stod(tokens[at + 3])};
            }
        }
    }
    return result;
}

class editor_e2e : public test_support::driving_e2e_fixture {
protected:
    std::string profile_lines() const override
    {
        return test_support::default_profile_lines() + "\n" + test_support::light_render_lines;
    }
    void SetUp() override
    {
        driving_e2e_fixture::SetUp();
        copy_editor_fixtures(scratch.path());
    }

    static GLFWwindow *window() { return global_application().windows().front(); }
    static editor_mode &editor() { return dynamic_cast<editor_mode &>(*global_application().top_mode()); }
    static int cursor_mode() { return glfwGetInputMode(window(), GLFW_CURSOR); }

    // A key event as GLFW on X11 reports it: the modifier bits before the event.
    static void key(int code, int action, int mods = 0) { sim_application::on_glfw_key(window(), code, 0, action, mods); }
    static void tap(int code, int mods = 0)
    {
        key(code, GLFW_PRESS, mods);
        key(code, GLFW_RELEASE, mods);
    }
    // Ctrl and Shift held around a key: each modifier's own press comes without its bit, its release with it.
    static void ctrl_shift_tap(int code)
    {
        key(GLFW_KEY_LEFT_CONTROL, GLFW_PRESS, 0);
        key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS, GLFW_MOD_CONTROL);
        tap(code, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT);
        key(GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT);
        key(GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE, GLFW_MOD_CONTROL);
    }

    // The pointer at a window point: the display's pointer (which the GUI reads) and the window's callback
    // agree, so the GUI sees what the editor sees. While the cursor is disabled GLFW keeps the point itself.
    void point_at(glm::dvec2 point)
    {
        point = glm::round(point); // the display's pointer stands on whole pixels
        glfwSetCursorPos(window(), point.x, point.y);
        double x = 0.0;
        double y = 0.0;
        glfwGetCursorPos(window(), &x, &y);
        ASSERT_LT(std::abs(x - point.x) + std::abs(y - point.y), 1.0)
            << "the pointer went to (" << x << ", " << y << "), not (" << point.x << ", " << point.y << ")";
        sim_application::on_glfw_cursor_pos(window(), point.x, point.y);
        pointer = point;
    }
    // The pointer moved by this offset in steps of at most 10 px, a frame after each.
    void move_by(glm::dvec2 offset)
    {
        auto const steps = static_cast<int>(std::ceil(std::max(std::abs(offset.x), std::abs(offset.y)) / 10.0));
        auto const from = pointer;
        for (int step = 1; step <= steps; ++step) {
            ASSERT_NO_FATAL_FAILURE(point_at(from + offset * (static_cast<double>(step) / steps)));
            ASSERT_TRUE(frames(1));
        }
    }
    static void left(int action) { sim_application::on_glfw_mouse_button(window(), GLFW_MOUSE_BUTTON_LEFT, action, 0); }

    // A left press where the pointer is, then frames until the pick has answered.
    void pick()
    {
        ASSERT_TRUE(frames(2)) << "the pointer rests first";
        ASSERT_FALSE(ImGui::GetIO().WantCaptureMouse) << "the GUI would take the press";
        left(GLFW_PRESS);
        ASSERT_TRUE(editor().pick_pending());
        ASSERT_TRUE(run_until([] { return !editor().pick_pending(); }, 30));
    }
    static glm::dvec2 window_point(glm::dvec3 const &world) { return glm::dvec2(colour_pass::window_point(world)); }
    // The panel's lines, one after another.
    static std::string properties_text()
    {
        std::string text;
        for (auto const &line : editor().gui_layer().properties.text_lines) {
            text += line.text + "\n";
        }
        return text;
    }
    std::string export_text() const { return test_support::read_file(scratch.path() / "scenery" / "editor_export.scm"); }

    glm::dvec2 pointer{0.0};
};

TEST_F(editor_e2e, picks_raises_turns_drags_exports_deletes_and_leaves)
{
    ASSERT_NO_FATAL_FAILURE(start({"-s", "editor.scn", "-v", "ghostview"}));
    auto &settings = global_settings();
    ASSERT_EQ(settings.camera.position, glm::dvec3(0.0, 1.0, 0.0));
    auto *crate = simulation::model_registry.find("crate");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(simulation::memcell_registry.find("cell1"), nullptr);
    // the GUI's pointer is the display's, which counts while it is over the window
    ImGui_ImplGlfw_CursorEnterCallback(window(), GLFW_TRUE);
    glm::dvec2 const centre{settings.width / 2.0, settings.height / 2.0};
    ASSERT_NO_FATAL_FAILURE(point_at(centre));
    ASSERT_TRUE(frames(2));

    // 1. into the editor: the free camera stays where it is, the cursor shows
    ASSERT_TRUE(free_fly);
    auto const entry_camera = settings.camera;
    tap(GLFW_KEY_F11);
    ASSERT_TRUE(mode_on_top(mode_index::editor));
    ASSERT_TRUE(frames(3));
    EXPECT_TRUE(free_fly);
    EXPECT_EQ(settings.camera.position, entry_camera.position);
    EXPECT_EQ(settings.camera.yaw, entry_camera.yaw);
    EXPECT_EQ(cursor_mode(), GLFW_CURSOR_NORMAL);
    EXPECT_EQ(editor().gui_layer().bank.entries.size(), 2u) << "the run's nodebank.txt: a header and the crate";
    // the GUI layer opens with the loading log over the middle of the view, as every layer does
    tap(GLFW_KEY_F9);
    ASSERT_FALSE(editor().gui_layer().log_panel.is_open);

    // 2. the crate picked at the window's centre
    ASSERT_NO_FATAL_FAILURE(pick());
    ASSERT_EQ(editor().picked_node(), crate);
    ASSERT_TRUE(run_until([] { return properties_text().rfind("name:", 0) == 0; }, 30)) << "the panel follows in a tick";
    EXPECT_EQ(properties_text().rfind("name: crate\nlocation: [0.00, 0.00, 10.00] (distance: 10.0 m)", 0), 0u)
        << properties_text();
    EXPECT_EQ(cursor_mode(), GLFW_CURSOR_DISABLED);

    // 3. Shift: up by 1 m; Alt: a turn of 10 degrees; then onto the ground below, height kept
    key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS, 0);
    ASSERT_NO_FATAL_FAILURE(move_by({0.0, -100.0}));
    key(GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE, GLFW_MOD_SHIFT);
    EXPECT_NEAR(crate->location.y, 1.0, 1e-9);
    EXPECT_EQ(crate->location.x, 0.0);
    EXPECT_EQ(crate->location.z, 10.0);
    key(GLFW_KEY_LEFT_ALT, GLFW_PRESS, 0);
    ASSERT_NO_FATAL_FAILURE(move_by({40.0, 0.0}));
    key(GLFW_KEY_LEFT_ALT, GLFW_RELEASE, GLFW_MOD_ALT);
    ASSERT_TRUE(frames(2));
    EXPECT_NE(properties_text().find("angle_y: 10.00 deg"), std::string::npos) << properties_text();
    EXPECT_NEAR(crate->location.y, 1.0, 1e-9) << "a turn moves nothing";

    glm::dvec3 const ground{-1.5, 0.0, 5.0};
    auto const target = window_point(ground);
    ASSERT_NO_FATAL_FAILURE(move_by(target - pointer));
    // the depth under the pointer comes back a frame or two later: the pointer rests there, and each
    // of its events moves the crate to the latest answer
    for (int rest = 0; rest < 8; ++rest) {
        ASSERT_NO_FATAL_FAILURE(point_at(target));
        ASSERT_TRUE(frames(1));
    }
    EXPECT_LT(crate->location.x, -0.5);
    EXPECT_GT(crate->location.z, 2.0);
    EXPECT_LT(crate->location.z, 10.0);
    EXPECT_NEAR(crate->location.y, 1.0, 1e-9);
    EXPECT_NEAR(crate->location.x, ground.x, 0.1);
    EXPECT_NEAR(crate->location.z, ground.z, 0.2);
    left(GLFW_RELEASE);
    EXPECT_EQ(cursor_mode(), GLFW_CURSOR_NORMAL);
    auto const placed = crate->location;

    // 4. the export, the editor still on top
    ctrl_shift_tap(GLFW_KEY_F11);
    EXPECT_TRUE(mode_on_top(mode_index::editor));
    auto const first = exported(export_text(), "crate");
    ASSERT_TRUE(first.found) << export_text();
    EXPECT_EQ(first.location, placed);
    EXPECT_EQ(first.angles, glm::dvec3(0.0, 10.0, 0.0));

    // 5. the debug tooltip on, the crate picked again and deleted: nothing reads it afterwards
    ctrl_shift_tap(GLFW_KEY_F12);
    ASSERT_TRUE(debug_mode);
    ASSERT_NO_FATAL_FAILURE(point_at(window_point(placed + glm::dvec3(0.0, 1.0, 0.0))));
    ASSERT_NO_FATAL_FAILURE(pick());
    ASSERT_EQ(editor().picked_node(), crate);
    left(GLFW_RELEASE);
    ASSERT_TRUE(frames(2));
    EXPECT_EQ(editor().gui_layer().tooltip_text, "crate");
    tap(GLFW_KEY_DELETE);
    EXPECT_EQ(simulation::model_registry.find("crate"), nullptr);
    EXPECT_EQ(editor().picked_node(), nullptr);
    EXPECT_EQ(cursor_mode(), GLFW_CURSOR_NORMAL);
    ASSERT_TRUE(frames(30));
    EXPECT_TRUE(settings.mouse_control_active && debug_mode) << "the tooltip stays on";
    EXPECT_EQ(editor().gui_layer().tooltip_text, "");
    fs::remove(scratch.path() / "scenery" / "editor_export.scm");
    ctrl_shift_tap(GLFW_KEY_F11);
    ASSERT_TRUE(fs::exists(scratch.path() / "scenery" / "editor_export.scm"));
    EXPECT_FALSE(exported(export_text(), "crate").found) << export_text();

    // 6. back to driving under the camera of the entry
    tap(GLFW_KEY_F11);
    EXPECT_TRUE(mode_on_top(mode_index::driver));
    EXPECT_EQ(settings.camera.position, entry_camera.position);
    EXPECT_EQ(settings.camera.yaw, entry_camera.yaw);
    EXPECT_EQ(settings.camera.pitch, entry_camera.pitch);
    EXPECT_EQ(settings.camera.owner, entry_camera.owner);
    EXPECT_FALSE(settings.editor_active);
    ASSERT_TRUE(frames(2));
    EXPECT_TRUE(errors().empty()) << errors().front();
}

} // namespace
