// The sky dome's GPU mesh and colours.
#include "opengl33renderer/skydome_drawer.h"

#include <glad/gl.h>
#include <glm/vec3.hpp>

#include "gl/buffer.h"
#include "gl/program.h"
#include "gl/shader.h"
#include "gl/vao.h"
#include "simulation/sky_dome.h"

// Puts the sky dome's mesh on the GPU once and draws it as indexed triangles. Update builds the
// program, the vertex array and three buffers on first use, then watches the dome's
// colours_changed flag, which it clears after each colour upload. Draw reads the index count from
// the dome again, so the dome passed in must be the one whose mesh was uploaded.
skydome_drawer::skydome_drawer() = default;
skydome_drawer::~skydome_drawer() = default;

void skydome_drawer::update(sky_dome &dome) {
    if (!program) {
        program = std::make_unique<gl::program>(std::vector<std::shared_ptr<gl::shader>>{
            std::make_shared<gl::shader>("vbocolor.vert"), std::make_shared<gl::shader>("color.frag")});
    }
    if (!vertices) {
        array = std::make_unique<gl::vao>();
        vertices = std::make_unique<gl::buffer>();
        auto const vertex_bytes = dome.vertices().size() * sizeof(glm::vec3);
        vertices->allocate(gl::buffer::array_buffer, vertex_bytes, GL_STATIC_DRAW);
        vertices->upload(gl::buffer::array_buffer, dome.vertices().data(), 0, vertex_bytes);
        array->setup_attrib(*vertices, 0, 3, GL_FLOAT, sizeof(glm::vec3), 0);
        colours = std::make_unique<gl::buffer>();
        auto const colour_bytes = dome.colours().size() * sizeof(glm::vec3);
        colours->allocate(gl::buffer::array_buffer, colour_bytes, GL_STATIC_DRAW);
        colours->upload(gl::buffer::array_buffer, dome.colours().data(), 0, colour_bytes);
        array->setup_attrib(*colours, 1, 3, GL_FLOAT, sizeof(glm::vec3), 0);
        indices = std::make_unique<gl::buffer>();
        auto const index_bytes = dome.indices().size() * sizeof(std::uint16_t);
        indices->allocate(gl::buffer::element_array_buffer, index_bytes, GL_STATIC_DRAW);
        indices->upload(gl::buffer::element_array_buffer, dome.indices().data(), 0, index_bytes);
        array->setup_ebo(*indices);
        // Unbinding keeps later element buffer bindings from changing this vertex array, which
        // remembers its index buffer.
        gl::vao::unbind();
        // The whole colour set has just gone up, so clearing the flag spares the test below a
        // second upload.
        dome.colours_changed = false;
    }
    // Only colours are sent again; positions and indices stay as first uploaded. The buffer is not
    // reallocated, so the colour count must not grow beyond its first size.
    if (dome.colours_changed && colours) {
        colours->upload(gl::buffer::array_buffer, dome.colours().data(), 0, dome.colours().size() * sizeof(glm::vec3));
        dome.colours_changed = false;
    }
}

void skydome_drawer::draw(sky_dome const &dome) {
    if (!program || !array) {
        return;
    }
    program->bind();
    array->bind();
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(dome.indices().size()), GL_UNSIGNED_SHORT, nullptr);
}
