// The factories of the renderers built into the program: "null", "modern" and "legacy".
#pragma once

#include <memory>

class gfx_renderer;

std::unique_ptr<gfx_renderer> make_null_renderer();
std::unique_ptr<gfx_renderer> make_opengl33_renderer();
std::unique_ptr<gfx_renderer> make_opengl_renderer();
