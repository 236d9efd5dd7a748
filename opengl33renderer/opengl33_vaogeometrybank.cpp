// The vertex-array geometry bank.
#include "opengl33renderer/opengl33_vaogeometrybank.h"

#include <new>

#include <glad/gl.h>

#include "core/logs.h"
#include "gl/buffer.h"
#include "gl/capabilities.h"
#include "gl/vao.h"

namespace gfx {

namespace {

constexpr std::size_t vertex_size = sizeof(mesh_vertex);
constexpr std::size_t index_size = sizeof(std::uint32_t);
// The attribute table relies on this size: 3 + 3 + 2 + 4 floats make 12 floats, or 48 bytes, with
// no padding.
static_assert(vertex_size == 48);

// `size` counts floats, while `offset` is in bytes from the start of a vertex.
struct attribute_layout {
    std::uint32_t index;
    int size;
    std::size_t offset;
};

constexpr attribute_layout attribute_layouts[] = {{0, 3, 0}, {1, 3, 12}, {2, 2, 24}, {3, 4, 32}};

// Called straight after an allocation, so that a failure surfaces as std::bad_alloc from the draw
// that triggered the build.
void check_out_of_memory(char const *what) {
    if (glGetError() != GL_OUT_OF_MEMORY) {
        return;
    }
    report_error(std::string("openGL error: out of memory; failed to create a geometry ") + what,
                 log_types::generic);
    throw std::bad_alloc();
}

// With a buffer bound, OpenGL reads these pointer arguments as byte offsets into it.
void *byte_offset(std::uint64_t offset) { return reinterpret_cast<void *>(static_cast<std::uintptr_t>(offset)); }

} // namespace

opengl33_vaogeometrybank::opengl33_vaogeometrybank() = default;

opengl33_vaogeometrybank::~opengl33_vaogeometrybank() { drop_gpu_data(); }

// Records run parallel to the chunks. All chunks share one packed buffer, so a new one invalidates
// the layout; the next draw rebuilds it.
void opengl33_vaogeometrybank::chunk_added(geometry_ref) {
    chunk_records.emplace_back();
    drop_gpu_data();
}

void opengl33_vaogeometrybank::chunk_changed(geometry_ref chunk) {
    // Chunk references count from one. A zero wraps around to a huge index, and at() throws.
    auto &record = chunk_records.at(chunk.chunk - 1);
    record.uploaded = false;
    // With the same vertex count the chunk still fits its slot and is simply uploaded again at the
    // next draw; otherwise the chunks behind it would have to move, so everything is dropped.
    if (record.vertex_count != chunks.at(chunk.chunk - 1).vertices.size()) {
        drop_gpu_data();
    }
}

void opengl33_vaogeometrybank::drop_gpu_data() {
    vertex_array.reset();
    vertex_buffer.reset();
    index_buffer.reset();
}

void opengl33_vaogeometrybank::build_gpu_data() {
    // An existing vertex buffer is the sign that the layout is current, which makes this cheap to
    // call before each draw.
    if (vertex_buffer || chunks.empty()) {
        return;
    }
    std::uint64_t vertices = 0;
    std::uint64_t indices = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        auto const vertex_count = chunks[i].vertices.size();
        auto const index_count = chunks[i].indices.size();
        // Chunks are packed back to back. With 4 vertices and 6 indices in the first and 3 of each
        // in the second, the second starts at vertex 4 and index 6. The storage is new, so each
        // chunk must be uploaded again.
        chunk_records[i] = {vertices, vertex_count, indices, index_count, false};
        vertices += vertex_count;
        indices += index_count;
    }
    if (vertices == 0) {
        return;
    }
    if (!vertex_array) {
        vertex_array = std::make_unique<gl::vao>();
    }
    // The element buffer binding is part of the vertex array's state, so the array has to be bound
    // before the index buffer is attached or unbound.
    vertex_array->bind();
    if (indices > 0) {
        index_buffer = std::make_unique<gl::buffer>();
        index_buffer->allocate(gl::buffer::element_array_buffer, indices * index_size, GL_STATIC_DRAW);
        check_out_of_memory("index buffer");
        vertex_array->setup_ebo(*index_buffer);
    } else {
        gl::buffer::unbind_target(gl::buffer::element_array_buffer);
    }
    vertex_buffer = std::make_unique<gl::buffer>();
    vertex_buffer->allocate(gl::buffer::array_buffer, vertices * vertex_size, GL_STATIC_DRAW);
    check_out_of_memory("buffer");
    setup_attributes(0);
}

void opengl33_vaogeometrybank::setup_attributes(std::uint64_t base_vertex) {
    // Remembers where the attribute pointers start, so the draw paths can tell whether they must
    // be moved.
    attribute_base = base_vertex;
    for (auto const &layout : attribute_layouts) {
        vertex_array->setup_attrib(*vertex_buffer, layout.index, layout.size, GL_FLOAT, static_cast<int>(vertex_size),
                                   layout.offset + base_vertex * vertex_size);
    }
}

void opengl33_vaogeometrybank::upload_chunk(geometry_chunk const &chunk, chunk_record &record) {
    // Bound first so that binding the index buffer for the upload cannot alter another vertex
    // array.
    vertex_array->bind();
    if (!chunk.indices.empty()) {
        index_buffer->upload(gl::buffer::element_array_buffer, chunk.indices.data(), record.index_offset * index_size,
                             record.index_count * index_size);
    }
    vertex_buffer->upload(gl::buffer::array_buffer, chunk.vertices.data(), record.vertex_offset * vertex_size,
                          record.vertex_count * vertex_size);
    record.uploaded = true;
}

// Indices are relative to their chunk, so its vertex offset must be added, either by the draw call
// or by moving the attributes.
void opengl33_vaogeometrybank::draw_indexed(geometry_chunk const &chunk, chunk_record const &record) {
    auto const &capabilities = gl::capabilities();
    auto const count = static_cast<GLsizei>(record.index_count);
    auto const *first_index = byte_offset(record.index_offset * index_size);
    auto const end = static_cast<GLuint>(record.vertex_count);
    if (capabilities.draw_base_vertex) {
        vertex_array->bind();
        glDrawRangeElementsBaseVertex(chunk.type, 0, end, count, GL_UNSIGNED_INT, first_index,
                                      static_cast<GLint>(record.vertex_offset));
    } else if (capabilities.draw_base_vertex_oes) {
        vertex_array->bind();
        glDrawElementsBaseVertexOES(chunk.type, count, GL_UNSIGNED_INT, first_index,
                                    static_cast<GLint>(record.vertex_offset));
    } else {
        // without base-vertex draws the attributes themselves start at the chunk
        if (attribute_base != record.vertex_offset) {
            setup_attributes(record.vertex_offset);
        }
        vertex_array->bind();
        glDrawRangeElements(chunk.type, 0, end, count, GL_UNSIGNED_INT, first_index);
    }
}

// Builds the buffers and uploads the chunk on first use, then returns the number of primitives
// drawn. The record is read after the build because the build refreshes its counts; an empty chunk
// returns 0.
std::uint64_t opengl33_vaogeometrybank::draw_chunk(geometry_ref chunk, std::vector<unsigned int> const &,
                                                   unsigned int) {
    build_gpu_data();
    auto &record = chunk_records.at(chunk.chunk - 1);
    if (record.vertex_count == 0) {
        return 0;
    }
    auto const &source = chunks.at(chunk.chunk - 1);
    if (!record.uploaded) {
        upload_chunk(source, record);
    }
    if (record.index_count == 0) {
        // glDrawArrays below takes a first vertex counted from the start of the buffer, so a base
        // left by an earlier indexed draw would be added on top of it.
        if (attribute_base != 0) {
            setup_attributes(0);
        }
        vertex_array->bind();
        glDrawArrays(source.type, static_cast<GLint>(record.vertex_offset), static_cast<GLsizei>(record.vertex_count));
        return counted_primitives(source.type, record.vertex_count);
    }
    draw_indexed(source, record);
    return counted_primitives(source.type, record.index_count);
}

} // namespace gfx
