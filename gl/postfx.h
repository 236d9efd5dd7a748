// A full-screen post effect: the shared "quad.vert" with "postfx_" + name + ".frag".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gl/program.h"

class opengl_texture;

namespace gl {

class framebuffer;
class shader;
class vao;

// The quad shader and the attribute-less vertex array every post effect shares while any exists.
struct quad_resources {
    std::shared_ptr<shader> vertex;
    std::unique_ptr<vao> empty_array;
    ~quad_resources();
};
std::shared_ptr<quad_resources> shared_quad_resources();

class postfx {
public:
    // Throws shader_exception.
    explicit postfx(std::string const &name);
    ~postfx();

    // Texture i goes on unit i; without a target it draws into the window over what is there.
    void apply(std::vector<opengl_texture *> const &textures, framebuffer *target);
    void apply(opengl_texture &texture, framebuffer *target);

private:
    std::shared_ptr<quad_resources> quad;
    std::unique_ptr<program> pass;
};

} // namespace gl
