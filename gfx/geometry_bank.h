// Geometry banks (lists of drawable chunks) and the per-renderer registry that owns them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "gfx/geometry_ref.h"
#include "gfx/mesh_vertex.h"

namespace gfx {

struct geometry_chunk {
    unsigned int type = 0; // GL primitive type
    vertex_list vertices;
    index_list indices; // empty for non-indexed geometry
};

// The bank kinds differ by renderer; the chunk lists and their editing are shared.
class geometry_bank {
public:
    virtual ~geometry_bank() = default;
    // The reference's bank number is 0.
    virtual void chunk_added(geometry_ref chunk) = 0;
    virtual void chunk_changed(geometry_ref chunk) = 0;
    // Count of primitives drawn.
    virtual std::uint64_t draw_chunk(geometry_ref chunk, std::vector<unsigned int> const &units,
                                     unsigned int stream_flags) = 0;
    // GPU copies only; the chunk lists stay.
    virtual void drop_gpu_data() = 0;

    // The chunk's vertices become its first `offset` ones followed by `vertices`; with offset 0
    // and an equal length the two lists are exchanged. False for a chunk that does not exist.
    bool overwrite_vertices(vertex_list &vertices, geometry_ref chunk, std::size_t offset);

    std::vector<geometry_chunk> chunks; // chunk n is element n - 1
};

class bank_registry {
public:
    // Steady-clock nanoseconds; injectable so that sweeps can be tested without waiting.
    using clock_function = std::function<std::uint64_t()>;

    bank_registry();
    explicit bank_registry(clock_function clock);

    geometry_ref add_bank(std::unique_ptr<geometry_bank> bank);
    geometry_ref add_chunk(vertex_list vertices, geometry_ref bank, unsigned int type);
    geometry_ref add_indexed_chunk(index_list indices, vertex_list vertices, geometry_ref bank, unsigned int type);
    bool overwrite_chunk(vertex_list &vertices, geometry_ref chunk, std::size_t offset);
    bool extend_chunk(vertex_list &vertices, geometry_ref chunk);
    index_list const &chunk_indices(geometry_ref chunk) const;
    vertex_list const &chunk_vertices(geometry_ref chunk) const;
    void draw_chunk(geometry_ref chunk, unsigned int stream_flags);
    // One step of releasing the GPU copies of banks not drawn for a while.
    void sweep_idle();

    std::size_t bank_count() const { return entries.size(); }
    geometry_bank *bank(geometry_ref reference) const;
    // 0 = not drawn since the last release.
    std::uint64_t last_use(geometry_ref bank) const;
    std::size_t sweep_position() const { return sweep.position; }
    // The texture units every draw sends coordinates to (unit numbers n, sent as GL_TEXTURE0 + n).
    void set_stream_units(std::vector<unsigned int> units) { stream_units = std::move(units); }
    std::vector<unsigned int> const &units() const { return stream_units; }

    std::uint64_t primitive_count = 0; // the owning renderer zeroes it every frame

private:
    struct entry {
        std::shared_ptr<geometry_bank> bank;
        std::uint64_t last_use = 0;
    };
    struct sweep_record {
        std::uint64_t idle_threshold = 60'000'000'000ull;
        std::size_t banks_per_sweep = 120;
        char const *name = "geometry buffer";
        std::size_t position = 0;
        std::uint64_t now = 0; // time of the last sweep; draws stamp with it
    };

    enum invalid_use : unsigned { invalid_add = 1, invalid_read = 2, invalid_draw = 4, invalid_edit = 8 };

    geometry_chunk const *find_chunk(geometry_ref chunk) const;
    // Once per kind of use, so a bad reference in a drawn scene does not flood the log.
    void report_invalid(invalid_use use) const;

    clock_function clock;
    std::deque<entry> entries;
    sweep_record sweep;
    std::vector<unsigned int> stream_units;
    mutable unsigned invalid_reported = 0;
};

// Primitives a draw of n vertices or indices makes: triangles and strips only.
std::uint64_t counted_primitives(unsigned int type, std::uint64_t count);

} // namespace gfx
