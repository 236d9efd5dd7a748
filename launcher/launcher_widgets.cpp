// The launcher panels' window, picture requests and image drawing.
#include "launcher/launcher_widgets.h"

#include <cstdint>

#include <imgui.h>

#include "core/settings.h"
#include "resources/texture.h"

namespace {

// Draws the launcher panels' windows and takes a picture from name to screen. request_texture
// turns the name into a handle, usable_texture turns the handle into a drawable texture or null,
// and draw_flipped_image draws that texture.
constexpr int gl_srgb_alpha = 0x8C42;

} // namespace

namespace ui {

launcher_panel::launcher_panel(std::string name, glm::vec2 first_size)
    : ui_panel(std::move(name), false), first_size_(first_size) {}

void launcher_panel::draw() {
    if (!is_open) {
        return;
    }
    float const scale = global_settings().ui_scale;
    place_next_window();
    ImGui::SetNextWindowSize(ImVec2(first_size_.x * scale, first_size_.y * scale), ImGuiCond_FirstUseEver);
    // ImGui identifies the window by the part from "###" on, so a changed title keeps its place
    // and size.
    std::string const label = (title.empty() ? name : title) + "###" + name;
    if (ImGui::Begin(label.c_str(), &is_open, ImGuiWindowFlags_NoCollapse)) {
        draw_contents();
        draw_popups();
    }
    // End is due even when Begin returned false, unlike with combos.
    ImGui::End();
}

texture_ref request_texture(std::string &name, texture_ref &texture) {
    if (!name.empty()) {
        auto const &renderer = global_renderer();
        if (renderer) {
            texture = renderer->Lookup_Texture(name, true, gl_srgb_alpha);
        }
        // Cleared even without a renderer, so the request is not repeated and the old handle
        // stays.
        name.clear();
    }
    return texture;
}

opengl_texture *usable_texture(texture_ref texture) {
    auto const &renderer = global_renderer();
    if (texture == 0 || !renderer) {
        return nullptr;
    }
    auto &data = renderer->Texture_Data(texture);
    // make_gl_object has to run first, as the id is tested after it.
    if (!data.make_gl_object() || data.id == 0 || data.id == -1 || data.width <= 0 || data.height <= 0) {
        return nullptr;
    }
    return &data;
}

void draw_flipped_image(opengl_texture const &texture, float width, float height) {
    auto const image = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture.id));
    ImGui::Image(image, ImVec2(width, height), ImVec2(0.f, 1.f), ImVec2(1.f, 0.f));
}

} // namespace ui
