// The rain and snow mesh, its buffers and its texture choice.
#include "opengl33renderer/precipitation_drawer.h"

#include <cmath>
#include <numbers>

#include <glad/gl.h>

#include "gfx/gfx_renderer.h"
#include "gl/buffer.h"
#include "gl/program.h"
#include "gl/shader.h"
#include "gl/vao.h"

namespace precipitation_mesh {

void build(int segments, std::vector<glm::vec3> &vertices, std::vector<glm::vec2> &coordinates,
           std::vector<std::uint16_t> &indices) {
    vertices.clear();
    coordinates.clear();
    indices.clear();
    if (segments <= 0) {
        return;
    }
    constexpr double pi = std::numbers::pi;
    auto const step = 2.0 * pi / segments;
    auto const half_step = step * 0.5;
    int k = 0;
    for (double const radius : {25.0, 10.0, 5.0, 1.0}) {
        for (int i = 0; i <= 3; ++i) {
            auto const ring = (i / 3.0 - 0.5) * pi;
            for (int j = 0; j <= segments; ++j, ++k) {
                auto const h = j * step;
                vertices.emplace_back(static_cast<float>(-std::cos(h) * std::cos(ring) * radius),
                                      static_cast<float>(-std::sin(ring) * 10.0 * radius),
                                      static_cast<float>(-std::sin(h) * std::cos(ring) * radius));
                auto const shift = i == 0 ? half_step : i == 3 ? -half_step : 0.0;
                coordinates.emplace_back(static_cast<float>((h + shift) / (2.0 * pi) * radius),
                                         static_cast<float>(1.0 - (i / 3.0) * radius * 10.0 * 0.5 / 1.5));
                if (j == 0 || i == 0) {
                    continue;
                }
                auto const index = [](int value) { return static_cast<std::uint16_t>(value); };
                if (i == 1 || i == 2) {
                    indices.insert(indices.end(), {index(k - segments - 2), index(k - 1), index(k)});
                }
                if (i == 2 || i == 3) {
                    indices.insert(indices.end(), {index(k), index(k - segments - 1), index(k - segments - 2)});
                }
            }
        }
    }
}

} // namespace precipitation_mesh

precipitation_drawer::precipitation_drawer() = default;
precipitation_drawer::~precipitation_drawer() = default;

void precipitation_drawer::prepare(gfx_renderer &renderer, float overcast, std::string const &weather) {
    if (!program) {
        program = std::make_unique<gl::program>(std::vector<std::shared_ptr<gl::shader>>{
            std::make_shared<gl::shader>("precipitation.vert"), std::make_shared<gl::shader>("precipitation.frag")});
    }
    if (!vertex_buffer) {
        if (vertices.empty()) {
            precipitation_mesh::build(18, vertices, coordinates, indices);
        }
        array = std::make_unique<gl::vao>();
        vertex_buffer = std::make_unique<gl::buffer>();
        vertex_buffer->allocate(gl::buffer::array_buffer, vertices.size() * sizeof(glm::vec3), GL_STATIC_DRAW);
        vertex_buffer->upload(gl::buffer::array_buffer, vertices.data(), 0, vertices.size() * sizeof(glm::vec3));
        array->setup_attrib(*vertex_buffer, 0, 3, GL_FLOAT, sizeof(glm::vec3), 0);
        coordinate_buffer = std::make_unique<gl::buffer>();
        coordinate_buffer->allocate(gl::buffer::array_buffer, coordinates.size() * sizeof(glm::vec2), GL_STATIC_DRAW);
        coordinate_buffer->upload(gl::buffer::array_buffer, coordinates.data(), 0,
                                  coordinates.size() * sizeof(glm::vec2));
        array->setup_attrib(*coordinate_buffer, 1, 2, GL_FLOAT, sizeof(glm::vec2), 0);
        index_buffer = std::make_unique<gl::buffer>();
        index_buffer->allocate(gl::buffer::element_array_buffer, indices.size() * sizeof(std::uint16_t), GL_STATIC_DRAW);
        index_buffer->upload(gl::buffer::element_array_buffer, indices.data(), 0, indices.size() * sizeof(std::uint16_t));
        array->setup_ebo(*index_buffer);
        gl::vao::unbind();
    }
    // a season change turns rain into snow at an unchanged overcast
    if (overcast == chosen_overcast && weather == chosen_weather) {
        return;
    }
    chosen_overcast = overcast;
    chosen_weather = weather;
    std::string const suffix = overcast < 1.35f ? "_light" : "_medium";
    if (weather == "rain:") {
        choose_texture(renderer, "fx/rain" + suffix);
    } else if (weather == "snow:") {
        choose_texture(renderer, "fx/snow" + suffix);
    }
}

void precipitation_drawer::choose_texture(gfx_renderer &renderer, std::string const &name) {
    // a missing picture is asked for once: its error line is not repeated with every overcast step
    if (name == chosen_name) {
        return;
    }
    chosen_name = name;
    constexpr int srgb_alpha = GL_SRGB_ALPHA;
    texture = renderer.Lookup_Texture(name, true, srgb_alpha);
}

void precipitation_drawer::draw(gfx_renderer &renderer) {
    // without its picture the mesh would cover the view with the unbound unit's black
    if (!program || !vertex_buffer || texture == 0) {
        return;
    }
    renderer.Use_Texture_On_Unit(0, texture);
    program->bind();
    array->bind();
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
    gl::vao::unbind();
}
