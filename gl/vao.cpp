// Vertex arrays, real or emulated.
#include "gl/vao.h"

#include <glad/gl.h>

#include "gl/bind_record.h"
#include "gl/buffer.h"

namespace gl {

// Read again in every method, so settle it before the first array is created: the constructor
// generates an id and the destructor deletes it by whatever the flag says at that moment.
bool vao::use_vao = true;

namespace {

// Emulated bind and unbind switch off indices 0 to 3 only; an emulated set-up that uses index 4 or
// above needs this raised.
constexpr std::uint32_t emulated_attribute_limit = 4;

void *byte_offset(std::size_t offset) { return reinterpret_cast<void *>(offset); }

} // namespace

vao::vao() {
    if (use_vao) {
        glGenVertexArrays(1, &id);
    }
}

vao::~vao() {
    auto &record = bindings();
    // Forgotten here because bind compares addresses: a later array at the same address would
    // otherwise pass for bound.
    if (record.current_vao == this) {
        record.current_vao = nullptr;
    }
    if (use_vao) {
        glBindVertexArray(0);
        record.buffers[buffer::element_array_buffer] = 0;
        glDeleteVertexArrays(1, &id);
    }
}

void vao::bind() {
    auto &record = bindings();
    if (record.current_vao == this) {
        return;
    }
    record.current_vao = this;
    if (use_vao) {
        glBindVertexArray(id);
        // the element binding is part of the array's state
        record.buffers[buffer::element_array_buffer] = element_buffer != nullptr ? element_buffer->id : 0;
        return;
    }
    for (auto const &entry : attributes) {
        entry.source->bind(buffer::array_buffer);
        glVertexAttribPointer(entry.index, entry.size, entry.type, GL_FALSE, entry.stride, byte_offset(entry.offset));
        glEnableVertexAttribArray(entry.index);
    }
    // Takes the recorded indices to run from 0 without gaps: with two attributes, 2 and 3 left on
    // by another array are switched off.
    for (auto index = static_cast<std::uint32_t>(attributes.size()); index < emulated_attribute_limit; ++index) {
        glDisableVertexAttribArray(index);
    }
    if (element_buffer != nullptr) {
        element_buffer->bind(buffer::element_array_buffer);
    } else {
        buffer::unbind_target(buffer::element_array_buffer);
    }
}

void vao::setup_attrib(buffer const &source, std::uint32_t index, int size, std::uint32_t type, int stride,
                       std::size_t offset) {
    if (use_vao) {
        bind();
        source.bind(buffer::array_buffer);
        glVertexAttribPointer(index, size, type, GL_FALSE, stride, byte_offset(offset));
        glEnableVertexAttribArray(index);
        return;
    }
    // Attribute 0 starts a fresh list, so it must be set up first; repeating the set-up then
    // replaces the entries.
    if (index == 0) {
        attributes.clear();
    }
    attributes.push_back({&source, index, size, type, stride, offset});
    // Makes the next bind replay the list, even if this array was the current one.
    bindings().current_vao = nullptr;
}

void vao::setup_ebo(buffer const &source) {
    // Only the address is kept, so the buffer must outlive this array.
    element_buffer = &source;
    if (use_vao) {
        bind();
        source.bind(buffer::element_array_buffer);
        return;
    }
    bindings().current_vao = nullptr;
}

void vao::unbind() {
    auto &record = bindings();
    record.current_vao = nullptr;
    if (use_vao) {
        glBindVertexArray(0);
        record.buffers[buffer::element_array_buffer] = 0;
        return;
    }
    for (std::uint32_t index = 0; index < emulated_attribute_limit; ++index) {
        glDisableVertexAttribArray(index);
    }
}

} // namespace gl
