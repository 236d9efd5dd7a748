// The binary model form (".e3d"), writing: node numbering, shared tables, geometry streams, the file.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/binary.h"
#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "gfx/gfx_renderer.h"
#include "resources/e3d_chunks.h"
#include "resources/model3d.h"

namespace {

// Where a node's geometry sits in the two streams.
struct geometry_span {
    // Positions count vertices and indices from the start of the whole stream, not bytes.
    std::int32_t first_vertex = 0;
    std::int32_t vertex_count = 0;
    std::int32_t first_index = 0;
    std::int32_t index_count = 0;
};

// Table positions a record refers to.
struct record_links {
    // -1 means none for the links, the name and the matrix. The reader takes a link below 1 as
    // none, which works because the root has number 0 and is not a target.
    std::int32_t next = -1;
    std::int32_t child = -1;
    std::int32_t name = -1;
    std::int32_t matrix = -1;
    // Here 0 is a real value, which the reader turns into the "colored" material; negative values
    // are passed through as they are.
    std::int32_t material = 0;
    geometry_span geometry;
};

// The stream order: for each node of a chain, its child's subtree first, then the node itself.
// Only sibling chains loop; recursion follows children, whose depth the readers bound.
template <typename Visit> void walk_geometry(TSubModel const *node, Visit &visit) {
    // If A has child B and B has next C, the order is B, C, A. layout_streams, WriteVertices and
    // WriteIndices share this walk, so the positions in the records match the streams; a different
    // order in one of them would give nodes each other's geometry. Nodes with null geometry are
    // skipped.
    for (; node != nullptr; node = node->next) {
        if (node->child != nullptr) {
            walk_geometry(node->child, visit);
        }
        if (!node->geometry.is_null()) {
            visit(*node);
        }
    }
}

// 255 gives 1 byte, 256 gives 2 and 65536 gives 4.
int width_for(std::size_t value) { return value < 256 ? 1 : value < 65536 ? 2 : 4; }

// The width of the count, widened when an index would not fit it.
int node_index_width(gfx::index_list const &indices) {
    // Three indices 0, 1 and 300 have a count that fits one byte, but 300 needs two, so the result
    // is 2. An empty list gives 1.
    auto const largest = indices.empty() ? 0u : *std::max_element(indices.begin(), indices.end());
    return std::max(width_for(indices.size()), width_for(largest));
}

// Both bits are cleared together because the reader picks them anew only when neither is set. It
// does so for named materials alone, so nodes with a material of 0 or below keep their bits.
std::uint32_t written_flags(TSubModel const &node) {
    auto flags = node.flags;
    if (node.material > 0 && (global_settings().convertmodels & convert_models::strip_pass_bits) != 0) {
        flags &= ~(submodel_flags::opaque | submodel_flags::translucent); // the reader picks them again
    }
    return flags;
}

// The order of the put calls is the file layout, matching the offsets in ReadBinaryRecord. A field
// added or dropped in the middle would shift those after it.
void write_record(std::ostream &stream, TSubModel const &node, record_links const &links) {
    std::vector<char> record;
    record.reserve(e3d::record_size);
    // The number of bytes follows from the argument's type. That is why some values are wrapped in
    // a 32-bit type and the constant is 1.f: a double would take eight bytes and move the rest of
    // the record.
    auto const put = [&record](auto value) {
        char bytes[sizeof(value)];
        std::memcpy(bytes, &value, sizeof(value));
        record.insert(record.end(), bytes, bytes + sizeof(value));
    };
    auto const put_vec4 = [&put](glm::vec4 const &value) {
        for (int i = 0; i < 4; ++i) {
            put(value[i]);
        }
    };
    put(links.next);
    put(links.child);
    put(std::int32_t{node.type});
    put(links.name);
    put(std::int32_t{node.animation_mode});
    put(written_flags(node));
    put(links.matrix);
    put(links.geometry.vertex_count);
    put(links.geometry.first_vertex);
    put(links.material);
    put(1.f);
    put(node.light_threshold);
    put_vec4(node.ambient);
    put_vec4(node.diffuse);
    put_vec4(node.specular);
    put_vec4(node.emission);
    put(node.wire_size);
    put(node.max_distance);
    put(node.min_distance);
    put(node.near_atten_start);
    put(node.near_atten_end);
    put(std::uint32_t{node.near_atten_on ? 1u : 0u});
    put(std::int32_t{node.far_decay_kind});
    put(node.far_decay_radius);
    put(node.cone_falloff);
    put(node.cone_hotspot);
    put(node.spare);
    put(links.geometry.index_count);
    put(links.geometry.first_index);
    // The fields end at byte 164. Zeros fill the rest, since the reader steps by whole records.
    record.resize(e3d::record_size, '\0');
    stream.write(record.data(), static_cast<std::streamsize>(record.size()));
}

// Returns the position of the first equal element, or appends the value and returns its new
// position. It searches the list from the start, so the cost grows with the list; record_tables
// does the same job through hash maps.
template <typename Value> std::int32_t find_or_append(std::vector<Value> &list, Value const &value) {
    auto const found = std::find(list.begin(), list.end(), value);
    if (found != list.end()) {
        return static_cast<std::int32_t>(found - list.begin());
    }
    list.push_back(value);
    return static_cast<std::int32_t>(list.size() - 1);
}

// Matrices compare by all sixteen floats; the key makes -0.0 and 0.0 hash alike.
struct matrix_hash {
    std::size_t operator()(glm::mat4 const &matrix) const noexcept {
        std::size_t hash = 1469598103934665603ull;
        auto const *values = &matrix[0][0];
        for (int i = 0; i < 16; ++i) {
            // Keys that compare equal must hash alike, but -0.0 and 0.0 differ in the sign bit, so
            // the bits are taken after zeros are made the same.
            auto const value = values[i] == 0.f ? 0.f : values[i];
            hash = (hash ^ std::bit_cast<std::uint32_t>(value)) * 1099511628211ull;
        }
        return hash;
    }
};

bool holds_nan(glm::mat4 const &matrix) {
    auto const *values = &matrix[0][0];
    return std::any_of(values, values + 16, [](float value) { return std::isnan(value); });
}

// The writer's tables, with lookups that keep large models linear.
class record_tables {
public:
    // The root takes number 0, where the reader looks for it. The empty material name takes
    // position 0, so that real names start at 1 and are not read back as "colored"; the lookup
    // gets the same entry to stay in step with the list.
    explicit record_tables(TSubModel const *root) : nodes{root}, material_names{""} { material_lookup.emplace("", 0); }

    // Hands out the next free number, which is above that of the node being written, as the
    // reader's forward-link check demands.
    std::int32_t node(TSubModel const *target) {
        // in a tree every node is named by one link only, so it is always new here
        if (target == nullptr) {
            return -1;
        }
        nodes.push_back(target);
        return static_cast<std::int32_t>(nodes.size() - 1);
    }
    std::int32_t name(std::string const &text) {
        return text.empty() ? -1 : lookup(names, name_lookup, text);
    }
    std::int32_t material(std::string const &text) { return lookup(material_names, material_lookup, text); }
    std::int32_t matrix(glm::mat4 const *value) {
        if (value == nullptr) {
            return -1;
        }
        // Such a matrix goes to the list alone, as a key in the map could not be found again.
        if (holds_nan(*value)) { // a NaN never matches
            matrices.push_back(*value);
            return static_cast<std::int32_t>(matrices.size() - 1);
        }
        auto const [entry, added] = matrix_lookup.emplace(*value, static_cast<std::int32_t>(matrices.size()));
        if (added) {
            matrices.push_back(*value);
        }
        return entry->second;
    }

    std::vector<TSubModel const *> nodes;
    std::vector<std::string> names;
    std::vector<std::string> material_names;
    std::vector<glm::mat4> matrices;

private:
    static std::int32_t lookup(std::vector<std::string> &list, std::unordered_map<std::string, std::int32_t> &index,
                               std::string const &text) {
        // The size of the list is offered as the new position. With two strings stored, a new one
        // gets 2 and is appended; when it comes again, emplace changes nothing and the stored 2 is
        // returned.
        auto const [entry, added] = index.emplace(text, static_cast<std::int32_t>(list.size()));
        if (added) {
            list.push_back(text);
        }
        return entry->second;
    }

    // The maps hold positions in the public lists, so an entry must go into both or the numbering
    // drifts.
    std::unordered_map<std::string, std::int32_t> name_lookup;
    std::unordered_map<std::string, std::int32_t> material_lookup;
    std::unordered_map<glm::mat4, std::int32_t, matrix_hash> matrix_lookup;
};

// Positions of every node's geometry in stream order, from the renderer's copies.
struct stream_layout {
    // Nodes without geometry have no entry here.
    std::unordered_map<TSubModel const *, geometry_span> spans;
    std::int64_t vertex_total = 0;
    std::int64_t index_total = 0;
};

// Runs before the records are written, because they need the positions in advance. Nodes visited
// with 4 and then 6 vertices get first_vertex 0 and 4, and the total becomes 10.
stream_layout layout_streams(TSubModel const *root) {
    stream_layout layout;
    auto const &renderer = *global_renderer();
    auto visit = [&](TSubModel const &node) {
        geometry_span span;
        span.first_vertex = static_cast<std::int32_t>(layout.vertex_total);
        span.vertex_count = static_cast<std::int32_t>(renderer.Geometry_Vertices(node.geometry).size());
        span.first_index = static_cast<std::int32_t>(layout.index_total);
        span.index_count = static_cast<std::int32_t>(renderer.Geometry_Indices(node.geometry).size());
        layout.vertex_total += span.vertex_count;
        layout.index_total += span.index_count;
        layout.spans.emplace(&node, span);
    };
    walk_geometry(root, visit);
    return layout;
}

// Chunks carry their whole length in the header: written as 0, patched on close.
class chunk_scope {
public:
    // The start is taken before the id is written, so the length later includes the header.
    chunk_scope(std::ostream &stream, std::uint32_t id) : stream(stream), start(stream.tellp()) {
        binary_write_u32(stream, id);
        binary_write_u32(stream, 0);
    }
    // Goes back to the length field behind the four-byte id, writes the distance from start and
    // returns to the end, so that the next chunk is appended there. A payload of 100 bytes gives
    // 108. Nested scopes close from the inside out, so the outer length covers the finished inner
    // chunks. The stream must be seekable and outlive the scope.
    ~chunk_scope() {
        auto const end = stream.tellp();
        stream.seekp(start + std::streamoff(4));
        binary_write_u32(stream, static_cast<std::uint32_t>(end - start));
        stream.seekp(end);
    }
    chunk_scope(chunk_scope const &) = delete;
    chunk_scope &operator=(chunk_scope const &) = delete;

private:
    std::ostream &stream;
    std::streampos start;
};

// The directory part found case-insensitively, as the content was authored.
std::string output_path(std::string const &path) {
    auto directory = path_directory(path);
    if (directory.size() < 2) {
        return path;
    }
    // The separator is cut off for the lookup and put back afterwards: for "models/a.e3d", with
    // the directory found as "Models", the result is "Models/a.e3d". An unresolved directory
    // leaves the path as it was given.
    directory.pop_back();
    auto const resolved = resolve_file_path(directory);
    return resolved.empty() ? path : resolved + "/" + path.substr(directory.size() + 1);
}

// Writes to a temporary name in the target's directory and renames it only after success, so a
// failed write leaves an existing target as it was.
bool write_file(std::string const &path, std::string const &bytes) {
    auto const target = output_path(path);
    auto const temporary = target + ".tmp";
    bool written = false;
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (file.is_open()) {
            file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // Closing flushes the buffered bytes, so a full disk may show only here; the state is
            // tested afterwards for that reason.
            file.close();
            written = !file.fail();
        }
    }
    std::error_code error;
    if (written) {
        // a half-written file must never stand beside the text model: it would be preferred
        std::filesystem::rename(temporary, target, error);
        written = !error;
    }
    if (!written) {
        // Cleans up after a failed write or rename. Its own error is ignored, as the result is
        // false already.
        std::filesystem::remove(temporary, error);
    }
    return written;
}

} // namespace

// Writes one record against lists the caller owns, appending what they lack. The geometry
// positions come from the node's own fields, not from a stream layout. Position 0 of
// material_names reads back as "colored", so that list needs a first entry before named materials
// are added.
void TSubModel::WriteBinaryRecord(std::ostream &stream, std::vector<TSubModel const *> &nodes,
                                  std::vector<std::string> &names, std::vector<std::string> &material_names,
                                  std::vector<glm::mat4> &matrices) const {
    record_links links;
    links.next = next != nullptr ? find_or_append(nodes, static_cast<TSubModel const *>(next)) : -1;
    links.child = child != nullptr ? find_or_append(nodes, static_cast<TSubModel const *>(child)) : -1;
    links.name = name.empty() ? -1 : find_or_append(names, name);
    if (matrix != nullptr) {
        auto const found = std::find(matrices.begin(), matrices.end(), *matrix);
        links.matrix = static_cast<std::int32_t>(found - matrices.begin());
        if (found == matrices.end()) {
            matrices.push_back(*matrix);
        }
    }
    links.material = material <= 0 ? material : find_or_append(material_names, material_name);
    links.geometry = {first_vertex, vertex_count, first_index, index_count};
    write_record(stream, *this, links);
}

// Starts at this node and covers its later siblings and their subtrees too, so a call on the root
// writes the whole stream. The flags must agree with the chunk's version digit, which tells the
// reader the vertex form.
void TSubModel::WriteVertices(std::ostream &stream, bool packed, bool with_tangent) const {
    auto const &renderer = *global_renderer();
    std::vector<std::byte> bytes;
    auto visit = [&](TSubModel const &node) {
        bytes.clear();
        for (auto const &vertex : renderer.Geometry_Vertices(node.geometry)) {
            packed ? vertex.write_packed(bytes, with_tangent) : vertex.write_full(bytes, with_tangent);
        }
        stream.write(reinterpret_cast<char const *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    walk_geometry(this, visit);
}

// The width must be 1, 2 or 4 and not less than IndexWidth gives: at width 1 an index of 300 would
// lose its high byte and be stored as 44.
void TSubModel::WriteIndices(std::ostream &stream, int width) const {
    auto const &renderer = *global_renderer();
    std::vector<char> bytes;
    auto visit = [&](TSubModel const &node) {
        bytes.clear();
        for (auto const index : renderer.Geometry_Indices(node.geometry)) {
            char value[4];
            std::memcpy(value, &index, 4); // little-endian: the low bytes come first
            bytes.insert(bytes.end(), value, value + width);
        }
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    walk_geometry(this, visit);
}

int TSubModel::IndexWidth() const {
    auto const &renderer = *global_renderer();
    int width = 1;
    auto visit = [&](TSubModel const &node) {
        // One width serves the whole chunk, so the widest node decides; after 4 there is nothing
        // left to find.
        if (width < 4) {
            width = std::max(width, node_index_width(renderer.Geometry_Indices(node.geometry)));
        }
    };
    walk_geometry(this, visit);
    return width;
}

// Builds the file in memory and then writes it in one go. Stream positions are laid out first,
// then the records are written, which fills the tables, and only then can the matrices, material
// names and sub-model names follow. SUB comes before IDX and VNT because the reader refuses them
// otherwise. Failures are reported and returned as false.
bool TModel3d::WriteBinaryModel(std::string const &path) {
    write_log("saving e3d model..", log_types::generic);
    auto const fail = [&path] {
        report_error("Bad file: failed to write 3d model file \"" + path + "\"", log_types::file);
        return false;
    };
    if (root == nullptr) {
        return fail();
    }
    auto const layout = layout_streams(root);
    record_tables tables(root);
    std::ostringstream out(std::ios::binary);
    {
        chunk_scope main(out, e3d::main_chunk);
        {
            chunk_scope sub(out, e3d::chunk_id('S', 'U', 'B', '0'));
            // tables.nodes grows inside the loop as links are numbered, so it runs by index and
            // reads the size again each time; iterators could become invalid. The node reference
            // stays good, as it refers to the sub-model and not to the list's slot.
            for (std::size_t i = 0; i < tables.nodes.size(); ++i) {
                auto const &node = *tables.nodes[i];
                record_links links;
                links.next = tables.node(node.next); // the sibling is numbered before the child
                links.child = tables.node(node.child);
                links.name = tables.name(node.name);
                links.matrix = tables.matrix(node.matrix);
                links.material = node.material <= 0 ? node.material : tables.material(node.material_name);
                // A node without a span keeps the zero counts from geometry_span, and the reader
                // then takes nothing from the streams for it.
                if (auto const span = layout.spans.find(&node); span != layout.spans.end()) {
                    links.geometry = span->second;
                }
                write_record(out, node, links);
            }
        }
        {
            chunk_scope tra(out, e3d::chunk_id('T', 'R', 'A', '0'));
            for (auto const &matrix : tables.matrices) {
                binary_write_mat4(matrix, out);
            }
        }
        // Without indices the vertices go out in full form without tangents, and the reader
        // computes those after loading.
        if (layout.index_total <= 0) {
            chunk_scope vnt(out, e3d::chunk_id('V', 'N', 'T', '0'));
            root->WriteVertices(out, false, false);
        } else {
            // Needed before the chunk opens, since its id carries the width as a digit.
            auto const width = root->IndexWidth();
            {
                chunk_scope idx(out, e3d::chunk_id('I', 'D', 'X', static_cast<char>('0' + width)));
                root->WriteIndices(out, width);
            }
            // The full form, VNT2, can be copied as a block when read; the default, VNT1, is the
            // packed one.
            bool const full = (global_settings().convertmodels & convert_models::full_vertices) != 0;
            chunk_scope vnt(out, e3d::chunk_id('V', 'N', 'T', full ? '2' : '1'));
            root->WriteVertices(out, !full, true);
        }
        {
            chunk_scope tex(out, e3d::chunk_id('T', 'E', 'X', '0'));
            for (auto const &name : tables.material_names) {
                binary_write_string(out, name);
            }
        }
        if (!tables.names.empty()) {
            chunk_scope nam(out, e3d::chunk_id('N', 'A', 'M', '0'));
            for (auto const &name : tables.names) {
                binary_write_string(out, name);
            }
        }
    }
    // The main chunk's scope has closed by now, so its length is patched before the bytes are
    // taken.
    if (!out || !write_file(path, out.str())) {
        return fail();
    }
    write_log("..done.", log_types::generic);
    return true;
}
