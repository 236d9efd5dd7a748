// End to end: a training on the training card in the driving run, from the filled form to its report.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <glad/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "application/driver_ui.h"
#include "tests/ui/map_run.h"
#include "resources/texture.h"
#include "tests/ui/training_support.h"
#include "ui/cameraview_panel.h"
#include "ui/trainingcard_panel.h"

namespace {

namespace fs = std::filesystem;

constexpr char const *recording = "20243597_Kursant Żółw_Instruktor Łoś";
constexpr char const *saving_window = "Zapisywanie danych";
constexpr std::uintmax_t camera_frame_bytes = 64 * 48 * 3; // "extcam.res 64 48", RGB

class training_run : public test_support::map_run {
protected:
    static trainingcard_panel &card() { return gui().training_card; }
    // The card's window whatever its title: the identity after "###" names it.
    static ImGuiWindow *card_window() { return ImGui::FindWindowByName(("###" + card().name).c_str()); }
    static ImGuiWindow *drawn(char const *name) {
        auto *found = ImGui::FindWindowByName(name);
        return found != nullptr && found->Active ? found : nullptr;
    }
    // The preview texture's texels, RGB; nothing unless it has the camera's 64 x 48.
    static std::vector<unsigned char> preview_texels(unsigned texture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        opengl_texture::note_direct_bind(texture);
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        if (width != 64 || height != 48) {
            return {};
        }
        std::vector<unsigned char> texels(static_cast<std::size_t>(width * height * 3));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return texels;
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
    auto &preview = gui().camera_preview;
    EXPECT_EQ(preview.record_name, recording);
    EXPECT_TRUE(preview.is_open);
    // the camera sends 25 frames a second, the preview shows them, the recorder writes them to the
    // file its one argument names, blanks and all
    auto const frames_before = preview.frame_count();
    ASSERT_TRUE(frames_for(std::chrono::milliseconds(2000)));
    auto const grown = preview.frame_count() - frames_before;
    EXPECT_GE(grown, 40);
    EXPECT_LE(grown, 60);
    auto const recorded = scratch.path() / ("rec_" + std::string(recording) + ".raw");
    EXPECT_TRUE(fs::exists(recorded));
    EXPECT_FALSE(fs::exists(scratch.path() / "rec_20243597_Kursant")); // not split at its blanks
    ASSERT_NE(preview.texture_name(), 0u);
    auto const texels = preview_texels(preview.texture_name());
    ASSERT_EQ(texels.size(), camera_frame_bytes);
    std::size_t other = 0;
    for (std::size_t i = 0; i < texels.size(); i += 3) {
        other += texels[i] != 200 || texels[i + 1] != 40 || texels[i + 2] != 160 ? 1 : 0;
    }
    EXPECT_EQ(other, 0u);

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

    // the recording stopped with the training: its file holds whole frames once the recorder ended
    ASSERT_TRUE(run_until([&] { return preview.recorder_state() == ui::cameraview_panel::finished ||
                                       preview.recorder_state() == ui::cameraview_panel::idle; },
                          600))
        << preview.recorder_state();
    std::error_code error;
    auto const recorded_bytes = fs::file_size(recorded, error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_GT(recorded_bytes, 0u);
    EXPECT_EQ(recorded_bytes % camera_frame_bytes, 0u) << recorded_bytes;

    auto const report = scratch.path() / "reports" / (std::string(recording) + ".html");
    ASSERT_TRUE(fs::exists(report)) << log();
    auto const checked = training_support::run(report, fs::path(ZQ_TEST_DIR) / "data" / "training_report_expected.json");
    EXPECT_EQ(checked.exit_code, 0) << checked.output;
    EXPECT_TRUE(errors().empty()) << log();
}
