// GL buffers through the bind record.
#include "gl/buffer.h"

#include <array>
#include <cstring>

#include <glad/gl.h>

#include "core/settings.h"
#include "gl/bind_record.h"

namespace gl {

namespace {

// Translates small target indices into GL enumerations and filters binds through the thread's
// record. The order here must match buffer::target_index, so that index 12 gives
// GL_UNIFORM_BUFFER, and the record's array uses the same indices. Allocation and transfers bind
// first and leave the buffer bound to that target.
constexpr std::array<GLenum, buffer_target_count> gl_targets{
    GL_ARRAY_BUFFER,         0x92C0 /* GL_ATOMIC_COUNTER_BUFFER */, GL_COPY_READ_BUFFER,
    GL_COPY_WRITE_BUFFER,    0x90EE /* GL_DISPATCH_INDIRECT_BUFFER */, 0x8F3F /* GL_DRAW_INDIRECT_BUFFER */,
    GL_ELEMENT_ARRAY_BUFFER, GL_PIXEL_PACK_BUFFER, GL_PIXEL_UNPACK_BUFFER,
    0x90D2 /* GL_SHADER_STORAGE_BUFFER */, GL_TEXTURE_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER,
    GL_UNIFORM_BUFFER};

} // namespace

// An index outside 0 to 12 throws std::out_of_range.
std::uint32_t buffer::gl_target(int target) { return gl_targets.at(static_cast<std::size_t>(target)); }

buffer::buffer() { glGenBuffers(1, &id); }

buffer::~buffer() {
    // GL may hand a deleted name out again; a stale entry would make bind() skip the new buffer's
    // first bind.
    forget_buffer_name(id);
    glDeleteBuffers(1, &id);
}

void buffer::bind(int target) const {
    auto &bound = bindings().buffers.at(static_cast<std::size_t>(target));
    if (bound == id) {
        return;
    }
    bound = id;
    glBindBuffer(gl_target(target), id);
}

void buffer::allocate(int target, std::size_t size, std::uint32_t usage) {
    bind(target);
    // Replaces any earlier storage; the contents are undefined until upload() writes them.
    glBufferData(gl_target(target), static_cast<GLsizeiptr>(size), nullptr, usage);
}

void buffer::upload(int target, void const *data, std::size_t offset, std::size_t size) {
    bind(target);
    glBufferSubData(gl_target(target), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
}

void buffer::download(int target, void *destination, std::size_t offset, std::size_t size) {
    bind(target);
    // OpenGL ES has no glGetBufferSubData, so the range is mapped for reading there, and also
    // where the loader found no such entry point.
    if (!global_settings().gfx_usegles && glad_glGetBufferSubData != nullptr) {
        glGetBufferSubData(gl_target(target), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
                           destination);
        return;
    }
    auto const *mapped = glMapBufferRange(gl_target(target), static_cast<GLintptr>(offset),
                                          static_cast<GLsizeiptr>(size), GL_MAP_READ_BIT);
    // When mapping fails, the destination keeps its old contents.
    if (mapped != nullptr) {
        std::memcpy(destination, mapped, size);
    }
    glUnmapBuffer(gl_target(target));
}

void buffer::bind_base(int target, std::uint32_t index) {
    glBindBufferBase(gl_target(target), index, id);
    // glBindBufferBase also binds the general target, so the record follows it. The call itself
    // isn't filtered, because the record knows nothing of indexed binding points.
    bindings().buffers.at(static_cast<std::size_t>(target)) = id;
}

void buffer::unbind_target(int target) {
    auto &bound = bindings().buffers.at(static_cast<std::size_t>(target));
    if (bound == 0) {
        return;
    }
    bound = 0;
    glBindBuffer(gl_target(target), 0);
}

void buffer::unbind_all() {
    // Only targets the record shows as bound cost a GL call.
    for (int target = 0; target < buffer_target_count; ++target) {
        unbind_target(target);
    }
}

} // namespace gl
