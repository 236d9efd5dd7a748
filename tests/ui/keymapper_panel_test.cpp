// The key mapper drawn headless by Dear ImGui: captions, real clicks on its buttons, key capture, Load and Save.
#include <fstream>
#include <sstream>
#include <string>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "core/command_catalog.h"
#include "core/settings.h"
#include "tests/core/test_support.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/keymapper_panel.h"

namespace {

// Operates the key mapper through simulated mouse clicks at computed positions and through direct
// calls to on_key_capture(). A click on a binding button sets awaited_command, the next captured
// key becomes that command's binding, and awaited_command returns to -1. Results are read from the
// panel's bindings, the drawn text and the saved file. The positions hold only while the window
// stays at the origin with its fixed width, which is why the frames and clicks made through
// headless_gui place it anew.
constexpr float window_width = 800.f;

// The key mapper in a fixed, tall window at the origin of the probe's display.
class headless_gui : public gui_probe::probe {
public:
    // The display must be tall enough to show the rows without scrolling, as a row's position is
    // computed from its index. With ImGui's default style a row takes 23 pixels, so 146 rows need
    // 3358 of the window's 3900.
    headless_gui() : probe(ImVec2(window_width, 4000.f)) {}

    void frame(ui::keymapper_panel &panel) { probe::frame(body(panel)); }
    void click(ui::keymapper_panel &panel, ImVec2 point) { probe::click(point, body(panel)); }
    // The centre of the binding button of the row-th binding (0 = lowest command id).
    static ImVec2 binding_button(int row) {
        auto const &style = ImGui::GetStyle();
        float const line = ImGui::GetFrameHeight() + style.ItemSpacing.y;
        float const top = ImGui::GetFrameHeight() + style.WindowPadding.y; // below the title bar
        // The extra row in (row + 1) skips the line of top buttons. With the default style, row 0
        // gives x = 800 - 8 - 75 = 717 and y = 27 + 23 + 9.5 = 59.5.
        return ImVec2(window_width - style.WindowPadding.x - 75.f, top + (row + 1) * line + ImGui::GetFrameHeight() / 2);
    }
    // Finds a top button from the label characters and the number of buttons to its left, at 7
    // pixels a character. For (4, 1) in the default style the left edge is 8 + 28 + 16 = 52, and
    // 10 more pixels land inside the button.
    static ImVec2 top_button(float text_chars_before, int index) {
        auto const &style = ImGui::GetStyle();
        float const x = style.WindowPadding.x + text_chars_before * 7.f + index * (2 * style.FramePadding.x + style.ItemSpacing.x);
        return ImVec2(x + 10.f, ImGui::GetFrameHeight() + style.WindowPadding.y + ImGui::GetFrameHeight() / 2);
    }

private:
    // The returned function holds a reference, so the panel must outlive its use.
    static gui_probe::frame_body body(ui::keymapper_panel &panel) {
        return [&panel] {
            ImGui::SetNextWindowPos(ImVec2(0.f, 0.f));
            ImGui::SetNextWindowSize(ImVec2(window_width, 3900.f));
            panel.draw();
        };
    }
};

std::string without_blanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

class keymapper : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings().shift_pressed = false;
        global_settings().ctrl_pressed = false;
        panel_.is_open = true;
        gui_.frame(panel_); // the window exists before the first click
    }
    void TearDown() override { SetUp(); }
    // Counts in the iteration order of the bindings, which has to match the order of the drawn
    // rows. A command without a binding gives -1, which is no valid row.
    int row_of(command_id command) const {
        int row = 0;
        for (auto const &[bound, key] : panel_.bindings.bindings) {
            if (bound == command) {
                return row;
            }
            ++row;
        }
        return -1;
    }
    void click_row(command_id command) { gui_.click(panel_, headless_gui::binding_button(row_of(command))); }

    // The order of these members matters: working_ takes its path from scratch_, and both exist
    // before panel_ is built. Destruction runs the other way round.
    test_support::scratch_directory scratch_;
    test_support::working_directory working_{scratch_.path()};
    headless_gui gui_;
    ui::keymapper_panel panel_;
};

TEST(keymapper_caption, modifier_words_and_upper_case) {
    EXPECT_EQ(ui::keymapper_panel::caption(binding_bits::shift | GLFW_KEY_F5), "SHIFT + F5");
    EXPECT_EQ(ui::keymapper_panel::caption(binding_bits::ctrl | binding_bits::shift | GLFW_KEY_KP_ADD),
              "CTRL + SHIFT + NUM_+");
    EXPECT_EQ(ui::keymapper_panel::caption(binding_bits::ctrl | GLFW_KEY_LEFT_SHIFT), "CTRL + ");
}

TEST_F(keymapper, a_frame_draws_every_row_name_and_caption) {
    ASSERT_EQ(panel_.bindings.bindings.size(), 146u);
    auto const text = gui_.drawn_text();
    EXPECT_NE(text.find("Keymapper"), std::string::npos);
    auto const *catalog = &command_catalog();
    for (auto const &[command, key] : panel_.bindings.bindings) {
        std::string const name((*catalog)[command].name);
        // a long caption is cut at the button's edge
        auto const caption = without_blanks(ui::keymapper_panel::caption(key).substr(0, 17));
        // Name and caption are drawn next to each other, so they are searched as one string. The
        // cut to 17 characters comes before the blanks go: "CTRL + SHIFT + NUM_+" becomes
        // "CTRL+SHIFT+NU".
        EXPECT_NE(text.find(name + caption), std::string::npos) << name << " " << caption;
    }
}

TEST_F(keymapper, clicks_start_move_and_end_the_wait) {
    command_id const first = find_command_id("aidriverenable");
    command_id const second = find_command_id("radiotoggle");
    auto const before = panel_.bindings.bindings;
    click_row(first);
    EXPECT_EQ(panel_.awaited_command, first);
    gui_.frame(panel_);
    EXPECT_NE(gui_.drawn_text().find("aidriverenable?"), std::string::npos);
    click_row(second);
    EXPECT_EQ(panel_.awaited_command, second);
    click_row(second);
    EXPECT_EQ(panel_.awaited_command, -1);
    EXPECT_EQ(panel_.bindings.bindings, before);
}

TEST_F(keymapper, modifier_then_key_becomes_the_binding) {
    command_id const command = find_command_id("radiotoggle");
    EXPECT_FALSE(panel_.on_key_capture(GLFW_KEY_F5)); // nothing waits
    click_row(command);
    // A modifier alone is not taken as the key, so the wait goes on; it counts through
    // shift_pressed when F5 arrives.
    EXPECT_FALSE(panel_.on_key_capture(GLFW_KEY_LEFT_SHIFT));
    EXPECT_EQ(panel_.awaited_command, command);
    global_settings().shift_pressed = true;
    EXPECT_TRUE(panel_.on_key_capture(GLFW_KEY_F5));
    EXPECT_EQ(panel_.awaited_command, -1);
    EXPECT_EQ(panel_.bindings.bindings.at(command), binding_bits::shift | GLFW_KEY_F5);
    gui_.frame(panel_);
    EXPECT_NE(gui_.drawn_text().find("radiotoggleSHIFT+F5"), std::string::npos);

    panel_.is_open = false;
    panel_.awaited_command = command;
    EXPECT_FALSE(panel_.on_key_capture(GLFW_KEY_F6));
}

TEST_F(keymapper, a_key_in_use_goes_to_the_higher_command_and_equal_captions_stay_apart) {
    command_id const low = find_command_id("aidriverenable");
    command_id const high = find_command_id("radiotoggle");
    for (command_id command : {low, high}) {
        click_row(command);
        ASSERT_EQ(panel_.awaited_command, command);
        ASSERT_TRUE(panel_.on_key_capture(GLFW_KEY_K)); // no default on K
    }
    EXPECT_EQ(panel_.bindings.binding_text(high), "k");
    EXPECT_EQ(panel_.bindings.binding_text(low), "");
    // ImGui derives a button's identity from its label unless told otherwise, so equal captions
    // could make two rows react as one.
    click_row(low); // both buttons read "K": only the clicked one waits
    EXPECT_EQ(panel_.awaited_command, low);
}

TEST_F(keymapper, save_writes_the_file_and_load_restores_defaults_and_file) {
    command_id const command = find_command_id("radiotoggle");
    int const original = panel_.bindings.bindings.at(command);
    click_row(command);
    ASSERT_TRUE(panel_.on_key_capture(GLFW_KEY_F7));
    gui_.click(panel_, headless_gui::top_button(4, 1)); // "Save"
    std::ifstream file(keyboard_input::bindings_file, std::ios::binary);
    std::stringstream saved;
    saved << file.rdbuf();
    // The binary read keeps the "\r\n" pairs, and the leading one ensures that the match starts a
    // line.
    EXPECT_NE(saved.str().find("\r\nradiotoggle f7\r\n"), std::string::npos);

    click_row(find_command_id("aidriverenable"));
    ASSERT_TRUE(panel_.on_key_capture(GLFW_KEY_F8)); // not saved
    gui_.click(panel_, headless_gui::top_button(0, 0)); // "Load"
    EXPECT_EQ(panel_.bindings.bindings.at(command), GLFW_KEY_F7);
    EXPECT_EQ(panel_.bindings.bindings.at(find_command_id("aidriverenable")), binding_bits::shift | GLFW_KEY_Q);
    // Shows that the F7 found after loading came from the file and not from the defaults.
    EXPECT_NE(original, GLFW_KEY_F7);
}

} // namespace
