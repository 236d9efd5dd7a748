// skydome_drawer: the sky dome's mesh on the GPU, its colours re-sent only when they changed.
#pragma once

#include <memory>

class sky_dome;

namespace gl {
class buffer;
class program;
class vao;
} // namespace gl

class skydome_drawer {
public:
    skydome_drawer();
    ~skydome_drawer();
    skydome_drawer(skydome_drawer const &) = delete;
    skydome_drawer &operator=(skydome_drawer const &) = delete;

    // Once per environment pass before the draw: the program and mesh on first use, changed colours.
    void update(sky_dome &dome);
    // Nothing without a program or vertex array.
    void draw(sky_dome const &dome);

    std::unique_ptr<gl::program> program;
    std::unique_ptr<gl::vao> array;
    std::unique_ptr<gl::buffer> vertices;
    std::unique_ptr<gl::buffer> colours;
    std::unique_ptr<gl::buffer> indices;
};
