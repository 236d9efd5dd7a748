// Post-effect passes.
#include "gl/postfx.h"

#include <glad/gl.h>

#include "gl/framebuffer.h"
#include "gl/shader.h"
#include "gl/vao.h"
#include "resources/texture.h"

namespace gl {

// Draws full-screen effects: each one links its own fragment stage to a vertex stage and empty
// vertex array held in common, and apply sets target, program, array and textures before drawing
// four vertices without attributes.
quad_resources::~quad_resources() = default;

std::shared_ptr<quad_resources> shared_quad_resources() {
    // Weak, so the GL objects go with the last effect that holds them and the next effect makes
    // new ones.
    static std::weak_ptr<quad_resources> existing;
    auto held = existing.lock();
    if (held) {
        return held;
    }
    held = std::make_shared<quad_resources>();
    held->vertex = std::make_shared<shader>("quad.vert");
    held->empty_array = std::make_unique<vao>();
    existing = held;
    return held;
}

postfx::postfx(std::string const &name) : quad(shared_quad_resources()) {
    auto fragment = std::make_shared<shader>("postfx_" + name + ".frag");
    pass = std::make_unique<program>(std::vector<std::shared_ptr<shader>>{quad->vertex, fragment});
}

postfx::~postfx() = default;

void postfx::apply(std::vector<opengl_texture *> const &textures, framebuffer *target) {
    if (target != nullptr) {
        target->clear_buffers(GL_COLOR_BUFFER_BIT);
    } else {
        framebuffer::unbind();
    }
    pass->bind();
    quad->empty_array->bind();
    for (std::size_t unit = 0; unit < textures.size(); ++unit) {
        textures[unit]->bind_to_unit(static_cast<int>(unit));
    }
    // Both depth settings stay off on return, so a later pass that needs depth must turn them on
    // itself.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void postfx::apply(opengl_texture &texture, framebuffer *target) { apply(std::vector{&texture}, target); }

} // namespace gl
