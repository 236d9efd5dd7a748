// Plain GL state switches.
#include "gl/draw_state.h"

#include <glad/gl.h>

namespace gl {

// Passes simple state changes straight to GL, without recording or restoring earlier values.
void set_viewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }

void set_depth_test(bool enabled) {
    if (enabled) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void set_line_width(float width) { glLineWidth(width); }

void clear_colour() {
    // The clear colour is context state and stays opaque black for later clears.
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

} // namespace gl
