// The binary model form (".e3d"), reading: chunks, sub-model records and their resolution.
#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <fstream>
#include <istream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/utilities.h"
#include "gfx/gfx_renderer.h"
#include "resources/e3d_chunks.h"
#include "resources/material.h"
#include "resources/model3d.h"

namespace {

using bytes_view = std::span<std::byte const>;

// The full form with tangent is the vertex's own memory layout, so whole runs copy at once.
constexpr bool full_form_is_memory_layout =
    sizeof(gfx::mesh_vertex) == 48 && offsetof(gfx::mesh_vertex, position) == 0 &&
    offsetof(gfx::mesh_vertex, normal) == 12 && offsetof(gfx::mesh_vertex, texture) == 24 &&
    offsetof(gfx::mesh_vertex, tangent) == 32 && sizeof(glm::vec4) == 16;

// Turns bad input into a std::runtime_error, so a reader can stop in mid-file without passing a
// status back. Since it does not return, the code after a check may rely on the condition.
[[noreturn]] void refuse(char const *reason) { throw std::runtime_error(reason); }

// Copies the bytes out instead of casting the pointer, because a value may start at an address not
// aligned for its type. The offset is not checked here: the caller must have made sure that offset
// plus the size of Value fits in the view.
template <typename Value> Value load(bytes_view bytes, std::size_t offset) {
    Value value; // every target is little-endian, as the file is
    std::memcpy(&value, bytes.data() + offset, sizeof(Value));
    return value;
}

glm::vec4 load_vec4(bytes_view bytes, std::size_t offset) {
    return {load<float>(bytes, offset), load<float>(bytes, offset + 4), load<float>(bytes, offset + 8),
            load<float>(bytes, offset + 12)};
}

// Reads up to `length` bytes, growing the buffer only as data arrives, so a bogus length
// allocates nothing the stream can't back.
std::vector<std::byte> read_up_to(std::istream &stream, std::uint32_t length) {
    // The size grows by at most 1 MiB past what has arrived. With 4 GiB claimed and 10 bytes in
    // the stream, one block is requested, 10 bytes are kept and the failed read ends the loop. A
    // short result is not an error here; the callers compare the sizes.
    constexpr std::size_t block = 1 << 20;
    std::vector<std::byte> bytes;
    while (bytes.size() < length && stream) {
        auto const at = bytes.size();
        auto const wanted = std::min<std::size_t>(block, length - at);
        bytes.resize(at + wanted);
        stream.read(reinterpret_cast<char *>(bytes.data() + at), static_cast<std::streamsize>(wanted));
        bytes.resize(at + static_cast<std::size_t>(stream.gcount()));
    }
    return bytes;
}

// Zero-terminated strings up to the chunk's end; the last may lack its zero byte.
std::vector<std::string> read_strings(bytes_view data, bool forward_slashes) {
    // Empty strings are kept, since records refer to strings by position: the bytes "a", 0, 0, "b"
    // give three entries, the middle one empty. A zero byte that ends the data adds no entry after
    // it.
    std::vector<std::string> strings;
    auto const *at = reinterpret_cast<char const *>(data.data());
    auto const *end = at + data.size();
    while (at < end) {
        auto const *stop = std::find(at, end, '\0');
        strings.emplace_back(at, stop);
        if (forward_slashes) {
            std::replace(strings.back().begin(), strings.back().end(), '\\', '/');
        }
        at = stop == end ? end : stop + 1;
    }
    return strings;
}

// The nodes with a positive count, ordered by their first element (ties by array position).
std::vector<TSubModel *> stream_order(std::span<TSubModel> nodes, std::int32_t TSubModel::*count,
                                      std::int32_t TSubModel::*first) {
    // Only the order of the first positions matters to the callers, which take the runs back to
    // back. Nodes with (first, count) of (6, 3), (0, 6) and (0, 0) give the second node, then the
    // first; the third has nothing to read and is left out. The pointers go into the caller's
    // array and last as long as it does.
    std::vector<TSubModel *> order;
    for (auto &node : nodes) {
        if (node.*count > 0) {
            order.push_back(&node);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [first](TSubModel const *a, TSubModel const *b) { return a->*first < b->*first; });
    return order;
}

std::int64_t sum_of(std::vector<TSubModel *> const &nodes, std::int32_t TSubModel::*count) {
    // Summed in 64 bits, because two counts near the 32-bit limit already overflow a 32-bit total.
    std::int64_t total = 0;
    for (auto const *node : nodes) {
        total += node->*count;
    }
    return total;
}

// Links must point forward, inside the array, and at each node at most once: a forest.
void check_links(std::span<TSubModel> nodes) {
    auto const count = static_cast<std::int64_t>(nodes.size());
    std::vector<std::uint8_t> targeted(nodes.size(), 0);
    std::vector<std::int32_t> depth(nodes.size(), 0);
    for (std::int64_t i = 0; i < count; ++i) {
        auto const &node = nodes[static_cast<std::size_t>(i)];
        for (std::int32_t const link : {node.next_index, node.child_index}) {
            // Values below 1 mean no link; 0 can't be a target because record 0 is the root.
            if (link < 1) {
                continue;
            }
            // The forward test alone rules out cycles, and the targeted mark rules out two links
            // that meet at one node. Both matter later: walks over next and child must end, and a
            // node must get a single parent.
            if (link >= count || link <= i || targeted[static_cast<std::size_t>(link)] != 0) {
                refuse("e3d: sub-model links do not form a tree");
            }
            targeted[static_cast<std::size_t>(link)] = 1;
        }
        // every link points forward, so a node's depth is final before its targets are met
        auto const level = depth[static_cast<std::size_t>(i)];
        // A sibling keeps the level and a child gets one more: if node 0 has child 1 and node 1
        // has next 2, the levels are 0, 1 and 1. The limit bounds functions that recurse through
        // children, such as walk_geometry in the writer, while long sibling chains stay legal.
        if (level >= submodel_depth_limit) {
            refuse("e3d: sub-model tree too deep");
        }
        if (node.next_index >= 1) {
            depth[static_cast<std::size_t>(node.next_index)] = level;
        }
        if (node.child_index >= 1) {
            depth[static_cast<std::size_t>(node.child_index)] = level + 1;
        }
    }
}

// A negative index means none and passes. The check has to wait until the whole payload is read,
// since the matrix and name chunks may follow the records, and it must come before
// ResolveBinaryRecord turns the indices into pointers and strings. With an empty table, index 0 is
// refused already.
void check_table_indices(std::span<TSubModel> nodes, std::size_t matrix_count, std::size_t name_count) {
    for (auto const &node : nodes) {
        if (node.matrix_index >= 0 && static_cast<std::size_t>(node.matrix_index) >= matrix_count) {
            refuse("e3d: matrix index out of range");
        }
        if (node.name_index >= 0 && static_cast<std::size_t>(node.name_index) >= name_count) {
            refuse("e3d: name index out of range");
        }
    }
}

// Values up to 1 are taken as cosines already and pass unchanged. An angle of 90 is halved to 45
// degrees and gives about 0.707. A cosine is not above 1, so a converted value that is written and
// read again stays as it is.
float cone_cosine(float value) {
    // above 1 the file gives the full cone angle in degrees
    return value > 1.f ? static_cast<float>(std::cos(value * 0.5 * std::numbers::pi / 180.0)) : value;
}

} // namespace

// Takes the fields from fixed byte offsets, the last one ending at byte 164; the shortest record
// the chunk reader passes has 256 bytes, so the loads need no check of their own. Indices are
// stored as they come and turned into pointers later by ResolveBinaryRecord. write_record puts the
// same fields in the same order, so the two must change together.
void TSubModel::ReadBinaryRecord(std::span<std::byte const> record) {
    next_index = load<std::int32_t>(record, 0);
    child_index = load<std::int32_t>(record, 4);
    type = load<std::int32_t>(record, 8);
    name_index = load<std::int32_t>(record, 12);
    animation_mode = load<std::int32_t>(record, 16);
    flags = load<std::uint32_t>(record, 20);
    matrix_index = load<std::int32_t>(record, 24);
    vertex_count = load<std::int32_t>(record, 28);
    first_vertex = load<std::int32_t>(record, 32);
    material_index = load<std::int32_t>(record, 36);
    // offset 40 holds a fixed 1.0
    light_threshold = load<float>(record, 44);
    ambient = load_vec4(record, 48);
    diffuse = load_vec4(record, 64);
    specular = load_vec4(record, 80);
    emission = load_vec4(record, 96);
    wire_size = load<float>(record, 112);
    max_distance = load<float>(record, 116);
    min_distance = load<float>(record, 120);
    near_atten_start = load<float>(record, 124);
    near_atten_end = load<float>(record, 128);
    // The file gives this flag four bytes, and a nonzero value counts as on.
    near_atten_on = load<std::uint32_t>(record, 132) != 0;
    far_decay_kind = load<std::int32_t>(record, 136);
    far_decay_radius = load<float>(record, 140);
    cone_falloff = load<float>(record, 144);
    cone_hotspot = load<float>(record, 148);
    spare = load<float>(record, 152);
    index_count = load<std::int32_t>(record, 156);
    first_index = load<std::int32_t>(record, 160);
    geometry_prepared = 1;
}

// Second step for a record, run once the payload's tables are complete. The pointers go straight
// into nodes and matrices, so neither may be reallocated afterwards. The link indices are used
// without a check, so check_links must have passed.
void TSubModel::ResolveBinaryRecord(std::span<TSubModel> nodes, std::vector<glm::mat4> &matrices,
                                    std::vector<std::string> const &material_names,
                                    std::vector<std::string> const &names, bool dynamic) {
    visible = 1;
    next = next_index >= 1 ? &nodes[static_cast<std::size_t>(next_index)] : nullptr;
    child = child_index >= 1 ? &nodes[static_cast<std::size_t>(child_index)] : nullptr;
    matrix = (matrix_index >= 0 && !matrices.empty()) ? &matrices.at(static_cast<std::size_t>(matrix_index)) : nullptr;

    name = (names.empty() || name_index < 0) ? std::string() : names.at(static_cast<std::size_t>(name_index));
    // lamp parts start switched off; the comparisons are case-sensitive
    if (starts_with_sv(name, "Light_On")) {
        visible = 0;
    } else if (dynamic && ends_with_sv(name, "_on")) {
        visible = 0;
    }
    if (name == "cien") {
        specular = {0.f, 0.f, 0.f, 1.f};
    }

    auto &renderer = *global_renderer();
    // A negative index is stored as it is, 0 selects the renderer's "colored" material, a position
    // inside the table is looked up by name, and a position past its end is reported and gives 0
    // without stopping the load.
    if (material_index < 0) {
        material = material_index; // a replaceable skin
    } else if (material_index == 0) {
        material = renderer.Lookup_Material("colored", true);
    } else if (static_cast<std::size_t>(material_index) < material_names.size()) {
        material_name = material_names[static_cast<std::size_t>(material_index)];
        material = renderer.Lookup_Material(material_name, true);
        // The pass is picked from the material only when the record has neither bit. written_flags
        // can clear both, which makes this step decide at the next load. A min_alpha of 0 gives
        // translucent, another value opaque.
        if ((flags & (submodel_flags::opaque | submodel_flags::translucent)) == 0 && material != 0) {
            flags |= renderer.Material_Data(material).min_alpha() != 0.f ? submodel_flags::opaque
                                                                          : submodel_flags::translucent;
        }
        if (material != 0) {
            // A selfillum given by the material replaces the threshold from the record; without
            // one the record's value stays.
            if (auto const selfillum = renderer.Material_Data(material).selfillum) {
                light_threshold = *selfillum;
            }
        }
    } else {
        report_error("Bad model: reference to nonexistent texture index in sub-model" +
                         (name.empty() ? std::string() : " \"" + name + "\""),
                     log_types::model);
        material = 0;
    }

    // The record's own mode stays in animation_mode, which is the value the writer stores, so a
    // later change to the copy does not reach a saved file.
    animation_mode_in_force = animation_mode;
    if (type == submodel_kind::stars) {
        // Replaces whatever the material index chose above, so this step has to follow the lookup.
        material = renderer.Lookup_Material("stars", true);
        flags |= submodel_flags::opaque;
    } else if (type == submodel_kind::free_spotlight && (flags & submodel_flags::opaque) != 0) {
        // An opaque spotlight gets the translucent bit in addition and keeps the opaque one.
        flags |= submodel_flags::translucent;
    }
    cone_falloff = cone_cosine(cone_falloff);
    cone_hotspot = cone_cosine(cone_hotspot);
    for (int i = 0; i < 4; ++i) {
        specular[i] = std::clamp(specular[i], 0.f, 1.f);
    }
    flags &= ~submodel_flags::node_by_node;

    // Factors within 0.01 of 1 count as no scaling. Factors of (2, 2, 2) are uniform and set
    // normal_state to 1, while (1, 1, 2) set it to 2; both are reported and the model is kept.
    if (matrix != nullptr) {
        auto const factors = matrix_scale_factors(*matrix);
        auto const off = [](float factor) { return std::fabs(factor - 1.f) > 0.01f; };
        if (off(factors.x) || off(factors.y) || off(factors.z)) {
            report_error("Bad model: transformation matrix for sub-model \"" + name +
                             "\" imposes geometry scaling (factors: " + format_scale_factors(factors) + ")",
                         log_types::model);
            bool const uniform = std::fabs(factors.x - factors.y) < 0.01f && std::fabs(factors.y - factors.z) < 0.01f;
            normal_state = uniform ? 1 : 2;
        }
    }
}

// Reads the whole file into memory, checks the main chunk's header and hands its payload to
// ReadE3dChunks. Failures leave as exceptions: a file that can't be opened gives no bytes and is
// refused as an unknown main chunk.
void TModel3d::ReadBinaryModel(std::string const &path, bool dynamic) {
    write_log_str("Loading binary format 3d model data from \"" + path + "\"...", log_types::model);
    std::vector<std::byte> file;
    {
        auto const resolved = resolve_file_path(path);
        std::ifstream stream(resolved.empty() ? path : resolved, std::ios::binary);
        file = read_up_to(stream, UINT32_MAX);
    }
    bytes_view const bytes(file);
    if (bytes.size() < e3d::header_size || load<std::uint32_t>(bytes, 0) != e3d::main_chunk) {
        refuse("e3d: unknown main chunk");
    }
    auto const length = load<std::uint32_t>(bytes, 4);
    // The length includes the header, so a smaller value would make the subtraction below wrap.
    // Bytes past the length are ignored.
    if (length < e3d::header_size || length > bytes.size()) {
        refuse("e3d: chunk length out of range");
    }
    ReadE3dChunks(bytes.subspan(e3d::header_size, length - e3d::header_size), dynamic);
    write_log_str("Finished loading 3d model data from \"" + path + "\"", log_types::model);
}

// For a stream that already stands behind the main chunk's header; payload_length must leave that
// header out.
void TModel3d::ReadE3dChunks(std::istream &stream, std::uint32_t payload_length, bool dynamic) {
    auto const payload = read_up_to(stream, payload_length);
    if (payload.size() < payload_length) {
        refuse("e3d: chunk length out of range");
    }
    ReadE3dChunks(bytes_view(payload), dynamic);
}

// Works in two passes. The first walks the chunks and fills the records, the geometry lists of the
// nodes and the tables; the second resolves the records and moves their geometry to the renderer.
// SUB has to come before VNT and IDX, because its counts say how to cut those streams, while TRA,
// TEX and NAM may stand anywhere. Refusals throw, and root stays null until the last line, so a
// half-read model has no root.
void TModel3d::ReadE3dChunks(std::span<std::byte const> payload, bool dynamic) {
    root = nullptr;
    auto &renderer = *global_renderer();
    if (geometry_bank.is_null()) {
        geometry_bank = renderer.Make_Geometry_Bank();
    }
    std::span<TSubModel> nodes;
    bool tangents_present = false; // no vertex chunk, or VNT0: computed below

    std::size_t position = 0;
    while (position < payload.size()) {
        if (payload.size() - position < e3d::header_size) {
            refuse("e3d: chunk length out of range");
        }
        auto const id = load<std::uint32_t>(payload, position);
        auto const length = load<std::uint32_t>(payload, position + 4);
        // The length counts from the start of the header. A length of 0 would keep position in
        // place and loop forever, and comparing with the bytes left keeps the subspan inside the
        // payload.
        if (length < e3d::header_size || length > payload.size() - position) {
            refuse("e3d: chunk length out of range");
        }
        auto const data = payload.subspan(position + e3d::header_size, length - e3d::header_size);
        position += length;
        auto const kind = e3d::kind_of(id);
        auto const version = e3d::version_of(id);

        if (kind == e3d::sub) {
            if (!nodes.empty()) {
                refuse("e3d: duplicated SUB chunk");
            }
            if (version < '0' || version > '9') {
                refuse("e3d: bad SUB chunk version");
            }
            // The version digit adds 64 bytes per step: SUB0 has records of 256 bytes, SUB1 of
            // 320. ReadBinaryRecord ignores the extra bytes, and a remainder shorter than a record
            // is dropped.
            auto const record_size = static_cast<std::size_t>(version - '0' + 4) * 64;
            auto const count = data.size() / record_size;
            // A chunk without a whole record leaves nodes empty; unless another SUB chunk follows,
            // the load ends in a refusal.
            if (count == 0) {
                continue;
            }
            // Allocated once at its final size, as next, child, parent and root point into it.
            node_array = std::make_unique<TSubModel[]>(count);
            node_array_size = static_cast<std::int32_t>(count);
            node_count = node_array_size;
            nodes = std::span<TSubModel>(node_array.get(), count);
            for (std::size_t i = 0; i < count; ++i) {
                nodes[i].ReadBinaryRecord(data.subspan(i * record_size, record_size));
                if (nodes[i].vertex_count < 0 || nodes[i].index_count < 0) {
                    refuse("e3d: negative vertex or index count");
                }
            }
            check_links(nodes);
        } else if (kind == e3d::vnt) {
            if (nodes.empty()) {
                refuse("e3d: VNT chunk encountered before SUB chunk");
            }
            if (version < '0' || version > '2') {
                refuse("e3d: unsupported VNT chunk version");
            }
            // VNT0 holds full vertices without tangents, VNT1 packed ones with tangents, VNT2 full
            // ones with tangents.
            bool const packed = version == '1';
            bool const with_tangent = version != '0';
            auto const size = packed ? gfx::packed_vertex_size(true) : gfx::full_vertex_size(with_tangent);
            auto const order = stream_order(nodes, &TSubModel::vertex_count, &TSubModel::first_vertex);
            auto const total = sum_of(order, &TSubModel::vertex_count);
            // Checked once for the whole chunk, so the copies below need no check per node. 100
            // vertices of 48 bytes need 4800 bytes; a longer chunk is accepted.
            if (static_cast<std::uint64_t>(total) * size > data.size()) {
                refuse("e3d: VNT chunk shorter than its sub-models need");
            }
            total_vertex_count = static_cast<std::int32_t>(total);
            auto rest = data;
            for (auto *node : order) {
                auto const count = static_cast<std::size_t>(node->vertex_count);
                if (version == '2' && full_form_is_memory_layout) {
                    node->vertices.resize(count);
                    std::memcpy(node->vertices.data(), rest.data(), count * size);
                    rest = rest.subspan(count * size);
                    continue;
                }
                // sized once and decoded in place: the list is tens of megabytes for a large mesh
                node->vertices.assign(count, gfx::mesh_vertex{});
                bool const check_normals = version == '0' && node->type < 256;
                bool ok = true;
                for (std::size_t i = 0; i < count; ++i) {
                    auto &vertex = node->vertices[i];
                    rest = packed ? vertex.read_packed(rest, true, ok) : vertex.read_full(rest, with_tangent, ok);
                    // A normal fails when its squared length is more than 0.01 away from 1: a
                    // length of 1.1 gives 1.21. The first failure sets normal_state to 2, which
                    // also ends the test for this node, so the log gets at most one line per node.
                    if (check_normals && node->normal_state == 0 &&
                        std::fabs(glm::dot(vertex.normal, vertex.normal) - 1.f) > 0.01f) {
                        node->normal_state = 2;
                        write_log("Bad model: non-unit normal vector(s) encountered during sub-model geometry "
                                  "deserialization",
                                  log_types::model);
                    }
                }
            }
            tangents_present = with_tangent;
        } else if (kind == e3d::idx) {
            if (nodes.empty()) {
                refuse("e3d: IDX chunk encountered before SUB chunk");
            }
            if (version != '1' && version != '2' && version != '4') {
                refuse("e3d: unsupported IDX chunk version");
            }
            // The version digit is the byte width of an index. The list in memory holds 32-bit
            // values, so width 4 is copied as a block and the narrower ones are widened one by
            // one.
            auto const width = static_cast<std::size_t>(version - '0');
            auto const order = stream_order(nodes, &TSubModel::index_count, &TSubModel::first_index);
            auto const total = sum_of(order, &TSubModel::index_count);
            if (static_cast<std::uint64_t>(total) * width > data.size()) {
                refuse("e3d: IDX chunk shorter than its sub-models need");
            }
            total_index_count = static_cast<std::int32_t>(total);
            std::size_t at = 0;
            for (auto *node : order) {
                auto &indices = node->indices;
                indices.resize(static_cast<std::size_t>(node->index_count));
                if (width == 4) {
                    std::memcpy(indices.data(), data.data() + at, indices.size() * 4);
                } else {
                    for (std::size_t i = 0; i < indices.size(); ++i) {
                        indices[i] = width == 1 ? load<std::uint8_t>(data, at + i) : load<std::uint16_t>(data, at + 2 * i);
                    }
                }
                at += indices.size() * width;
                // Indices count from the node's own first vertex, so with 4 vertices 0 to 3 are
                // accepted. The limit comes from the record, not from the vertex list, so the test
                // also works when IDX stands before VNT, as the writer puts it.
                auto const limit = static_cast<std::uint32_t>(std::max(node->vertex_count, 0));
                if (!indices.empty() && *std::max_element(indices.begin(), indices.end()) >= limit) {
                    refuse("e3d: index out of range in sub-model");
                }
            }
        } else if (kind == e3d::tra && (version == '0' || version == '1')) {
            if (!matrices.empty()) {
                refuse("e3d: duplicated TRA chunk");
            }
            // TRA0 stores sixteen floats per matrix and TRA1 sixteen doubles, which are narrowed.
            // The division drops an incomplete matrix at the end.
            auto const size = version == '0' ? 64u : 128u;
            matrices.resize(data.size() / size);
            for (std::size_t i = 0; i < matrices.size(); ++i) {
                auto *values = &matrices[i][0][0];
                for (std::size_t v = 0; v < 16; ++v) {
                    values[v] = version == '0' ? load<float>(data, i * size + v * 4)
                                               : static_cast<float>(load<double>(data, i * size + v * 8));
                }
            }
        } else if (kind == e3d::tex && version == '0') {
            if (!material_names.empty()) {
                refuse("e3d: duplicated TEX chunk");
            }
            material_names = read_strings(data, true);
        } else if (kind == e3d::nam && version == '0') {
            if (!submodel_names.empty()) {
                refuse("e3d: duplicated NAM chunk");
            }
            submodel_names = read_strings(data, false);
        }
        // any other chunk is skipped
    }

    if (nodes.empty()) {
        refuse("e3d: no submodels");
    }
    check_table_indices(nodes, matrices.size(), submodel_names.size());
    // Array order matters: links point forward, so a node's parent is set before the node passes
    // it on. If node 0 has child 1 and node 1 has next 2, node 0 becomes the parent of 1, and then
    // 1 hands the same parent to 2.
    for (auto &node : nodes) {
        node.ResolveBinaryRecord(nodes, matrices, material_names, submodel_names, dynamic);
        if (node.child != nullptr) {
            node.child->parent = &node;
        }
        if (node.next != nullptr) {
            node.next->parent = node.parent;
        }
        // kinds of 256 and above are drawn as points
        auto const primitive = (node.type >= 0 && node.type < 256) ? static_cast<unsigned>(node.type) : 0u;
        // Has to come before the lists are moved to the renderer.
        if (!tangents_present) {
            gfx::compute_tangents(node.vertices, node.indices, primitive);
        }
        node.geometry = node.vertices.empty()
                            ? gfx::geometry_ref{}
                            : renderer.Add_Indexed_Geometry(std::move(node.indices), std::move(node.vertices),
                                                            geometry_bank, primitive);
        // A moved-from vector is valid but its content is unspecified, so clearing makes the lists
        // empty for certain. vertex_count and index_count keep their numbers.
        node.vertices.clear();
        node.indices.clear();
    }
    root = &nodes[0];
}
