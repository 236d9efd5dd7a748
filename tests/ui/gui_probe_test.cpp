// The headless GUI probe against plain ImGui widgets: what the panel tests rely on it to see and do.
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>

#include "tests/ui/support/gui_probe.h"

namespace {

// Draws one widget of each kind the probe has to handle and records what happened to it. The
// fixture's tests hand draw() to the probe, which finds a widget by its label, clicks, drags or
// types at that point, and the tests then read clicks, value and header_open. A separate test
// draws its own window to check lookup by title, position, flags and colour.
struct widgets {
    int clicks = 0;
    int value = 50;
    bool header_open = false;

    void draw() {
        header_open = ImGui::CollapsingHeader("Vehicle");
        if (header_open) {
            ImGui::TextUnformatted("inside");
        }
        ImGui::TextUnformatted("a line");
        // Moves the button off the left edge, so that a probe looking only there would miss it.
        // The Unindent below must match, or the slider would be shifted too.
        ImGui::Indent(100.f);
        if (ImGui::Button("Stop")) {
            ++clicks;
        }
        ImGui::Unindent(100.f);
        ImGui::SliderInt("Range", &value, 10, 100);
    }
};

class gui_probe_widgets : public ::testing::Test {
protected:
    gui_probe::probe probe_;
    widgets widgets_;
    gui_probe::frame_body body_ = gui_probe::probe::in_window([this] { widgets_.draw(); });
};

TEST_F(gui_probe_widgets, capture_sees_text_header_and_button_and_keeps_closed_headers_closed) {
    auto const text = probe_.capture([this] { widgets_.draw(); });
    EXPECT_NE(text.find("### Vehicle ###"), std::string::npos) << text;
    EXPECT_NE(text.find("a line"), std::string::npos) << text;
    EXPECT_NE(text.find("[ Stop ]"), std::string::npos) << text;
    EXPECT_EQ(text.find("inside"), std::string::npos) << text;
    EXPECT_FALSE(widgets_.header_open);
}

TEST_F(gui_probe_widgets, a_found_button_clicks_and_a_found_header_opens) {
    auto const button = probe_.find("Stop", "probe", body_);
    ASSERT_TRUE(button);
    EXPECT_GT(button->x, 100.f); // found away from the left column
    probe_.click(*button, body_);
    EXPECT_EQ(widgets_.clicks, 1);

    // The header is clicked after the button because opening it inserts a row, which moves "Stop"
    // away from the point found earlier.
    auto const header = probe_.find("Vehicle", "probe", body_);
    ASSERT_TRUE(header);
    probe_.click(*header, body_);
    EXPECT_TRUE(widgets_.header_open);
    EXPECT_FALSE(probe_.find("Missing", "probe", body_));
    EXPECT_FALSE(probe_.find("Stop", "no such window", body_));
}

TEST_F(gui_probe_widgets, a_slider_dragged_past_its_ends_and_typed_into) {
    auto const slider = probe_.find("Range", "probe", body_);
    ASSERT_TRUE(slider);
    // Keeping the slider's own y makes the drag purely horizontal. The targets lie far outside the
    // track, so the value must stop at the limits 10 and 100.
    probe_.drag(*slider, ImVec2(-200.f, slider->y), body_);
    EXPECT_EQ(widgets_.value, 10);
    probe_.drag(*slider, ImVec2(5000.f, slider->y), body_);
    EXPECT_EQ(widgets_.value, 100);
    probe_.type_into(*slider, "37", body_);
    EXPECT_EQ(widgets_.value, 37);
    EXPECT_EQ(GImGui->ActiveId, 0u); // Enter ended the entry
}

TEST(gui_probe, windows_by_title_and_name_with_their_colours) {
    gui_probe::probe probe(ImVec2(640.f, 480.f));
    ImVec4 const red(1.f, 0.f, 0.f, 1.f);
    bool draw_it = true;
    auto const body = [&] {
        if (!draw_it) {
            return;
        }
        ImGui::SetNextWindowPos(ImVec2(30.f, 40.f));
        ImGui::Begin("Shown title###panel", nullptr, ImGuiWindowFlags_NoResize);
        ImGui::TextColored(red, "red text");
        ImGui::End();
    };
    probe.frame(body);
    // ImGui builds a window's identity only from "###" onwards, so a different visible title still
    // finds the same window.
    auto const *window = gui_probe::probe::drawn_window("Other title###panel");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Pos.x, 30.f);
    EXPECT_EQ(window->Pos.y, 40.f);
    EXPECT_NE(window->Flags & ImGuiWindowFlags_NoResize, 0);
    EXPECT_TRUE(gui_probe::probe::has_colour(*window, red));
    draw_it = false;
    probe.frame(body);
    // ImGui keeps a window's record after the code stops submitting it, so window() still finds it
    // while drawn_window() must not.
    EXPECT_EQ(gui_probe::probe::drawn_window("Shown title###panel"), nullptr);
    EXPECT_NE(gui_probe::probe::window("Shown title###panel"), nullptr);
}

} // namespace
