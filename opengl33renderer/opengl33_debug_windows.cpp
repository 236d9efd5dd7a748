// The renderer's debug windows: head-light tuning and the pick target.
#include "opengl33renderer/opengl33_renderer.h"

#include <cstdint>

#include <imgui.h>

#include "core/settings.h"
#include "resources/texture.h"

namespace {

// Unscaled side of the square pick window. Draw_Debug_Windows multiplies it by ui_scale, so a
// scale of 1.5 gives 600 by 600.
constexpr float pickbuffer_side = 400.f;

// The pointer to member keeps the table independent of any one headlight_config;
// Draw_Debug_Windows applies it to headlights, so dragging a slider writes straight into the live
// value.
struct slider {
    char const *label;
    float headlight_config::*field;
    float low;
    float high;
    bool logarithmic;
};

// Ambient comes before intensity on screen.
constexpr slider sliders[] = {
    {"in_cutoff", &headlight_config::in_cutoff, 0.9f, 1.1f, false},
    {"out_cutoff", &headlight_config::out_cutoff, 0.9f, 1.1f, false},
    {"falloff_linear", &headlight_config::falloff_linear, 0.f, 1.f, true},
    {"falloff_quadratic", &headlight_config::falloff_quadratic, 0.f, 1.f, true},
    {"ambient", &headlight_config::ambient, 0.f, 3.f, false},
    {"intensity", &headlight_config::intensity, 0.f, 10.f, false},
};

} // namespace

// An empty optional is a plain query; a filled one sets the flag first, so the returned value
// reflects the change.
bool opengl33_renderer::Debug_Ui_Visible(std::optional<bool> visible) {
    if (visible) {
        debug_ui_visible = *visible;
    }
    return debug_ui_visible;
}

void opengl33_renderer::Draw_Debug_Windows() {
    if (!debug_ui_visible) {
        return;
    }
    // Passing the flag gives the window a close button. Pressing it clears debug_ui_visible, and
    // the next call returns early, hiding both windows.
    if (ImGui::Begin("Headlight config", &debug_ui_visible, ImGuiWindowFlags_AlwaysAutoResize)) {
        for (auto const &entry : sliders) {
            // ImGui 1.86 takes no slider power: the two falloffs use its logarithmic scale
            ImGui::SliderFloat(entry.label, &(headlights.*entry.field), entry.low, entry.high, "%.3f",
                               entry.logarithmic ? ImGuiSliderFlags_Logarithmic : ImGuiSliderFlags_None);
        }
    }
    // ImGui wants End for each Begin, even when Begin returned false for a collapsed window, so it
    // stays outside the if.
    ImGui::End();
    auto const side = pickbuffer_side * global_settings().ui_scale;
    ImGui::SetNextWindowSize(ImVec2(side, side));
    if (ImGui::Begin("Pickbuffer") && targets.pick_tex && targets.pick_tex->id > 0) {
        auto const name = static_cast<std::uintptr_t>(targets.pick_tex->id);
        // GL keeps the bottom row of a texture first, so the v coordinate runs from 1 to 0 to show
        // the picture upright.
        ImGui::Image(reinterpret_cast<ImTextureID>(name), ImGui::GetContentRegionAvail(), ImVec2(0, 1), ImVec2(1, 0),
                     ImVec4(1, 1, 1, 1), ImVec4(0, 0, 0, 0));
    }
    ImGui::End();
}
