// Pieces both launcher panels draw with: their window, lazily requested pictures and flipped images.
#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "application/ui_panel.h"
#include "gfx/gfx_renderer.h"

class opengl_texture;

namespace ui {

// A launcher window ("title###name", the close box on the open flag): first shown at its size times
// "ui.scale", then resizable; the contents and the popups inside.
class launcher_panel : public ui_panel {
public:
    launcher_panel(std::string name, glm::vec2 first_size);
    void draw() override;

private:
    glm::vec2 first_size_;
};

// A picture named by data, requested once: a non-empty name goes to the renderer (loaded now, sRGB
// with alpha), the handle is kept and the name emptied. The handle, 0 without a renderer.
texture_ref request_texture(std::string &name, texture_ref &texture);

// The texture behind a handle when it can be drawn: not 0, its GL object made, a GL name that is
// neither 0 nor -1 and a size; null otherwise.
opengl_texture *usable_texture(texture_ref texture);

// The texture drawn at that size with its rows flipped (stored pictures are upside down).
void draw_flipped_image(opengl_texture const &texture, float width, float height);

} // namespace ui
