// End to end: a training on the training card in the driving run, from the filled form to its report.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "application/driver_ui.h"
#include "tests/ui/map_run.h"
#include "tests/ui/training_support.h"
#include "ui/trainingcard_panel.h"

namespace {

namespace fs = std::filesystem;

constexpr char const *recording = "20243597_Kursant Żółw_Instruktor Łoś";
constexpr char const *saving_window = "Zapisywanie danych";

class training_run : public test_support::map_run {
protected:
    static trainingcard_panel &card() { return gui().training_card; }
    // The card's window whatever its title: the identity after "###" names it.
    static ImGuiWindow *card_window() { return ImGui::FindWindowByName(("###" + card().name).c_str()); }
    static ImGuiWindow *drawn(char const *name) {
        auto *found = ImGui::FindWindowByName(name);
        return found != nullptr && found->Active ? found : nullptr;
    }
    // A button of the card pressed by one frame of activation, as a click presses it.
    void press(char const *label) {
        auto const *window = card_window();
        ASSERT_NE(window, nullptr);
        ImGui::ActivateItem(ImHashStr(label, 0, window->ID));
        ASSERT_TRUE(frames(1));
    }
};

} // namespace

TEST_F(training_run, the_card_records_under_the_start_and_names_and_writes_a_report_that_passes_the_check)
{
    ASSERT_NO_FATAL_FAILURE(start_map_run());
    ASSERT_TRUE(frames(2));
    ASSERT_TRUE(card().is_open); // "gui.trainingdefault"
    card().clock = [] { return training_support::local_seconds(2024, 3, 5, 9, 7); };
    training_support::fill(card().form.place, "Łódź");
    training_support::fill(card().form.trainee, "Kursant Żółw");
    training_support::fill(card().form.instructor, "Instruktor Łoś");
    training_support::fill(card().form.remarks, "a < b & \"c\"\ndruga");

    ASSERT_NO_FATAL_FAILURE(press("Rozpocznij szkolenie"));
    EXPECT_EQ(card().recording_name(), recording);
    ASSERT_TRUE(frames(1)); // the layer hands the name to the camera preview
    EXPECT_EQ(gui().camera_preview.record_name, recording);
    EXPECT_TRUE(gui().camera_preview.is_open);

    ASSERT_NO_FATAL_FAILURE(press("Zakończ szkolenie"));
    // the writer may be done already: 2 while it works, then the hook's 1
    EXPECT_TRUE(card().state() == trainingcard_panel::state_archiving ||
                card().state() == trainingcard_panel::state_finished);
    ASSERT_TRUE(frames(1));
    EXPECT_NE(drawn(saving_window), nullptr); // begun in the frame after the press, whatever the state
    ASSERT_TRUE(run_until([] { return !card().running(); }, 600)) << card().state();
    ASSERT_TRUE(frames(2));
    EXPECT_EQ(drawn(saving_window), nullptr);
    EXPECT_EQ(card().state(), trainingcard_panel::state_idle);
    EXPECT_FALSE(card().recording_name());
    EXPECT_TRUE(training_support::all_zero(card().form.place) && training_support::all_zero(card().form.trainee) && training_support::all_zero(card().form.instructor) &&
                training_support::all_zero(card().form.remarks));

    auto const report = scratch.path() / "reports" / (std::string(recording) + ".html");
    ASSERT_TRUE(fs::exists(report)) << log();
    auto const checked = training_support::run(report, fs::path(ZQ_TEST_DIR) / "data" / "training_report_expected.json");
    EXPECT_EQ(checked.exit_code, 0) << checked.output;
    EXPECT_TRUE(errors().empty()) << log();
}
