// smoke_drawer: every visible smoke particle as a camera-facing quad in one growing vertex buffer.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

class smoke_source;

namespace gfx {
class view_volume;
}
namespace gl {
class buffer;
class program;
class vao;
} // namespace gl

class smoke_drawer {
public:
    struct vertex {
        glm::vec3 position; // relative to the camera
        glm::vec4 colour;
        glm::vec2 texture;
    };
    static_assert(sizeof(vertex) == 36);

    smoke_drawer();
    ~smoke_drawer();
    smoke_drawer(smoke_drawer const &) = delete;
    smoke_drawer &operator=(smoke_drawer const &) = delete;

    // The quads of the sources inside the volume, nearest source first; light tints them.
    void update(std::vector<smoke_source> const &sources, gfx::view_volume const &volume, glm::dvec3 const &camera,
                glm::mat3 const &camera_rotation, glm::vec3 const &light);
    // Particles drawn.
    std::size_t draw();

    std::vector<vertex> vertices;
    std::unique_ptr<gl::buffer> buffer;
    std::size_t capacity = 0; // vertices
    std::unique_ptr<gl::vao> array;
    std::unique_ptr<gl::program> program;
};
