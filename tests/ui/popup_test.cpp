// The popup base: run-wide numbered identities, opening on the first draw, removal once closed.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>

#include "application/ui_panel.h"
#include "tests/support/own_process.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/popup.h"

namespace {

// Counts its content draws; closes itself when told to.
class counting_popup : public ui::popup {
public:
    using popup::popup;

    int drawn = 0;
    bool close_itself = false;
    std::function<void()> also;

protected:
    void draw_content() override
    {
        ++drawn;
        if (also) {
            also();
        }
        if (close_itself) {
            ImGui::CloseCurrentPopup();
        }
    }
};

class popup_base : public ::testing::Test {
protected:
    counting_popup &add()
    {
        auto created = std::make_unique<counting_popup>(panel);
        auto &added = *created;
        panel.popups.push_back(std::move(created));
        return added;
    }
    bool holds(counting_popup const &popup) const
    {
        for (auto const &entry : panel.popups) {
            if (entry.get() == &popup) {
                return true;
            }
        }
        return false;
    }
    // One frame of the panel: its window, then the walk over its popups.
    void frame() { gui.frame([this] { panel.draw(); }); }

    gui_probe::probe gui;
    ui_panel panel{"popup owner", true};
};

// ImGui keeps one open popup per level: the second popup opened at the same level closes the first.
TEST_F(popup_base, the_first_two_popups_of_the_run_open_and_the_second_replaces_the_first)
{
    if (test_support::runs_in_own_process()) {
        return; // the numbers are the run's: this case runs alone in a process of its own
    }
    auto &first = add();
    auto &second = add();
    frame();
    EXPECT_EQ(first.id(), "popup:0");
    EXPECT_EQ(second.id(), "popup:1");
    EXPECT_EQ(first.drawn, 1);
    EXPECT_EQ(second.drawn, 1);

    frame();
    ASSERT_EQ(panel.popups.size(), 1u);
    EXPECT_TRUE(holds(second));
    EXPECT_EQ(second.drawn, 2);
}

TEST_F(popup_base, identities_are_consecutive_and_kept)
{
    auto &first = add();
    frame();
    auto &second = add();
    frame();
    auto const number = [](std::string const &id) { return std::stoll(id.substr(std::string("popup:").size())); };
    ASSERT_TRUE(first.id().starts_with("popup:"));
    EXPECT_EQ(number(second.id()), number(first.id()) + 1);
    std::string const kept = second.id();
    frame();
    EXPECT_EQ(second.id(), kept);
}

TEST_F(popup_base, a_popup_that_closes_itself_is_removed_at_the_next_walk)
{
    auto &closing = add();
    closing.close_itself = true;
    frame();
    EXPECT_EQ(closing.drawn, 1);
    EXPECT_TRUE(holds(closing));
    frame();
    EXPECT_TRUE(panel.popups.empty());
}

TEST_F(popup_base, a_popup_appended_during_the_walk_opens_in_that_walk)
{
    auto &opener = add();
    counting_popup *appended = nullptr;
    opener.also = [&] {
        if (appended == nullptr) {
            appended = &add();
        }
    };
    frame();
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(appended->drawn, 1);
}

TEST_F(popup_base, a_click_outside_closes_it)
{
    auto &open = add();
    frame();
    auto &io = ImGui::GetIO();
    io.MousePos = ImVec2(1200.f, 700.f);
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
    EXPECT_FALSE(holds(open));
}

} // namespace
