// The shared stream binding and colour cache of the legacy renderer.
#include "gfx/legacy/legacy_gl_state.h"

#include <cmath>
#include <optional>

#include <glad/gl.h>

#include "core/settings.h"

namespace legacy_gl {

namespace {

// Keeps a record of the vertex arrays and the current colour last given to GL, so drawing code can
// tell what is already set. The record lives in function-local statics shared by the whole
// program, and bind_streams(), disable_streams() and set_colour() change it along with GL. It
// holds only while changes go through here: code that binds a buffer or changes the colour by
// other means has to call the matching forget function afterwards.
constexpr GLsizei vertex_stride = 48;
// Byte offsets within a 48-byte vertex: three position floats fill 0 to 11, three normal floats 12
// to 23, and the texture coordinates start at 24.
constexpr std::uint64_t normal_offset = 12;
constexpr std::uint64_t texture_offset = 24;

// While a buffer is bound to GL_ARRAY_BUFFER, GL reads the pointer argument as a byte offset into
// it.
void const *at(std::uint64_t offset) { return reinterpret_cast<void const *>(static_cast<std::uintptr_t>(offset)); }

// Empty means the current colour is unknown, so the next set_colour() sends its colour whatever it
// is.
std::optional<glm::vec4> &cached_colour() {
    static std::optional<glm::vec4> colour;
    return colour;
}

void switch_array(GLenum array, bool on) {
    if (on) {
        glEnableClientState(array);
    } else {
        glDisableClientState(array);
    }
}

} // namespace

double zoom() {
    auto const scale = static_cast<double>(global_settings().view_scale);
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

stream_state &streams() {
    static stream_state state;
    return state;
}

// A stream whose flag is missing is switched off, so nothing lingers from an earlier call: flags
// 11 (1 + 2 + 8) turn on positions, normals and coordinates and turn colours off.
void bind_streams(unsigned int flags, std::uint64_t base, std::vector<unsigned int> const &units) {
    auto &state = streams();
    if ((flags & 1) != 0) {
        glVertexPointer(3, GL_FLOAT, vertex_stride, at(base));
    }
    switch_array(GL_VERTEX_ARRAY, (flags & 1) != 0);
    if ((flags & 2) != 0) {
        glNormalPointer(GL_FLOAT, vertex_stride, at(base + normal_offset));
    }
    switch_array(GL_NORMAL_ARRAY, (flags & 2) != 0);
    if ((flags & 4) != 0) {
        glColorPointer(3, GL_FLOAT, vertex_stride, at(base + normal_offset));
    }
    switch_array(GL_COLOR_ARRAY, (flags & 4) != 0);
    if ((flags & 8) != 0) {
        // Each texture unit has its own coordinate array, reached only while that unit is the
        // active client unit.
        for (auto const unit : units) {
            glClientActiveTexture(GL_TEXTURE0 + unit);
            glTexCoordPointer(2, GL_FLOAT, vertex_stride, at(base + texture_offset));
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        // Remembered so that disable_streams() can switch off these units without being given the
        // list.
        state.coordinate_units = units;
    } else {
        for (auto const unit : units) {
            glClientActiveTexture(GL_TEXTURE0 + unit);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        state.coordinate_units.clear();
    }
    state.stream_flags = flags;
}

void disable_streams() {
    auto &state = streams();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    for (auto const unit : state.coordinate_units) {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    state.coordinate_units.clear();
}

void forget_bound_buffer() {
    auto &state = streams();
    state.bound_buffer = 0;
    state.stream_flags = 0;
}

void set_colour(glm::vec4 const &colour) {
    auto &cached = cached_colour();
    if (cached && *cached == colour && global_settings().usevbo) {
        return;
    }
    cached = colour;
    glColor4f(colour.r, colour.g, colour.b, colour.a);
}

void forget_colour() { cached_colour().reset(); }

} // namespace legacy_gl
