// The base GUI layer: its global keys, owned panels, menu bar, background pick, fonts and literal panel text.
#include <filesystem>
#include <set>
#include <ostream>
#include <string>

#include <GLFW/glfw3.h>

#include "application/application.h"
#include "core/settings.h"
#include "tests/application/gui_test_support.h"

namespace {

using test_support::headless_gui;

// Counts its own deletion so that a test can see who deleted it.
class counted_panel : public ui_panel {
public:
    // Passes false for the open flag, so a panel found open after adopt_panel() was opened by the
    // adoption.
    counted_panel(std::string name, int &deleted) : ui_panel(std::move(name), false), deleted_(deleted) {}
    ~counted_panel() override { ++deleted_; }

private:
    // Refers to a counter in the test body. The counter must be declared before the layer, because
    // panels still owned by the layer are deleted in the layer's destructor and write to it then.
    int &deleted_;
};

TEST(gui_layer_keys, only_presses_are_consumed) {
    ui_layer layer;
    // Opened by hand so that Y and N have something to act on; with the popup closed they would be
    // ignored whatever the action.
    layer.quit_popup_open = true;
    for (int const key : {GLFW_KEY_PRINT_SCREEN, GLFW_KEY_F9, GLFW_KEY_F10, GLFW_KEY_Y, GLFW_KEY_N}) {
        for (int const action : {GLFW_RELEASE, GLFW_REPEAT}) {
            // The base layer lets releases and repeats through even for its own keys, while
            // driver_ui reports them as handled for its panel keys, F10 among them.
            EXPECT_FALSE(layer.on_key(key, action)) << "key " << key << " action " << action;
        }
    }
    EXPECT_TRUE(layer.quit_popup_open);
    EXPECT_FALSE(global_application().take_screenshot_request());
}

TEST(gui_layer_keys, presses_act) {
    // Set before the layer is built, because the constructor reads it; the order matters in the
    // tests below as well.
    global_settings().loadinglog = true;
    ui_layer layer;
    ASSERT_TRUE(layer.log_panel.is_open);

    EXPECT_TRUE(layer.on_key(GLFW_KEY_PRINT_SCREEN, GLFW_PRESS));
    EXPECT_TRUE(global_application().take_screenshot_request());

    EXPECT_TRUE(layer.on_key(GLFW_KEY_F9, GLFW_PRESS));
    EXPECT_FALSE(layer.log_panel.is_open);

    // Y and N belong to the quit popup only while it is open.
    EXPECT_FALSE(layer.on_key(GLFW_KEY_Y, GLFW_PRESS));
    EXPECT_FALSE(layer.on_key(GLFW_KEY_N, GLFW_PRESS));
    EXPECT_TRUE(layer.on_key(GLFW_KEY_F10, GLFW_PRESS));
    EXPECT_TRUE(layer.quit_popup_open);
    EXPECT_TRUE(layer.on_key(GLFW_KEY_Y, GLFW_PRESS));
    // N is accepted right after Y, so pressing Y does not close the popup by itself. N does.
    EXPECT_TRUE(layer.on_key(GLFW_KEY_N, GLFW_PRESS));
    EXPECT_FALSE(layer.quit_popup_open);
    EXPECT_FALSE(layer.on_key(GLFW_KEY_A, GLFW_PRESS));
}

TEST(gui_layer_panels, log_panel_is_listed_only_for_a_loading_log) {
    global_settings().loadinglog = false;
    ui_layer quiet;
    EXPECT_TRUE(quiet.listed_panels.empty());
    EXPECT_TRUE(quiet.on_key(GLFW_KEY_F9, GLFW_PRESS)); // the flag still toggles
    // The panel ends up closed after one toggle, so it was open from the start although it is not
    // listed and would not be drawn.
    EXPECT_FALSE(quiet.log_panel.is_open);

    global_settings().loadinglog = true;
    ui_layer loading;
    ASSERT_EQ(loading.listed_panels.size(), 1u);
    // The list holds plain pointers, here to a member of the layer itself, and does not own what
    // it points to.
    EXPECT_EQ(loading.listed_panels.front(), &loading.log_panel);
    EXPECT_EQ(loading.log_panel.size, glm::ivec2(700, 400));
}

TEST(gui_layer_panels, adopting_a_taken_name_deletes_the_newcomer) {
    int first_deleted = 0;
    int second_deleted = 0;
    ui_layer layer;
    layer.adopt_panel(std::make_unique<counted_panel>("Vehicle", first_deleted));
    ASSERT_EQ(layer.owned_panels.size(), 1u);
    // The address is kept so that the end of the test can tell the first panel from a replacement
    // with the same name.
    auto *first = layer.owned_panels.front().get();
    EXPECT_TRUE(first->is_open);
    first->is_open = false; // the first one stays even when closed

    // Adoption compares names only, so a closed panel still blocks a newcomer. The newcomer is
    // deleted within the call, and its counter is already 1 on return.
    layer.adopt_panel(std::make_unique<counted_panel>("Vehicle", second_deleted));
    EXPECT_EQ(second_deleted, 1);
    EXPECT_EQ(first_deleted, 0);
    ASSERT_EQ(layer.owned_panels.size(), 1u);
    EXPECT_EQ(layer.owned_panels.front().get(), first);
}

TEST(gui_layer_panels, closed_owned_panel_goes_at_the_next_update) {
    int kept_deleted = 0;
    int closed_deleted = 0;
    ui_layer layer;
    layer.adopt_panel(std::make_unique<counted_panel>("A", closed_deleted));
    layer.adopt_panel(std::make_unique<counted_panel>("B", kept_deleted));
    // Closing only changes the flag. The panel is deleted by the next update(), so pointers to it
    // stay valid until then.
    layer.owned_panels.front()->is_open = false;
    EXPECT_EQ(layer.owned_panels.size(), 2u);
    EXPECT_EQ(closed_deleted, 0);

    layer.update();
    EXPECT_EQ(closed_deleted, 1);
    EXPECT_EQ(kept_deleted, 0);
    ASSERT_EQ(layer.owned_panels.size(), 1u);
    EXPECT_EQ(layer.owned_panels.front()->name, "B");

    // The list of panels to draw is emptied together with the owned ones, so no pointer to a
    // deleted panel remains in it.
    layer.drop_panels();
    EXPECT_EQ(kept_deleted, 1);
    EXPECT_TRUE(layer.listed_panels.empty());
}

TEST_F(headless_gui, menu_bar_is_hidden_while_progress_shows) {
    start_gui();
    auto &settings = global_settings();
    settings.mouse_control_active = true;
    settings.cursor_position = {300.f, 10.f}; // inside the menu zone at the top
    ui_layer layer;
    layer.draw(); // no frame started: nothing happens

    draw_frame(layer);
    EXPECT_NE(drawn_window("##MainMenuBar"), nullptr);

    // Progress arrives in percent and is stored as a fraction: 40 becomes 0.4. The cursor is still
    // in the menu zone, so the missing menu bar below is due to the progress alone.
    layer.show_progress(40.f, 0.f);
    EXPECT_FLOAT_EQ(layer.progress.x, 0.4f);
    draw_frame(layer);
    EXPECT_EQ(drawn_window("##MainMenuBar"), nullptr);
    EXPECT_NE(drawn_window("Loading"), nullptr);

    layer.show_progress(0.f, 0.f);
    // With progress back at zero, the only reason left for hiding the bar is the cursor, now at
    // height 60 and out of the zone.
    settings.cursor_position = {300.f, 60.f};
    draw_frame(layer);
    EXPECT_EQ(drawn_window("##MainMenuBar"), nullptr);
}

TEST_F(headless_gui, panel_text_is_drawn_literally) {
    start_gui();
    // Keeps the log panel off the list, so the test's own panel is the only one drawn.
    global_settings().loadinglog = false;
    ui_layer layer;
    ui_panel panel("Lines", true);
    // As a format string, %s would ask for an argument that is not there. Drawn literally, the
    // text has five visible characters and so 5 * 4 = 20 red vertices.
    panel.text_lines.push_back({"100%s", {1.f, 0.f, 0.f, 1.f}});
    layer.listed_panels.push_back(&panel);

    draw_frame(layer); // measures the new window, which fits its contents
    draw_frame(layer);
    auto *window = drawn_window("Lines###Lines");
    ASSERT_NE(window, nullptr);
    int red_vertices = 0;
    for (auto const &vertex : window->DrawList->VtxBuffer) {
        red_vertices += vertex.col == IM_COL32(255, 0, 0, 255) ? 1 : 0;
    }
    EXPECT_EQ(red_vertices, 5 * 4); // one quad per glyph
}

TEST_F(headless_gui, random_background_picks_among_the_logo_files) {
    EXPECT_EQ(pick_random_background(), ""); // no directory

    scratch_.write("textures/logo/a.png", "a");
    std::filesystem::create_directories(scratch_.path() / "textures/logo/sub");
    scratch_.write("textures/logo/sub/deep.png", "d"); // subdirectories are not searched
    // One draw could miss a wrongly included deep.png by chance, so the pick is repeated. The
    // result is a path relative to the textures directory.
    for (int draw = 0; draw < 20; ++draw) {
        ASSERT_EQ(pick_random_background(), "logo/a.png");
    }

    scratch_.write("textures/logo/b.png", "b");
    std::set<std::string> picked;
    // If both files are equally likely, the chance that 200 draws miss one of them is 1 in 2^199,
    // so the test does not fail by bad luck.
    for (int draw = 0; draw < 200; ++draw) {
        picked.insert(pick_random_background());
    }
    EXPECT_EQ(picked, (std::set<std::string>{"logo/a.png", "logo/b.png"}));
}

struct font_case {
    char const *name;
    char const *regular; // file made for the regular font, or null
    char const *mono;
    // Compared as a prefix because ImGui may add more after the file name, such as the pixel size.
    char const *expected_regular; // start of the font's name
    char const *expected_mono;
};

void PrintTo(font_case const &row, std::ostream *output) { *output << row.name; }

class gui_fonts : public headless_gui, public ::testing::WithParamInterface<font_case> {};

TEST_P(gui_fonts, missing_files_fall_back) {
    auto const &row = GetParam();
    // Puts a system font under a content path inside the scratch directory. A null name makes no
    // file, which is how a row asks for a missing font.
    auto const link = [this](char const *name, char const *target) {
        if (name != nullptr) {
            std::filesystem::create_directories((scratch_.path() / name).parent_path());
            std::filesystem::create_symlink(target, scratch_.path() / name);
        }
    };
    // These cases need the DejaVu fonts installed at these paths. A symlink can be created without
    // its target, so a missing font shows only when the GUI loads it.
    link(row.regular, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    link(row.mono, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");

    // The links have to be in place before this call, as the fonts are expected to be loaded when
    // it returns.
    start_gui();
    ASSERT_NE(ui_layer::gui_font, nullptr);
    ASSERT_NE(ui_layer::gui_font_mono, nullptr);
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0], ui_layer::gui_font); // the first font is the default
    EXPECT_TRUE(std::string(ui_layer::gui_font->GetDebugName()).starts_with(row.expected_regular))
        << ui_layer::gui_font->GetDebugName();
    EXPECT_TRUE(std::string(ui_layer::gui_font_mono->GetDebugName()).starts_with(row.expected_mono))
        << ui_layer::gui_font_mono->GetDebugName();

    ui_layer layer;
    draw_frame(layer); // the GUI runs whichever fonts it got
}

// The fallback works in both directions: if one file is missing, both fonts come from the other,
// and with neither file both are ImGui's built-in ProggyClean. In the last row the expected names
// keep the capitals of the files on disk.
INSTANTIATE_TEST_SUITE_P(
    cases, gui_fonts,
    ::testing::Values(font_case{"none", nullptr, nullptr, "ProggyClean", "ProggyClean"},
                      font_case{"regular", "fonts/dejavusans.ttf", nullptr, "dejavusans.ttf", "dejavusans.ttf"},
                      font_case{"mono", nullptr, "fonts/dejavusansmono.ttf", "dejavusansmono.ttf",
                                "dejavusansmono.ttf"},
                      // found case-insensitively, as content paths are
                      font_case{"both", "Fonts/DejaVuSans.ttf", "Fonts/DejaVuSansMono.ttf", "DejaVuSans.ttf",
                                "DejaVuSansMono.ttf"}),
    [](auto const &info) { return std::string(info.param.name); });

} // namespace
