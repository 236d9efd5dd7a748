// Chunk editing of geometry banks and the bank registry's routing and idle sweep.
#include "gfx/geometry_bank.h"

#include <algorithm>
#include <chrono>

#include "core/logs.h"

namespace gfx {

namespace {

// Banks and chunks are numbered from 1, with 0 for none, so lookups check the range and subtract
// one. The registry finds the bank, changes its chunk list and then notifies the bank, which can
// read the new data from the list. Draws stamp a bank with the time of the last sweep, and later
// sweeps release the GPU data of banks whose stamp has grown old. Bad references are logged and
// answered with a null, false or empty result.
constexpr unsigned int gl_texture0 = 0x84C0;
constexpr unsigned int gl_triangles = 0x0004;
constexpr unsigned int gl_triangle_strip = 0x0005;

std::uint64_t steady_now() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Invalid reads return references to these, so they must outlive any call.
vertex_list const empty_vertices;
index_list const empty_indices;

} // namespace

// Seven vertices make 7 / 3 = 2 triangles, or a strip of 5. The test below 2 keeps the unsigned
// subtraction from wrapping; other types count as 0.
std::uint64_t counted_primitives(unsigned int type, std::uint64_t count) {
    if (type == gl_triangles) {
        return count / 3;
    }
    if (type == gl_triangle_strip) {
        return count < 2 ? 0 : count - 2;
    }
    return 0;
}

bool geometry_bank::overwrite_vertices(vertex_list &vertices, geometry_ref chunk, std::size_t offset) {
    if (chunk.chunk == 0 || chunk.chunk > chunks.size()) {
        return false;
    }
    auto &target = chunks[chunk.chunk - 1].vertices;
    if (offset == 0 && vertices.size() == target.size()) {
        // The caller's list receives the old vertices.
        target.swap(vertices);
    } else {
        // Cuts or pads to the offset: 10 vertices, offset 4 and 3 new ones leave 7. An offset past
        // the end fills the gap with default vertices. The chunk's indices are not touched.
        target.resize(offset);
        target.insert(target.end(), vertices.begin(), vertices.end());
    }
    chunk_changed(chunk);
    return true;
}

bank_registry::bank_registry() : bank_registry(steady_now) {}

bank_registry::bank_registry(clock_function clock_source) : clock(std::move(clock_source)), stream_units{gl_texture0} {
    // Without this, draws before the first sweep would stamp 0, which means not drawn.
    sweep.now = clock();
}

geometry_ref bank_registry::add_bank(std::unique_ptr<geometry_bank> bank) {
    entries.push_back({std::shared_ptr<geometry_bank>(std::move(bank)), 0});
    // Taken after the push, so the size is the new bank's number counted from 1.
    return {static_cast<std::uint32_t>(entries.size()), 0};
}

geometry_bank *bank_registry::bank(geometry_ref reference) const {
    if (reference.bank == 0 || reference.bank > entries.size()) {
        return nullptr;
    }
    return entries[reference.bank - 1].bank.get();
}

std::uint64_t bank_registry::last_use(geometry_ref reference) const {
    if (bank(reference) == nullptr) {
        return 0;
    }
    return entries[reference.bank - 1].last_use;
}

geometry_ref bank_registry::add_chunk(vertex_list vertices, geometry_ref bank_ref, unsigned int type) {
    return add_indexed_chunk({}, std::move(vertices), bank_ref, type);
}

geometry_ref bank_registry::add_indexed_chunk(index_list indices, vertex_list vertices, geometry_ref bank_ref,
                                              unsigned int type) {
    // Empty geometry gives a null reference without a log entry, even when the bank is invalid
    // too.
    if (vertices.empty()) {
        return {};
    }
    auto *target = bank(bank_ref);
    if (target == nullptr) {
        report_invalid(invalid_add);
        return {};
    }
    target->chunks.push_back({type, std::move(vertices), std::move(indices)});
    auto const count = static_cast<std::uint32_t>(target->chunks.size());
    // Called once the chunk is stored. The bank does not know its own number, so it gets 0 while
    // the caller gets the full reference.
    target->chunk_added({0, count});
    return {bank_ref.bank, count};
}

bool bank_registry::overwrite_chunk(vertex_list &vertices, geometry_ref chunk, std::size_t offset) {
    auto *target = bank(chunk);
    if (target == nullptr || find_chunk(chunk) == nullptr) {
        report_invalid(invalid_edit);
        return false;
    }
    return target->overwrite_vertices(vertices, chunk, offset);
}

bool bank_registry::extend_chunk(vertex_list &vertices, geometry_ref chunk) {
    auto const *existing = find_chunk(chunk);
    if (existing == nullptr) {
        report_invalid(invalid_edit);
        return false;
    }
    // Extending is overwriting from the current end: a chunk of 4 given 3 more uses offset 4 and
    // ends with 7.
    return bank(chunk)->overwrite_vertices(vertices, chunk, existing->vertices.size());
}

index_list const &bank_registry::chunk_indices(geometry_ref chunk) const {
    auto const *existing = find_chunk(chunk);
    if (existing == nullptr) {
        report_invalid(invalid_read);
        return empty_indices;
    }
    return existing->indices;
}

// The result refers into the bank's chunk list; adding a chunk to that bank may move the list and
// leave the reference dangling.
vertex_list const &bank_registry::chunk_vertices(geometry_ref chunk) const {
    auto const *existing = find_chunk(chunk);
    if (existing == nullptr) {
        report_invalid(invalid_read);
        return empty_vertices;
    }
    return existing->vertices;
}

void bank_registry::draw_chunk(geometry_ref chunk, unsigned int stream_flags) {
    // A null reference is skipped silently, as adding empty geometry yields one; other bad
    // references are reported.
    if (chunk.is_null()) {
        return;
    }
    if (find_chunk(chunk) == nullptr) {
        report_invalid(invalid_draw);
        return;
    }
    auto &drawn = entries[chunk.bank - 1];
    drawn.last_use = sweep.now;
    primitive_count += drawn.bank->draw_chunk(chunk, stream_units, stream_flags);
}

void bank_registry::sweep_idle() {
    sweep.now = clock();
    // Each call looks at one slice. With 300 banks and 120 per sweep the slices start at 0, 120
    // and 240, then the position returns to 0.
    auto const end = std::min(entries.size(), sweep.position + sweep.banks_per_sweep);
    for (auto i = sweep.position; i < end; ++i) {
        auto &examined = entries[i];
        if (examined.last_use == 0 || sweep.now - examined.last_use <= sweep.idle_threshold) {
            continue;
        }
        examined.bank->drop_gpu_data();
        // Marks the data as released, so later sweeps skip the bank until it is drawn again.
        examined.last_use = 0;
    }
    auto const next = sweep.position + sweep.banks_per_sweep;
    sweep.position = next < entries.size() ? next : 0;
}

geometry_chunk const *bank_registry::find_chunk(geometry_ref chunk) const {
    auto const *owner = bank(chunk);
    if (owner == nullptr || chunk.chunk == 0 || chunk.chunk > owner->chunks.size()) {
        return nullptr;
    }
    return &owner->chunks[chunk.chunk - 1];
}

void bank_registry::report_invalid(invalid_use use) const {
    // One bit per kind of use: a bad read sets 2, a bad edit then makes it 10, and further reads
    // or edits stay silent. The mask is mutable because const reads report too.
    if ((invalid_reported & use) != 0) {
        return;
    }
    invalid_reported |= use;
    report_error("Bad geometry: invalid geometry reference", log_types::generic);
}

} // namespace gfx
