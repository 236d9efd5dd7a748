// The modern renderer's geometry bank: all chunks in one vertex and one index buffer behind one vertex array.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/geometry_bank.h"

namespace gl {
class buffer;
class vao;
} // namespace gl

namespace gfx {

class opengl33_vaogeometrybank : public geometry_bank {
public:
    struct chunk_record {
        std::uint64_t vertex_offset = 0; // in vertices
        std::uint64_t vertex_count = 0;
        std::uint64_t index_offset = 0; // in indices
        std::uint64_t index_count = 0;
        bool uploaded = false;
    };

    opengl33_vaogeometrybank();
    ~opengl33_vaogeometrybank() override;

    void chunk_added(geometry_ref chunk) override;
    void chunk_changed(geometry_ref chunk) override;
    std::uint64_t draw_chunk(geometry_ref chunk, std::vector<unsigned int> const &units,
                             unsigned int stream_flags) override;
    void drop_gpu_data() override;

    std::vector<chunk_record> const &records() const { return chunk_records; }
    gl::buffer const *vertex_storage() const { return vertex_buffer.get(); }
    gl::buffer const *index_storage() const { return index_buffer.get(); }

private:
    void build_gpu_data();
    void setup_attributes(std::uint64_t base_vertex);
    void upload_chunk(geometry_chunk const &chunk, chunk_record &record);
    void draw_indexed(geometry_chunk const &chunk, chunk_record const &record);

    std::unique_ptr<gl::buffer> vertex_buffer;
    std::unique_ptr<gl::buffer> index_buffer;
    std::unique_ptr<gl::vao> vertex_array;
    std::vector<chunk_record> chunk_records;
    std::uint64_t attribute_base = 0; // the vertex the attributes point at
};

} // namespace gfx
