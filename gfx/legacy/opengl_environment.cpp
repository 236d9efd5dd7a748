// The legacy environment helpers: sky-dome, precipitation and smoke buffers drawn from client-state arrays.
#include "gfx/legacy/opengl_renderer.h"

#include <algorithm>
#include <cmath>

#include <glad/gl.h>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "core/logs.h"
#include "core/settings.h"
#include "gfx/geometry_bank.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/transform_stacks.h"
#include "resources/texture.h"
#include "simulation/particle_registry.h"
#include "simulation/scene_environment.h"
#include "simulation/smoke_source.h"

namespace {

// Draws the sky dome, the precipitation layer and the smoke billboards from GL buffers of their
// own. Each effect has an update method that creates or fills its buffers and a draw method that
// does nothing while they are missing, so the update has to come first. A draw saves the client
// array state, points the arrays at its own buffers, draws and restores the state, then leaves
// both buffer targets unbound. A buffer name of 0 marks a buffer as absent; Release_Helper_Buffers
// returns them all to that state.
struct quad_corner {
    float x, y, z, u, v;
};
// The corners every smoke billboard is made of.
constexpr quad_corner global_quad[4] = {
    {-0.5f, -0.5f, 0.f, 0.f, 0.f}, {0.5f, -0.5f, 0.f, 1.f, 0.f}, {0.5f, 0.5f, 0.f, 1.f, 1.f}, {-0.5f, 0.5f, 0.f, 0.f, 1.f}};

void const *at(std::size_t offset) { return reinterpret_cast<void const *>(offset); }

// The new buffer is still bound to its target on return; callers unbind after making their last
// one. The size is passed in bytes, so 100 elements of 12 bytes allocate 1200.
template <typename element>
GLuint make_buffer(GLenum target, std::vector<element> const &data, GLenum usage) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(element)), data.data(), usage);
    return name;
}

// Resetting the name makes the next update create the buffer again and turns a second delete into
// a no-op.
void delete_buffer(std::uint32_t &name) {
    if (name != 0) {
        glDeleteBuffers(1, &name);
        name = 0;
    }
}

// Every helper leaves both buffer targets empty; the banks then bind theirs again.
void unbind_buffers() {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    legacy_gl::forget_bound_buffer();
}

// An array left on by a bank draw would otherwise be read during the helper's draw through its old
// pointer.
void disable_coordinates(std::vector<unsigned int> const &units) {
    for (auto const unit : units) {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

// Clamped before the cast, since converting a float outside the byte's range is undefined in C++:
// 300 becomes 255 and -4 becomes 0. Fractions are cut off.
std::uint8_t colour_byte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.f, 255.f)); }

} // namespace

void opengl_renderer::Update_Sky_Dome() {
    auto &dome = global_environment().dome;
    if (sky.indices == 0) {
        sky.indices = make_buffer(GL_ELEMENT_ARRAY_BUFFER, dome.indices(), GL_STATIC_DRAW);
        // Kept for Draw_Sky_Dome, which does not ask the dome for its index list.
        sky.index_count = dome.indices().size();
    }
    if (sky.vertices == 0) {
        sky.vertices = make_buffer(GL_ARRAY_BUFFER, dome.vertices(), GL_STATIC_DRAW);
    }
    if (sky.colours == 0) {
        sky.colours = make_buffer(GL_ARRAY_BUFFER, dome.colours(), GL_DYNAMIC_DRAW);
    }
    // Shape and indices are uploaded once; only the colours are rewritten. glBufferSubData cannot
    // enlarge a buffer, so the dome must not have more colours now than when the buffer was made.
    // Clearing the flag limits each change to one upload.
    if (dome.colours_changed) {
        glBindBuffer(GL_ARRAY_BUFFER, sky.colours);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(dome.colours().size() * sizeof(glm::vec3)),
                        dome.colours().data());
        dome.colours_changed = false;
    }
    unbind_buffers();
}

void opengl_renderer::Draw_Sky_Dome() {
    if (sky.indices == 0 || sky.vertices == 0 || sky.colours == 0) {
        return;
    }
    // Saves the array switches and pointers that the lines below replace; glPopClientAttrib brings
    // them back for the other drawing code.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, sky.vertices);
    // A pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment, so each buffer
    // is bound right before its own pointer is set.
    glVertexPointer(3, GL_FLOAT, sizeof(glm::vec3), at(0));
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, sky.colours);
    glColorPointer(3, GL_FLOAT, sizeof(glm::vec3), at(0));
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    disable_coordinates(banks->units());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sky.indices);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sky.index_count), GL_UNSIGNED_SHORT, at(0));
    glPopClientAttrib();
    unbind_buffers();
    legacy_gl::forget_colour();
}

void opengl_renderer::Update_Precipitation() {
    auto &mesh = precipitation;
    // Built once and kept in memory, so buffers that were released can be filled again without a
    // new build.
    if (mesh.vertices.empty()) {
        precipitation_mesh::build(18, mesh.vertices, mesh.coordinates, mesh.indices);
    }
    if (mesh.vertex_buffer == 0) {
        mesh.vertex_buffer = make_buffer(GL_ARRAY_BUFFER, mesh.vertices, GL_STATIC_DRAW);
        mesh.coordinate_buffer = make_buffer(GL_ARRAY_BUFFER, mesh.coordinates, GL_STATIC_DRAW);
        mesh.index_buffer = make_buffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices, GL_STATIC_DRAW);
        unbind_buffers();
    }
    auto const &settings = global_settings();
    // Runs on every update, unlike the buffers, because overcast and weather can change while the
    // mesh stays the same.
    mesh.picture.prepare(*this, settings.overcast, settings.weather);
}

void opengl_renderer::Draw_Precipitation(int unit) {
    auto const &mesh = precipitation;
    // fixed-function GL would paint the layer untextured
    if (mesh.picture.texture == 0 || mesh.vertex_buffer == 0 || unit < 0) {
        return;
    }
    Use_Texture_On_Unit(unit, mesh.picture.texture);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertex_buffer);
    glVertexPointer(3, GL_FLOAT, sizeof(glm::vec3), at(0));
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    disable_coordinates(banks->units());
    glBindBuffer(GL_ARRAY_BUFFER, mesh.coordinate_buffer);
    glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glTexCoordPointer(2, GL_FLOAT, sizeof(glm::vec2), at(0));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    auto &stacks = gfx::global_transform_stacks();
    // Each unit has its own texture matrix, so the unit is selected before the stack switches to
    // texture mode. The layer moves by shifting its texture coordinates along the second axis; the
    // buffers stay as they are.
    opengl_texture::select_unit(unit);
    stacks.mode = gfx::transform_stacks::texture;
    stacks.push();
    stacks.translate(0.f, global_environment().precipitation.scroll_offset, 0.f);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.index_buffer);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_SHORT, at(0));
    stacks.pop();
    stacks.mode = gfx::transform_stacks::modelview;
    // GL's matrix mode returns to modelview together with the stack's, otherwise later matrix
    // calls would change the texture matrix.
    glMatrixMode(GL_MODELVIEW);
    opengl_texture::select_unit(diffuse_unit);
    glPopClientAttrib();
    unbind_buffers();
}

void opengl_renderer::Update_Smoke(renderpass_config const &pass) {
    auto const &settings = global_settings();
    // Emptied before the setting is checked, so switching smoke off also leaves Draw_Smoke nothing
    // from an earlier frame.
    smoke.vertices.clear();
    if (!settings.gfx_smoke) {
        return;
    }
    std::vector<std::pair<double, smoke_source const *>> visible;
    for (auto const &source : simulation::particle_registry.sources()) {
        // The culling volume is relative to the pass's camera, so the source's centre is made
        // relative too.
        if (pass.volume.sphere_inside(source.bounding_centre - pass.camera, source.bounding_radius)) {
            // The sort key is the distance to the near side of the bounding sphere and turns
            // negative when the camera is inside it: a centre 10 away with radius 15 gives -5.
            visible.emplace_back(glm::length(source.bounding_centre - pass.camera) - source.bounding_radius, &source);
        }
    }
    std::stable_sort(visible.begin(), visible.end(), [](auto const &a, auto const &b) { return a.first < b.first; });
    // For a pure rotation the transpose is the inverse, so this turns view axes into world axes.
    // Corners laid out in the view plane therefore face the camera.
    glm::mat3 const camera_basis = glm::transpose(glm::mat3(pass.modelview));
    auto const light = 0.35f * glm::vec3(settings.daylight.diffuse) + glm::vec3(settings.daylight.ambient);
    for (auto const &[distance, source] : visible) {
        // Scaled to the byte range here; colour_byte() cuts off what the light pushes beyond 255.
        auto const tint = light * source->initializer.colour * 255.f;
        for (auto const &particle : source->particles) {
            std::array<std::uint8_t, 4> const colour{colour_byte(tint.r), colour_byte(tint.g), colour_byte(tint.b),
                                                     colour_byte(255.f * particle.opacity)};
            auto const c = std::cos(particle.rotation);
            auto const s = std::sin(particle.rotation);
            auto const centre = glm::vec3(particle.position - pass.camera);
            for (auto const &corner : global_quad) {
                // Turns the corner in the billboard's own plane before it is scaled and faced to
                // the camera. A quarter turn takes (-0.5, -0.5) to (0.5, -0.5).
                glm::vec3 const turned{corner.x * c - corner.y * s, corner.x * s + corner.y * c, corner.z};
                smoke.vertices.push_back(
                    {camera_basis * (turned * particle.size) + centre, colour, {corner.u, corner.v}, 0});
            }
        }
    }
    if (smoke.vertices.empty()) {
        return;
    }
    // The buffer is made anew only when the vertices outgrow it. It takes the vector's capacity
    // rather than its size, so a few more particles in a later frame fit without another
    // allocation.
    if (smoke.vertices.size() > smoke.capacity || smoke.buffer == 0) {
        delete_buffer(smoke.buffer);
        smoke.capacity = smoke.vertices.capacity();
        glGenBuffers(1, &smoke.buffer);
        glBindBuffer(GL_ARRAY_BUFFER, smoke.buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(smoke.capacity * sizeof(smoke_vertex)), nullptr,
                     GL_DYNAMIC_DRAW);
        // With the name and capacity back at 0, Draw_Smoke draws nothing and the next update that
        // has vertices tries again.
        if (glGetError() == GL_OUT_OF_MEMORY) {
            report_error("openGL error: out of memory; failed to create a geometry buffer", log_types::generic);
            delete_buffer(smoke.buffer);
            smoke.capacity = 0;
            unbind_buffers();
            return;
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, smoke.buffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(smoke.vertices.size() * sizeof(smoke_vertex)),
                    smoke.vertices.data());
    unbind_buffers();
}

std::size_t opengl_renderer::Draw_Smoke(int unit) {
    if (!global_settings().gfx_smoke || smoke.vertices.empty() || smoke.buffer == 0) {
        return 0;
    }
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, smoke.buffer);
    glVertexPointer(3, GL_FLOAT, sizeof(smoke_vertex), at(0));
    glEnableClientState(GL_VERTEX_ARRAY);
    // Offsets within smoke_vertex: position at 0, four colour bytes at 12, texture coordinates at
    // 16. GL maps colour bytes 0 to 255 onto 0 to 1, so opacity travels in the fourth byte.
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(smoke_vertex), at(12));
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    disable_coordinates(banks->units());
    glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(std::max(unit, 0)));
    glTexCoordPointer(2, GL_FLOAT, sizeof(smoke_vertex), at(16));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(smoke.vertices.size()));
    glPopClientAttrib();
    unbind_buffers();
    legacy_gl::forget_colour();
    // Four vertices make one particle, so 40 vertices count as 10.
    return smoke.vertices.size() / 4;
}

// Needs the GL context that owns the buffers to be current. The vertex lists in memory stay, and
// the update methods fill new buffers because the names are 0 again.
void opengl_renderer::Release_Helper_Buffers() {
    delete_buffer(smoke.buffer);
    smoke.capacity = 0;
    delete_buffer(precipitation.vertex_buffer);
    delete_buffer(precipitation.coordinate_buffer);
    delete_buffer(precipitation.index_buffer);
    delete_buffer(sky.indices);
    delete_buffer(sky.vertices);
    delete_buffer(sky.colours);
}
