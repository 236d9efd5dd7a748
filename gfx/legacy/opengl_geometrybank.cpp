// Vertex-buffer and display-list banks of the legacy renderer.
#include "gfx/legacy/opengl_geometrybank.h"

#include <glad/gl.h>

#include "core/logs.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gl/capabilities.h"

namespace gfx {

namespace {

// Draws chunks of geometry in two ways. The vertex-buffer bank packs all its chunks into one
// vertex and one index buffer, laid out on the first draw and filled chunk by chunk as each is
// drawn. The display-list bank compiles a chunk into a list of its own when it is drawn and
// replays that list until the chunk or its stream flags change. Edits only throw GPU data away or
// mark it stale; the next draw_chunk makes it again. The binding and colour state in legacy_gl
// must be kept in step with what the banks do to GL.
constexpr std::uint64_t vertex_bytes = 48;
constexpr std::uint64_t index_bytes = 4;

// With an index buffer bound, GL reads the pointer argument of an indexed draw as a byte offset
// into that buffer, hence the cast.
void const *at(std::uint64_t offset) { return reinterpret_cast<void const *>(static_cast<std::uintptr_t>(offset)); }

// The reported size of a buffer cannot exceed what GL takes.
GLsizeiptr byte_size(std::uint64_t count, std::uint64_t unit) { return static_cast<GLsizeiptr>(count * unit); }

} // namespace

opengl_vbogeometrybank::~opengl_vbogeometrybank() { release(); }

// Buffers sized for the old set have no room for the new chunk, so they go and the next draw lays
// out all chunks again.
void opengl_vbogeometrybank::chunk_added(geometry_ref) {
    chunk_records.emplace_back();
    release();
}

void opengl_vbogeometrybank::chunk_changed(geometry_ref chunk) {
    // Chunk handles count from 1 and 0 means none, so handle n owns element n - 1.
    if (chunk.chunk == 0 || chunk.chunk > chunk_records.size()) {
        return;
    }
    auto &record = chunk_records[chunk.chunk - 1];
    record.uploaded = false;
    // A different vertex count shifts the offsets of the chunks behind this one, so the whole
    // layout is dropped. With an equal count the chunk keeps its place and is only copied again at
    // its next draw.
    if (record.vertex_count != chunks[chunk.chunk - 1].vertices.size()) {
        release();
    }
}

bool opengl_vbogeometrybank::create_buffers() {
    // A non-zero vertex_name means the buffers exist and the offsets in the records match them.
    if (vertex_name != 0) {
        return true;
    }
    if (chunks.empty()) {
        return false;
    }
    chunk_records.resize(chunks.size());
    std::uint64_t vertices = 0;
    std::uint64_t indices = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        // Offsets are running totals. Chunks of 4 vertices with 6 indices and 3 vertices with 3
        // indices give the second one vertex offset 4 (byte 192) and index offset 6 (byte 24), in
        // buffers of 336 and 36 bytes.
        chunk_records[i] = {vertices, chunks[i].vertices.size(), indices, chunks[i].indices.size(), false};
        vertices += chunks[i].vertices.size();
        indices += chunks[i].indices.size();
    }
    if (vertices == 0) {
        return false;
    }
    // An index name can be left from an attempt that got no vertex name; it is used again rather
    // than leaked.
    if (indices > 0 && index_name == 0) {
        glGenBuffers(1, &index_name);
        if (index_name == 0) {
            return false;
        }
    }
    glGenBuffers(1, &vertex_name);
    if (vertex_name == 0) {
        return false;
    }
    bind_buffers();
    if (index_name != 0) {
        // A null source only reserves the storage; upload() fills each chunk's range later.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, byte_size(indices, index_bytes), nullptr, GL_STATIC_DRAW);
        if (glGetError() == GL_OUT_OF_MEMORY) {
            report_error("openGL error: out of memory; failed to create a geometry index buffer", log_types::generic);
            release();
            return false;
        }
    }
    glBufferData(GL_ARRAY_BUFFER, byte_size(vertices, vertex_bytes), nullptr, GL_STATIC_DRAW);
    if (glGetError() == GL_OUT_OF_MEMORY) {
        report_error("openGL error: out of memory; failed to create a geometry buffer", log_types::generic);
        release();
        return false;
    }
    return true;
}

void opengl_vbogeometrybank::bind_buffers() {
    glBindBuffer(GL_ARRAY_BUFFER, vertex_name);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_name);
    auto &state = legacy_gl::streams();
    state.bound_buffer = vertex_name;
    // Stream pointers keep reading from the buffer that was bound when they were set, so zeroing
    // the flags makes the next draw that uses streams set them again.
    state.stream_flags = 0;
}

// Writes to whatever buffers are bound, so draw_chunk calls it only after making sure they are
// this bank's.
void opengl_vbogeometrybank::upload(geometry_chunk const &chunk, chunk_record &record) const {
    if (!chunk.indices.empty()) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, byte_size(record.index_offset, index_bytes),
                        byte_size(chunk.indices.size(), index_bytes), chunk.indices.data());
    }
    glBufferSubData(GL_ARRAY_BUFFER, byte_size(record.vertex_offset, vertex_bytes),
                    byte_size(chunk.vertices.size(), vertex_bytes), chunk.vertices.data());
    record.uploaded = true;
}

std::uint64_t opengl_vbogeometrybank::draw_chunk(geometry_ref chunk, std::vector<unsigned int> const &units,
                                                 unsigned int stream_flags) {
    if (chunk.chunk == 0 || chunk.chunk > chunks.size() || !create_buffers()) {
        return 0;
    }
    auto const &source = chunks[chunk.chunk - 1];
    auto &record = chunk_records[chunk.chunk - 1];
    if (record.vertex_count == 0) {
        return 0;
    }
    auto &state = legacy_gl::streams();
    // The two buffers are bound together, so comparing the vertex buffer's name answers for the
    // index buffer too.
    if (state.bound_buffer != vertex_name) {
        bind_buffers();
    }
    if (!record.uploaded) {
        upload(source, record);
    }
    auto const vertex_count = static_cast<GLuint>(record.vertex_count);
    if (record.index_count > 0) {
        auto const count = static_cast<GLsizei>(record.index_count);
        auto const *offset = at(record.index_offset * index_bytes);
        // Indices count from the chunk's own first vertex. Here GL adds vertex_offset to each, so
        // the stream pointers stay at the start of the buffer and chunks drawn in a row with the
        // same flags share them.
        if (gl::capabilities().draw_base_vertex) {
            if (state.stream_flags != stream_flags) {
                legacy_gl::bind_streams(stream_flags, 0, units);
            }
            glDrawRangeElementsBaseVertex(source.type, 0, vertex_count, count, GL_UNSIGNED_INT, offset,
                                          static_cast<GLint>(record.vertex_offset));
        } else {
            // Without a base vertex the pointers themselves move to the chunk's first vertex, for
            // example to byte 192 for vertex offset 4.
            legacy_gl::bind_streams(stream_flags, record.vertex_offset * vertex_bytes, units);
            glDrawRangeElements(source.type, 0, vertex_count, count, GL_UNSIGNED_INT, offset);
            // These pointers suit this chunk alone; flags left standing would let the next draw
            // take them for pointers to the buffer's start.
            state.stream_flags = 0;
        }
    } else {
        if (state.stream_flags != stream_flags) {
            legacy_gl::bind_streams(stream_flags, 0, units);
        }
        glDrawArrays(source.type, static_cast<GLint>(record.vertex_offset), static_cast<GLsizei>(vertex_count));
    }
    // Drawing with a colour array leaves GL's current colour undefined, so a remembered colour can
    // no longer be relied on.
    if ((stream_flags & 4) != 0) {
        legacy_gl::forget_colour();
    }
    return counted_primitives(source.type, record.index_count > 0 ? record.index_count : record.vertex_count);
}

void opengl_vbogeometrybank::release() {
    auto &state = legacy_gl::streams();
    // Has to be worked out before vertex_name is zeroed below. GL may hand out a deleted name
    // again, and a stale bound_buffer would then match a new, unbound buffer.
    bool const bound = vertex_name != 0 && state.bound_buffer == vertex_name;
    if (index_name != 0) {
        glDeleteBuffers(1, &index_name);
        index_name = 0;
    }
    if (vertex_name != 0) {
        glDeleteBuffers(1, &vertex_name);
        vertex_name = 0;
    }
    if (bound) {
        legacy_gl::disable_streams();
        legacy_gl::forget_bound_buffer();
    }
}

opengl_dlgeometrybank::~opengl_dlgeometrybank() { drop_gpu_data(); }

void opengl_dlgeometrybank::chunk_added(geometry_ref) { chunk_records.emplace_back(); }

// Leaves primitive_count as it was; compile() sets it anew.
void opengl_dlgeometrybank::delete_list(chunk_record &record) {
    if (record.list != 0) {
        glDeleteLists(record.list, 1);
    }
    record.list = 0;
    record.stream_flags = 0;
}

void opengl_dlgeometrybank::chunk_changed(geometry_ref chunk) {
    if (chunk.chunk != 0 && chunk.chunk <= chunk_records.size()) {
        delete_list(chunk_records[chunk.chunk - 1]);
    }
}

void opengl_dlgeometrybank::drop_gpu_data() {
    for (auto &record : chunk_records) {
        delete_list(record);
    }
}

void opengl_dlgeometrybank::compile(geometry_chunk const &chunk, chunk_record &record,
                                    std::vector<unsigned int> const &units, unsigned int stream_flags) const {
    auto const emit = [&](gfx::mesh_vertex const &vertex) {
        if ((stream_flags & 2) != 0) {
            glNormal3f(vertex.normal.x, vertex.normal.y, vertex.normal.z);
        } else if ((stream_flags & 4) != 0) {
            legacy_gl::set_colour(glm::vec4(vertex.normal, 1.f));
        }
        if ((stream_flags & 8) != 0) {
            for (auto const unit : units) {
                glMultiTexCoord2f(GL_TEXTURE0 + unit, vertex.texture.x, vertex.texture.y);
            }
        }
        // The position has to come last: glVertex3f emits the vertex with the normal, colour and
        // texture coordinates current at that moment.
        if ((stream_flags & 1) != 0) {
            glVertex3f(vertex.position.x, vertex.position.y, vertex.position.z);
        }
    };
    record.stream_flags = stream_flags;
    record.list = glGenLists(1);
    // With list still 0, draw_chunk reports nothing drawn and the next draw tries again.
    if (record.list == 0) {
        return;
    }
    glNewList(record.list, GL_COMPILE);
    glBegin(chunk.type);
    if (!chunk.indices.empty()) {
        for (auto const index : chunk.indices) {
            // Keeps a bad index from reading past the end of the vertices.
            if (index < chunk.vertices.size()) {
                emit(chunk.vertices[index]);
            }
        }
    } else {
        for (auto const &vertex : chunk.vertices) {
            emit(vertex);
        }
    }
    glEnd();
    glEndList();
    // set, not added: a recompile after an edit or a sweep keeps the count
    record.primitive_count =
        counted_primitives(chunk.type, chunk.indices.empty() ? chunk.vertices.size() : chunk.indices.size());
}

std::uint64_t opengl_dlgeometrybank::draw_chunk(geometry_ref chunk, std::vector<unsigned int> const &units,
                                                unsigned int stream_flags) {
    if (chunk.chunk == 0 || chunk.chunk > chunks.size()) {
        return 0;
    }
    chunk_records.resize(chunks.size());
    auto &record = chunk_records[chunk.chunk - 1];
    // A list has its attributes baked in, so one compiled for other flags cannot be replayed and
    // is built again.
    if (record.list != 0 && record.stream_flags != stream_flags) {
        delete_list(record);
        record.primitive_count = 0;
    }
    if (record.list == 0) {
        compile(chunks[chunk.chunk - 1], record, units, stream_flags);
        if (record.list == 0) {
            return 0;
        }
    }
    glCallList(record.list);
    if ((stream_flags & 4) != 0) {
        legacy_gl::forget_colour();
    }
    return record.primitive_count;
}

} // namespace gfx
