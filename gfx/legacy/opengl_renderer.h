// Stand-in until the legacy renderer's issue: the OpenGL 2.1 renderer, registered as "legacy".
#pragma once

#include "gfx/basic_gl_renderer.h"

class opengl_renderer : public basic_gl_renderer {};
