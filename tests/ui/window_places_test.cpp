// The driving panels' first-use places: apart from each other, scaled with the GUI, and left to the user.
#include <array>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "application/driver_ui.h"
#include "core/settings.h"
#include "tests/ui/driving_world.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/subtitle_list.h"

namespace {

// An upright rectangle held as its two corners, with y growing downwards as in ImGui, so max is
// the bottom right.
struct rect {
    ImVec2 min;
    ImVec2 max;
};

rect rect_of(ImGuiWindow const &window) {
    return {window.Pos, ImVec2(window.Pos.x + window.Size.x, window.Pos.y + window.Size.y)};
}

// The rectangles must cross on both axes. The comparisons are strict, so windows that only touch
// do not count: one ending at x = 300 and one starting at x = 300 are apart.
bool overlap(rect const &a, rect const &b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The player's cab in a driven vehicle, so that every panel has lines to show.
class window_places : public ui_test::driving_world {
protected:
    // The settings are written before the panels are built and drawn, so both see a 1280 by 720
    // display at scale 1.
    void SetUp() override {
        auto &settings = global_settings();
        settings.framebuffer_width = 1280;
        settings.framebuffer_height = 720;
        settings.ui_scale = 1.f;
        global_subtitles().add_line("a line", 0.f, 100.f, 0); // the transcripts window shows only with one
        gui_ = std::make_unique<driver_ui>();
        for (ui_panel *panel : panels()) {
            panel->is_open = true;
        }
    }
    // The panels go first, while the subtitles and settings they were drawn with are still in
    // place. Both of those are global, so without the reset the added line and a changed GUI scale
    // would reach the next test.
    void TearDown() override {
        gui_.reset();
        global_subtitles() = subtitle_list{};
        global_settings() = settings_before_;
    }

    // The order matters: tests take the first three as the panels that must not cover each other,
    // and index 1 as the timetable. The pointers lead into gui_ and end with it.
    std::array<ui_panel *, 5> panels() const {
        return {&gui_->driving_aid, &gui_->timetable, &gui_->transcripts, &gui_->scenario, &gui_->debug};
    }
    // The callable holds this, so it must not outlive the fixture. It draws without updating, so
    // it can be run for many frames on the same panel contents.
    gui_probe::frame_body body() const {
        return [this] {
            for (ui_panel *panel : panels()) {
                panel->draw();
            }
        };
    }
    // The five windows after a few frames (ImGui fits a new window's size over its first frames).
    std::array<ImGuiWindow *, 5> drawn(gui_probe::probe &probe) const {
        for (ui_panel *panel : panels()) {
            panel->update();
        }
        for (int frame = 0; frame < 3; ++frame) {
            probe.frame(body());
        }
        std::array<ImGuiWindow *, 5> windows{};
        for (std::size_t i = 0; i < windows.size(); ++i) {
            // ImGui builds a window's ID only from the part starting at "###", so the lookup works
            // whatever title is shown before it. Entry i belongs to panels()[i]; the tests check
            // for null before using it.
            windows[i] = gui_probe::probe::drawn_window("###" + panels()[i]->name);
        }
        return windows;
    }

    // Copied while the fixture is constructed, which is before SetUp changes anything.
    sim_settings const settings_before_ = global_settings();
    std::unique_ptr<driver_ui> gui_;
};

TEST_F(window_places, five_panels_open_apart_inside_the_display) {
    gui_probe::probe probe(ImVec2(1280.f, 720.f));
    auto const windows = drawn(probe);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        ASSERT_NE(windows[i], nullptr) << panels()[i]->name;
        auto const pos = windows[i]->Pos;
        // Only the top left corner has to lie inside the display; the window itself may reach past
        // the right or bottom edge.
        EXPECT_TRUE(pos.x >= 0.f && pos.y >= 0.f && pos.x < 1280.f && pos.y < 720.f) << panels()[i]->name;
        // Starting below i compares each pair once, ten pairs for five windows. Sharing one
        // coordinate is allowed, sharing both is not.
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(pos.x == windows[j]->Pos.x && pos.y == windows[j]->Pos.y)
                << panels()[i]->name << " and " << panels()[j]->name;
        }
    }
    // the driving aid, the timetable and the transcripts do not cover each other
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(overlap(rect_of(*windows[i]), rect_of(*windows[j])))
                << panels()[i]->name << " and " << panels()[j]->name;
        }
    }
}

TEST_F(window_places, the_gui_scale_scales_the_places) {
    std::array<ImVec2, 5> unscaled{};
    {
        // The block ends this probe before the next one is made. Both use the same display size,
        // so the scale is the only setting that differs between the two sets of places.
        gui_probe::probe probe(ImVec2(2560.f, 1440.f));
        auto const windows = drawn(probe);
        for (std::size_t i = 0; i < windows.size(); ++i) {
            ASSERT_NE(windows[i], nullptr);
            unscaled[i] = windows[i]->Pos;
        }
    }
    global_settings().ui_scale = 2.f;
    gui_probe::probe probe(ImVec2(2560.f, 1440.f)); // large enough that no window is pushed back in
    auto const windows = drawn(probe);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        ASSERT_NE(windows[i], nullptr);
        // Doubling a float is exact, so the places can be compared without a tolerance: a window
        // at x = 40 has to move to x = 80.
        EXPECT_EQ(windows[i]->Pos.x, 2.f * unscaled[i].x) << panels()[i]->name;
        EXPECT_EQ(windows[i]->Pos.y, 2.f * unscaled[i].y) << panels()[i]->name;
    }
}

TEST_F(window_places, a_dragged_window_keeps_its_new_place) {
    gui_probe::probe probe(ImVec2(1280.f, 720.f));
    // ImGui keeps a window object for as long as its context lives, so this pointer can still be
    // read after the later frames.
    auto *timetable = drawn(probe)[1];
    ASSERT_NE(timetable, nullptr);
    // A copy, because Pos itself changes during the drag.
    ImVec2 const before = timetable->Pos;
    ImVec2 const grip(before.x + 30.f, before.y + ImGui::GetFrameHeight() / 2); // on the title bar
    probe.drag(grip, ImVec2(grip.x - 300.f, grip.y + 200.f), body());
    // A panel that set its place again on each draw would jump back during these frames.
    for (int frame = 0; frame < 3; ++frame) {
        probe.frame(body());
    }
    EXPECT_EQ(timetable->Pos.x, before.x - 300.f);
    EXPECT_EQ(timetable->Pos.y, before.y + 200.f);
}

} // namespace
