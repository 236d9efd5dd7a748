// Plain GL state switches for drawers outside the renderer passes (viewport, depth test, line width).
#pragma once

namespace gl {

void set_viewport(int x, int y, int width, int height);
void set_depth_test(bool enabled);
void set_line_width(float width);
// Clears the bound framebuffer's colour to black.
void clear_colour();

} // namespace gl
