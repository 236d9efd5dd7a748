// Stand-in until the modern renderer's issue: the OpenGL 3.3 renderer, registered as "modern".
#pragma once

#include "gfx/basic_gl_renderer.h"

class opengl33_renderer : public basic_gl_renderer {};
