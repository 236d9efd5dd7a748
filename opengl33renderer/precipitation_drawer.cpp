// The rain and snow mesh, its buffers and its texture choice.
#include "opengl33renderer/precipitation_drawer.h"

#include <glad/gl.h>

#include "gfx/gfx_renderer.h"
#include "gl/buffer.h"
#include "gl/program.h"
#include "gl/shader.h"
#include "gl/vao.h"

// Draws the precipitation mesh with its own program and buffers. prepare makes these at its first
// call, while the right GL context is current, and updates the picture at every call; draw then
// uses them and does nothing until they exist.
precipitation_drawer::precipitation_drawer() = default;
precipitation_drawer::~precipitation_drawer() = default;

void precipitation_drawer::prepare(gfx_renderer &renderer, float overcast, std::string const &weather) {
    if (!program) {
        program = std::make_unique<gl::program>(std::vector<std::shared_ptr<gl::shader>>{
            std::make_shared<gl::shader>("precipitation.vert"), std::make_shared<gl::shader>("precipitation.frag")});
    }
    if (!vertex_buffer) {
        // Built once and kept in memory, as draw takes the index count from here.
        if (vertices.empty()) {
            precipitation_mesh::build(18, vertices, coordinates, indices);
        }
        array = std::make_unique<gl::vao>();
        vertex_buffer = std::make_unique<gl::buffer>();
        vertex_buffer->allocate(gl::buffer::array_buffer, vertices.size() * sizeof(glm::vec3), GL_STATIC_DRAW);
        vertex_buffer->upload(gl::buffer::array_buffer, vertices.data(), 0, vertices.size() * sizeof(glm::vec3));
        // Positions go to attribute 0 and coordinates to attribute 1, each tightly packed in its
        // own buffer.
        array->setup_attrib(*vertex_buffer, 0, 3, GL_FLOAT, sizeof(glm::vec3), 0);
        coordinate_buffer = std::make_unique<gl::buffer>();
        coordinate_buffer->allocate(gl::buffer::array_buffer, coordinates.size() * sizeof(glm::vec2), GL_STATIC_DRAW);
        coordinate_buffer->upload(gl::buffer::array_buffer, coordinates.data(), 0,
                                  coordinates.size() * sizeof(glm::vec2));
        array->setup_attrib(*coordinate_buffer, 1, 2, GL_FLOAT, sizeof(glm::vec2), 0);
        index_buffer = std::make_unique<gl::buffer>();
        // The indices are 16 bits wide, which has to match GL_UNSIGNED_SHORT in draw.
        index_buffer->allocate(gl::buffer::element_array_buffer, indices.size() * sizeof(std::uint16_t), GL_STATIC_DRAW);
        index_buffer->upload(gl::buffer::element_array_buffer, indices.data(), 0, indices.size() * sizeof(std::uint16_t));
        // The array remembers its element buffer, so it is unbound right after; a later element
        // buffer bind would otherwise replace it.
        array->setup_ebo(*index_buffer);
        gl::vao::unbind();
    }
    // Outside the guards above, so the picture can follow changes of overcast and weather.
    picture.prepare(renderer, overcast, weather);
}

void precipitation_drawer::draw(gfx_renderer &renderer) {
    // without its picture the mesh would cover the view with the unbound unit's black
    if (!program || !vertex_buffer || picture.texture == 0) {
        return;
    }
    renderer.Use_Texture_On_Unit(0, picture.texture);
    program->bind();
    array->bind();
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
    gl::vao::unbind();
}
