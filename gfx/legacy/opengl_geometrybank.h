// The legacy renderer's two geometry banks: all chunks in one vertex buffer, or one display list a chunk.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/geometry_bank.h"

namespace gfx {

// Declares two banks that override the same geometry_bank hooks but keep GPU data differently: one
// pair of shared buffers with a range per chunk, or a display list per chunk. In both,
// chunk_records runs parallel to the base's chunks, and draw_chunk creates what is missing before
// drawing. Destruction frees GL objects, so the GL context must still be current then.
class opengl_vbogeometrybank : public geometry_bank {
public:
    struct chunk_record {
        std::uint64_t vertex_offset = 0; // in vertices
        std::uint64_t vertex_count = 0;
        std::uint64_t index_offset = 0; // in indices
        std::uint64_t index_count = 0;
        // Cleared by an edit or a new layout; the next draw then copies the chunk's data into its
        // range.
        bool uploaded = false;
    };

    ~opengl_vbogeometrybank() override;

    void chunk_added(geometry_ref chunk) override;
    void chunk_changed(geometry_ref chunk) override;
    std::uint64_t draw_chunk(geometry_ref chunk, std::vector<unsigned int> const &units,
                             unsigned int stream_flags) override;
    void drop_gpu_data() override { release(); }

    std::uint32_t vertex_buffer() const { return vertex_name; }
    std::uint32_t index_buffer() const { return index_name; }
    std::vector<chunk_record> const &records() const { return chunk_records; }

private:
    // False when no buffer could be made (nothing to hold, no name, or out of memory).
    bool create_buffers();
    void bind_buffers();
    void upload(geometry_chunk const &chunk, chunk_record &record) const;
    void release();

    // Zero means no buffers; the offsets in the records count only while this is set.
    std::uint32_t vertex_name = 0;
    std::uint32_t index_name = 0;
    std::vector<chunk_record> chunk_records;
};

class opengl_dlgeometrybank : public geometry_bank {
public:
    struct chunk_record {
        std::uint32_t list = 0;
        // The flags the list was compiled with; a draw with others forces a recompile.
        unsigned int stream_flags = 0;
        // Stored at compile time, so replaying the list need not count again.
        std::uint64_t primitive_count = 0;
    };

    ~opengl_dlgeometrybank() override;

    void chunk_added(geometry_ref chunk) override;
    void chunk_changed(geometry_ref chunk) override;
    std::uint64_t draw_chunk(geometry_ref chunk, std::vector<unsigned int> const &units,
                             unsigned int stream_flags) override;
    void drop_gpu_data() override;

    std::vector<chunk_record> const &records() const { return chunk_records; }

private:
    void compile(geometry_chunk const &chunk, chunk_record &record, std::vector<unsigned int> const &units,
                 unsigned int stream_flags) const;
    static void delete_list(chunk_record &record);

    std::vector<chunk_record> chunk_records;
};

} // namespace gfx
