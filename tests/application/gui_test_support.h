// A headless GUI for the layer tests: a context with a display size and a built font atlas, no back-end.
#pragma once

#include <memory>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "application/ui_layer.h"
#include "tests/core/test_support.h"

namespace test_support {

// Runs in a scratch working directory, so no font, logo or binding file is found unless a test makes it.
class headless_gui : public ::testing::Test {
protected:
    void SetUp() override {
        working_ = std::make_unique<working_directory>(scratch_.path());
    }
    void TearDown() override {
        ui_layer::close_gui();
        working_.reset();
    }

    void start_gui() {
        ASSERT_TRUE(ui_layer::start_gui(nullptr));
        auto &io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280.f, 1024.f);
        io.IniFilename = nullptr;
        unsigned char *pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }

    // One whole GUI frame of the layer.
    static void draw_frame(ui_layer &layer) {
        ImGui::GetIO().DeltaTime = 1.f / 60.f;
        ui_layer::start_gui_frame();
        layer.draw();
    }

    // The window of that name when the last frame drew it; null otherwise.
    static ImGuiWindow *drawn_window(char const *name) {
        auto *window = ImGui::FindWindowByName(name);
        return window != nullptr && window->Active ? window : nullptr;
    }

    scratch_directory scratch_;

private:
    std::unique_ptr<working_directory> working_;
};

} // namespace test_support
