// precipitation_drawer: the rain and snow mesh on the GPU with the texture the weather calls for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "gfx/precipitation_mesh.h"

class gfx_renderer;

namespace gl {
class buffer;
class program;
class vao;
} // namespace gl

class precipitation_drawer {
public:
    precipitation_drawer();
    ~precipitation_drawer();
    precipitation_drawer(precipitation_drawer const &) = delete;
    precipitation_drawer &operator=(precipitation_drawer const &) = delete;

    // The program and buffers on first use; the texture again whenever the overcast or the weather changed.
    void prepare(gfx_renderer &renderer, float overcast, std::string const &weather);
    // Nothing while no picture was found for the weather.
    void draw(gfx_renderer &renderer);

    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> coordinates;
    std::vector<std::uint16_t> indices;
    std::unique_ptr<gl::program> program;
    std::unique_ptr<gl::vao> array;
    std::unique_ptr<gl::buffer> vertex_buffer;
    std::unique_ptr<gl::buffer> coordinate_buffer;
    std::unique_ptr<gl::buffer> index_buffer;
    gfx::precipitation_texture picture;
};
