// The renderer's debug windows in real GUI frames (ImGui's OpenGL 3 back-end; input through ImGui's own state, not X): visibility, sliders, sizes and the close box.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include "core/settings.h"
#include "gl/bind_record.h"
#include "gl_gfx_support.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "tests/support/gl_window.h"

namespace {

// Each test drives the renderer's debug windows through complete ImGui frames and then inspects
// ImGui's own window list and the renderer's state. The fixture starts the renderer on a 640 x 480
// window and then ImGui, and takes them down in the opposite order. A test sets the visibility
// flag or the mouse state first, then runs frames until the effect can be seen, because ImGui
// needs more than one frame to size a window or finish a click.
class debug_windows : public test_support::gl_test {
protected:
    void SetUp() override {
        open_window({.width = 640, .height = 480});
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        auto &settings = global_settings();
        settings.multisampling = 0;
        settings.gfx_bloom_layers = 1;
        settings.framebuffer_width = 640;
        settings.framebuffer_height = 480;
        tree = std::make_unique<gfx_test::shader_tree>();
        renderer = std::make_unique<opengl33_renderer>();
        ASSERT_TRUE(renderer->Startup(window->get()));
        ImGui::CreateContext();
        // Without a file name ImGui neither loads nor saves window places, so one run cannot shift
        // the windows of the next.
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().DisplaySize = ImVec2(640.f, 480.f);
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when there may be no ImGui context
        // or back-end to shut down.
        if (ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().BackendRendererUserData != nullptr) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui::DestroyContext();
        }
        gl::forget_context_bindings();
        // The renderer goes before the base TearDown, while the window and its context still exist
        // for releasing GL objects.
        renderer.reset();
        tree.reset();
        gl_test::TearDown();
    }

    // One GUI frame with the windows.
    void frame(void (*after)() = nullptr) {
        ImGui_ImplOpenGL3_NewFrame();
        // No platform back-end fills in the time step or display size, so the fixture supplies
        // both.
        ImGui::GetIO().DeltaTime = 1.f / 30.f;
        ImGui::NewFrame();
        renderer->Draw_Debug_Windows();
        // The callback runs between NewFrame and Render, the span in which ImGui accepts window
        // calls.
        if (after != nullptr) {
            after();
        }
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        // ImGui's back-end makes GL calls that the bind record does not see, so the record is
        // emptied before the renderer relies on it again.
        gl::forget_context_bindings();
    }

    // ImGui keeps a window's entry after it stops being submitted, so finding the name is not
    // enough. Active tells whether the latest frame submitted it.
    static ImGuiWindow *shown(char const *name) {
        auto *found = ImGui::FindWindowByName(name);
        return found != nullptr && found->Active ? found : nullptr;
    }

    std::unique_ptr<gfx_test::shader_tree> tree;
    std::unique_ptr<opengl33_renderer> renderer;
};

TEST_F(debug_windows, only_the_flag_shows_them) {
    frame();
    frame();
    EXPECT_EQ(shown("Headlight config"), nullptr);
    EXPECT_EQ(shown("Pickbuffer"), nullptr);
    EXPECT_TRUE(renderer->Debug_Ui_Visible(true));
    frame(); // fitted to its content, not drawn yet
    frame();
    EXPECT_NE(shown("Headlight config"), nullptr);
    EXPECT_NE(shown("Pickbuffer"), nullptr);
    auto const &tuning = renderer->headlights;
    // The sliders have been drawn by now without input, so a window that wrote back a rounded or
    // clamped value would fail here.
    EXPECT_FLOAT_EQ(tuning.in_cutoff, 1.005f);
    EXPECT_FLOAT_EQ(tuning.falloff_quadratic, 0.15f);
}

TEST_F(debug_windows, the_pickbuffer_follows_the_ui_scale) {
    global_settings().ui_scale = 1.5f;
    renderer->Debug_Ui_Visible(true);
    frame();
    frame();
    auto *pickbuffer = shown("Pickbuffer");
    ASSERT_NE(pickbuffer, nullptr);
    // 600 is 400 * 1.5. It is also more than the display height of 480, so the size must not be
    // cut to fit.
    EXPECT_FLOAT_EQ(pickbuffer->Size.x, 600.f);
    EXPECT_FLOAT_EQ(pickbuffer->Size.y, 600.f);
}

TEST_F(debug_windows, the_close_box_hides_both_from_the_next_frame) {
    renderer->Debug_Ui_Visible(true);
    frame();
    // both open at the same place: the pick picture would cover the close box
    frame([] { ImGui::SetWindowPos("Pickbuffer", ImVec2(0.f, 300.f)); });
    frame();
    auto *headlights = shown("Headlight config");
    ASSERT_NE(headlights, nullptr);
    auto const &style = ImGui::GetStyle();
    auto const size = ImGui::GetFontSize();
    // Centre of the close box, a square of the font size inside the title bar padding. For a
    // window at x = 60, 300 wide, with padding 4 and font size 13, x is 60 + 300 - 4 - 6.5 =
    // 349.5.
    ImVec2 const close{headlights->Pos.x + headlights->Size.x - style.FramePadding.x - size * 0.5f,
                       headlights->Pos.y + style.FramePadding.y + size * 0.5f};
    auto &io = ImGui::GetIO();
    // Hover, press and release each get a frame of their own, since ImGui's close button acts on
    // release after a press that began over it.
    io.MousePos = close;
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
    // An empty optional asks for the flag without changing it.
    EXPECT_FALSE(renderer->Debug_Ui_Visible(std::nullopt));
    // The windows were still submitted in the frame that handled the release, so one more is
    // needed before they are gone.
    frame();
    EXPECT_EQ(shown("Headlight config"), nullptr);
    EXPECT_EQ(shown("Pickbuffer"), nullptr);
}

} // namespace
