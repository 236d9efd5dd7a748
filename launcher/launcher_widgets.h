// Pieces both launcher panels draw with: their window, lazily requested pictures and flipped images.
#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "gfx/gfx_renderer.h"

class ui_panel;
class opengl_texture;

namespace ui {

// The panel's window ("title###name", the close box on its open flag), first shown at that size
// times "ui.scale" and resizable; the caller ends it with ImGui::End() whatever this returns.
bool begin_launcher_window(ui_panel &panel, glm::vec2 first_size);

// A picture named by data, requested once: a non-empty name goes to the renderer (loaded now, sRGB
// with alpha), the handle is kept and the name emptied. The handle, 0 without a renderer.
texture_ref request_texture(std::string &name, texture_ref &texture);

// The texture behind a handle when it can be drawn: not 0, its GL object made, a GL name that is
// neither 0 nor -1 and a size; null otherwise.
opengl_texture *usable_texture(texture_ref texture);

// The texture drawn at that size with its rows flipped (stored pictures are upside down).
void draw_flipped_image(opengl_texture const &texture, float width, float height);

} // namespace ui
