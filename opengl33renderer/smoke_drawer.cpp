// Smoke particles as camera-facing quads.
#include "opengl33renderer/smoke_drawer.h"

#include <algorithm>
#include <cmath>

#include <glad/gl.h>
#include <glm/geometric.hpp>

#include "core/settings.h"
#include "gfx/view_volume.h"
#include "gl/buffer.h"
#include "gl/program.h"
#include "gl/shader.h"
#include "gl/vao.h"
#include "simulation/smoke_source.h"

namespace {

// Turns smoke particles into textured quads facing the camera and draws them in one call. Update
// culls and sorts the sources, expands each particle of the remaining ones into six vertices and
// uploads them; draw then issues whatever update left in the shared vertex list. Update therefore
// has to run first, and an empty list makes draw return 0. Both do nothing while the smoke setting
// is off.
struct template_vertex {
    float x, y, z, u, v;
};
constexpr template_vertex billboard_template[6] = {{-0.5f, -0.5f, 0.f, 0.f, 0.f}, {0.5f, -0.5f, 0.f, 1.f, 0.f},
                                                  {0.5f, 0.5f, 0.f, 1.f, 1.f},   {-0.5f, -0.5f, 0.f, 0.f, 0.f},
                                                  {0.5f, 0.5f, 0.f, 1.f, 1.f},   {-0.5f, 0.5f, 0.f, 0.f, 1.f}};
constexpr std::size_t growth_step = 256 * 6;

} // namespace

smoke_drawer::smoke_drawer() = default;
smoke_drawer::~smoke_drawer() = default;

void smoke_drawer::update(std::vector<smoke_source> const &sources, gfx::view_volume const &volume,
                          glm::dvec3 const &camera, glm::mat3 const &camera_rotation, glm::vec3 const &light) {
    if (!global_settings().gfx_smoke) {
        return;
    }
    vertices.clear();
    std::vector<std::pair<double, smoke_source const *>> visible;
    for (auto const &source : sources) {
        if (volume.sphere_inside(source.bounding_centre - camera, source.bounding_radius)) {
            // Sources are ranked by the near edge of their bounding sphere, not its centre: one 10
            // away with radius 4 ranks at 6, ahead of one 8 away with radius 1 at 7. The value is
            // negative when the camera is inside the sphere.
            visible.emplace_back(glm::length(source.bounding_centre - camera) - source.bounding_radius, &source);
        }
    }
    std::sort(visible.begin(), visible.end(), [](auto const &a, auto const &b) { return a.first < b.first; });
    for (auto const &[distance, source] : visible) {
        auto const colour = glm::clamp(light * source->initializer.colour, 0.f, 1.f);
        for (auto const &particle : source->particles) {
            // Room grows by 1536 vertices, or 256 particles, at a time, and clearing the list
            // keeps it for later frames.
            if (vertices.capacity() < vertices.size() + 6) {
                vertices.reserve(vertices.size() + growth_step);
            }
            auto const alpha = std::clamp(particle.opacity, 0.f, 1.f);
            auto const c = std::cos(particle.rotation);
            auto const s = std::sin(particle.rotation);
            // The subtraction is done in doubles before narrowing to float, so positions far from
            // the world origin keep their precision near the camera.
            auto const centre = glm::vec3(particle.position - camera);
            for (auto const &corner : billboard_template) {
                // The corner turns within the quad's own plane before camera_rotation makes it
                // face the viewer. A quarter turn takes (0.5, 0.5) to (-0.5, 0.5).
                glm::vec3 const turned{corner.x * c - corner.y * s, corner.x * s + corner.y * c, corner.z};
                vertices.push_back({camera_rotation * (turned * particle.size) + centre, glm::vec4(colour, alpha),
                                    {corner.u, corner.v}});
            }
        }
    }
    if (vertices.empty()) {
        return;
    }
    if (!buffer) {
        buffer = std::make_unique<gl::buffer>();
    }
    // GPU storage is reallocated only when the list outgrows the largest size so far; smaller
    // lists overwrite its start.
    if (vertices.size() > capacity) {
        capacity = vertices.size();
        buffer->allocate(gl::buffer::array_buffer, capacity * sizeof(vertex), GL_STREAM_DRAW);
    }
    buffer->upload(gl::buffer::array_buffer, vertices.data(), 0, vertices.size() * sizeof(vertex));
}

std::size_t smoke_drawer::draw() {
    if (!global_settings().gfx_smoke || !buffer || vertices.empty()) {
        return 0;
    }
    if (!array) {
        array = std::make_unique<gl::vao>();
        array->setup_attrib(*buffer, 0, 3, GL_FLOAT, sizeof(vertex), 0);
        // Byte offsets follow the vertex struct: 12 bytes of position, then 16 of colour, which
        // puts the texture coordinates at 28.
        array->setup_attrib(*buffer, 1, 4, GL_FLOAT, sizeof(vertex), 12);
        array->setup_attrib(*buffer, 2, 2, GL_FLOAT, sizeof(vertex), 28);
        program = std::make_unique<gl::program>(std::vector<std::shared_ptr<gl::shader>>{
            std::make_shared<gl::shader>("smoke.vert"), std::make_shared<gl::shader>("smoke.frag")});
    }
    array->bind();
    program->bind();
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    gl::program::unbind();
    gl::vao::unbind();
    return vertices.size() / 6;
}
