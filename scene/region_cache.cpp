// The ".sbt" region cache: writing the shape and lines pieces of every section, and reading them back after
// validating the whole file.
#include "scene/region_cache.h"

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/binary.h"
#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/utilities.h"
#include "gfx/gfx_renderer.h"
#include "gfx/mesh_vertex.h"
#include "platform/mapped_file.h"
#include "resources/material.h"
#include "scene/shape_node.h"
#include "scene/world_region.h"

namespace scene {

namespace {

// Writes the existing sections as little-endian records and decodes such a file into staged
// sections, which are merged into the region after the whole file has passed its checks. All
// reading goes through cache_reader, whose failure flag stays set, so a record can read several
// fields and test once. Material names travel in a separate list, in the order the shapes are
// read, and are looked up during the merge. The write and read functions mirror each other field
// by field, so a change to one needs the same change in the other and in the minimum sizes.
constexpr std::size_t vertex_record_size = 32;
// An empty shape: the head takes 47 bytes (name terminator 1, centre 24, radius 4, ranges 16,
// visible 2), the translucent flag and material name 3, and lighting 76 (three colours 48, origin
// 24, vertex count 4).
constexpr std::size_t min_shape_record = 126;
// As for a shape, with the 4-byte line width in place of the flag and material name: 47 + 4 + 76.
constexpr std::size_t min_lines_record = 127;
// Centre, radius and the counts of the three lists.
constexpr std::size_t cell_record_size = 24 + 4 + 12;
// Index and size fields, centre, radius, shape count and 16 empty cells: 680 bytes.
constexpr std::size_t min_section_record = 8 + 24 + 4 + 4 + 16 * cell_record_size;
constexpr std::uint32_t section_count_limit = region_side_sections * region_side_sections;

// Sections are numbered row by row, x running fastest: index 0 lies half a section in from the low
// corner, and index 1 one section further along x. decode compares the result exactly with the
// stored centre.
glm::dvec3 implied_section_centre(std::uint32_t index)
{
    auto const column = static_cast<int>(index % region_side_sections);
    auto const row = static_cast<int>(index / region_side_sections);
    return {column * section_size - region_half_extent + section_size / 2, 0.0,
            row * section_size - region_half_extent + section_size / 2};
}

// Cell 0 lies 375 below the section centre in both x and z; cell 1 is one cell_size further along
// x.
glm::dvec3 implied_cell_centre(glm::dvec3 const &section_centre, int cell)
{
    int const row = cell / section_side_cells;
    int const column = cell % section_side_cells;
    return {section_centre.x - 375.0 + cell_size * column, 0.0, section_centre.z - 375.0 + cell_size * row};
}

// Empty without a renderer or for a handle of 0 or less; loading turns an empty name back into
// material 0.
std::string material_name(material_ref material)
{
    auto &renderer = global_renderer();
    return renderer && material > 0 ? renderer->Material_Data(material).name : std::string();
}

template <typename Node>
void write_vertices(std::ostream &stream, Node const &node)
{
    binary_write_u32(stream, static_cast<std::uint32_t>(node.vertices.size()));
    for (auto const &vertex : node.vertices) {
        gfx::mesh_vertex out;
        // Stored relative to the node's origin, subtracted in double precision, so that a float is
        // fine enough far from the world's centre.
        out.position = glm::vec3(vertex.position - node.geometry_origin);
        out.normal = vertex.normal;
        out.texture = vertex.texture;
        out.write_full(stream, false);
    }
}

// One little-endian float of the file.
float read_float(std::byte const *at)
{
    std::uint32_t bits = 0;
    // Starts at the highest byte: 00 00 80 3F becomes 0x3F800000, which is 1.0.
    for (int b = 3; b >= 0; --b) {
        bits = (bits << 8) | static_cast<std::uint32_t>(at[b]);
    }
    return std::bit_cast<float>(bits);
}

// read_vertex copies 12 and 8 bytes straight into the normal and the texture coordinates, which
// needs vectors without padding.
static_assert(sizeof(glm::vec3) == 12 && sizeof(glm::vec2) == 8 && std::is_trivially_copyable_v<glm::vec3>);

// The full vertex form: position, normal and texture coordinates as eight little-endian floats. On a
// little-endian host the file's bytes are the floats themselves and are copied as they are.
void read_vertex(std::byte const *at, glm::dvec3 const &origin, world_vertex &vertex)
{
    if constexpr (std::endian::native == std::endian::little) {
        float x = 0.f;
        float y = 0.f;
        float z = 0.f;
        std::memcpy(&x, at, 4);
        std::memcpy(&y, at + 4, 4);
        std::memcpy(&z, at + 8, 4);
        // Undoes the subtraction made in write_vertices.
        vertex.position = glm::dvec3(x, y, z) + origin;
        std::memcpy(&vertex.normal, at + 12, sizeof(vertex.normal));
        std::memcpy(&vertex.texture, at + 24, sizeof(vertex.texture));
    } else {
        vertex.position = glm::dvec3(read_float(at), read_float(at + 4), read_float(at + 8)) + origin;
        vertex.normal = {read_float(at + 12), read_float(at + 16), read_float(at + 20)};
        vertex.texture = {read_float(at + 24), read_float(at + 28)};
    }
}

template <typename Node>
bool read_vertices(cache_reader &reader, Node &node)
{
    auto const count = reader.u32();
    // The count is checked against the bytes left before the list is resized, so a damaged count
    // cannot ask for a huge allocation.
    if (reader.failed || !reader.has_room(count, vertex_record_size)) {
        return false;
    }
    // Sized once, then each vertex written in place. Clearing the new storage in one sweep first brings
    // its lines into the cache faster than the vertex stores alone would.
    auto &list = node.vertices;
    auto const first = list.size();
    list.resize(first + count);
    auto *out = list.data() + first;
    auto const origin = node.geometry_origin;
    auto const *at = reader.rest().data();
    for (std::uint32_t k = 0; k < count; ++k, at += vertex_record_size) {
        read_vertex(at, origin, out[k]);
    }
    // The loop read through a plain pointer, so the reader has yet to move past the vertices.
    reader.skip(static_cast<std::size_t>(count) * vertex_record_size);
    return !reader.failed;
}

template <typename Node>
void write_head(std::ostream &stream, Node const &node)
{
    binary_write_string(stream, node.name);
    binary_write_dvec3(stream, node.centre);
    binary_write_f32(stream, node.radius);
    binary_write_f64(stream, node.range_min_squared);
    binary_write_f64(stream, node.range_max_squared);
    binary_write_bool16(stream, node.visible);
}

// Reads the fields in write_head's order without testing for failure; the callers do that once,
// after their own fields.
template <typename Node>
void read_head(cache_reader &reader, Node &node)
{
    node.name = reader.string();
    node.centre = reader.dvec3();
    float const stored = reader.f32();
    // The stored radius can only enlarge the node's own; a NaN compares false and is ignored.
    if (stored > node.radius) {
        node.radius = stored;
    }
    node.range_min_squared = reader.f64();
    node.range_max_squared = reader.f64();
    node.visible = reader.bool16();
}

template <typename Node>
void write_lighting(std::ostream &stream, Node const &node)
{
    binary_write_vec4(stream, node.diffuse);
    binary_write_vec4(stream, node.ambient);
    binary_write_vec4(stream, node.specular);
    binary_write_dvec3(stream, node.geometry_origin);
    write_vertices(stream, node);
}

template <typename Node>
bool read_lighting(cache_reader &reader, Node &node)
{
    node.diffuse = reader.vec4();
    node.ambient = reader.vec4();
    node.specular = reader.vec4();
    // Has to be known before the vertices are read, since it is added to each position.
    node.geometry_origin = reader.dvec3();
    return !reader.failed && read_vertices(reader, node);
}

// Reads a count and then that many records through the given function. On failure the list keeps
// what was read so far, including the broken element, so the caller must discard it.
template <typename Node, typename Read>
bool read_list(cache_reader &reader, std::vector<Node> &list, std::size_t min_record, Read read)
{
    auto const count = reader.u32();
    // The smallest possible record size bounds the count, and with it the reserve below.
    if (reader.failed || !reader.has_room(count, min_record)) {
        return false;
    }
    list.reserve(list.size() + count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!read(list.emplace_back())) {
            return false;
        }
    }
    return true;
}

bool read_shapes(cache_reader &reader, std::vector<shape_node> &list, std::vector<std::string> &materials)
{
    return read_list(reader, list, min_shape_record, [&](shape_node &shape) {
        // One name is added per shape, even an empty one, so that names and shapes can be paired
        // by position later.
        return shape.deserialize(reader, materials.emplace_back());
    });
}

bool read_lines(cache_reader &reader, std::vector<lines_node> &list)
{
    return read_list(reader, list, min_lines_record, [&](lines_node &lines) { return lines.deserialize(reader); });
}

template <typename Node>
void append(std::vector<Node> &into, std::vector<Node> &from)
{
    if (into.empty()) {
        into.swap(from); // the usual case: the list is taken whole, without a new buffer
        return;
    }
    into.insert(into.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

// A decoded section, owned here until its contents are moved into the region.
struct staged_section {
    std::uint32_t index = 0;
    std::unique_ptr<region_section> section;
};

// A refused path also counts as missing. The two middle states are logged by inspect, and valid
// alone lets a load go on.
enum class cache_state { missing, bad_header, damaged, valid };

// The whole file decoded into fresh sections; nothing touches the region or the renderer.
cache_state decode(std::span<std::byte const> bytes, std::vector<staged_section> &sections,
                   std::vector<std::string> &materials)
{
    cache_reader reader(bytes);
    auto const magic = reader.u32();
    auto const format = reader.u32();
    if (reader.failed || magic != region_cache_magic || format != region_cache_format) {
        return cache_state::bad_header;
    }
    auto const count = reader.u32();
    if (reader.failed || count > section_count_limit || !reader.has_room(count, min_section_record)) {
        return cache_state::damaged;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        auto &staged = sections.emplace_back();
        staged.index = reader.u32();
        staged.section = std::make_unique<region_section>();
        // The index has to be the field read just before deserialize, which counts its record size
        // from there. The range test comes before the index is used, and the centre must match
        // because loading finds the target section by centre, not by index.
        if (reader.failed || staged.index >= section_count_limit ||
            !staged.section->deserialize(reader, materials) ||
            staged.section->centre != implied_section_centre(staged.index)) {
            return cache_state::damaged;
        }
        for (int cell = 0; cell < section_side_cells * section_side_cells; ++cell) {
            if (staged.section->cells[static_cast<std::size_t>(cell)].centre !=
                implied_cell_centre(staged.section->centre, cell)) {
                return cache_state::damaged;
            }
        }
    }
    // Bytes left over after the last section also make the file damaged.
    return reader.position() == bytes.size() ? cache_state::valid : cache_state::damaged;
}

// The bytes of a whole file, read in one go and not cleared first.
// The file at the cache path, mapped whole; false when the file is not there.
bool map_cache_file(std::string const &path, platform::mapped_file &bytes)
{
    auto const found = resolve_file_path(path, path_origin::content);
    return !found.empty() && bytes.open(found);
}

// Sections and names may be partly filled when the state is not valid, so callers must look at the
// state first.
cache_state inspect(std::string const &scenario, std::vector<staged_section> &sections,
                    std::vector<std::string> &materials)
{
    auto const path = region_cache_path(scenario);
    if (!path) {
        return cache_state::missing;
    }
    // Unmapped on return; decoding has copied the names and vertices by then.
    platform::mapped_file bytes;
    if (!map_cache_file(*path, bytes)) {
        return cache_state::missing;
    }
    auto const state = decode(bytes.bytes(), sections, materials);
    if (state == cache_state::bad_header) {
        write_log_str("Bad file: \"" + *path + "\" is of either unrecognized type or version", log_types::generic);
    } else if (state == cache_state::damaged) {
        report_error("Bad file: \"" + *path + "\" is damaged", log_types::generic);
    }
    return state;
}

// Moves the loaded cell's contents behind what the region's cell already holds, and leaves the
// source lists without usable contents.
void merge_cell(section_cell &into, section_cell &from)
{
    into.centre = from.centre;
    enlarge_radius(into.radius, from.radius);
    append(into.shapes_opaque, from.shapes_opaque);
    append(into.shapes_translucent, from.shapes_translucent);
    append(into.lines, from.lines);
    // Evaluated after the appends; a flag already set is not cleared.
    into.has_content = into.has_content || !into.shapes_opaque.empty() || !into.shapes_translucent.empty() ||
                       !into.lines.empty();
}

} // namespace

std::optional<std::string> region_cache_path(std::string const &scenario)
{
    if (scenario == "$.scn") {
        return std::nullopt;
    }
    // Drops leading "$" signs. For a name of nothing else the search returns npos, which is cut to
    // the size because substr would throw.
    auto name = scenario.substr(std::min(scenario.find_first_not_of('$'), scenario.size()));
    erase_extension(name);
    auto path = "scenery/" + name + region_cache_extension;
    // The name is tested on its own as well: "../x" leaves its starting folder, while
    // "scenery/../x" does not.
    if (!is_path_inside_data_tree(name) || !is_path_inside_data_tree(path)) {
        resolve_file_path(path, path_origin::content); // reports the refusal
        return std::nullopt;
    }
    return path;
}

// The bounded reader.

std::uint32_t cache_reader::u32()
{
    // The position never passes the limit, so the unsigned subtraction cannot wrap. On failure the
    // position jumps to the limit, and the flag stays set for the caller to test.
    if (limit - at < 4) {
        failed = true;
        at = limit;
        return 0;
    }
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    at += 4;
    return value;
}

float cache_reader::f32() { return std::bit_cast<float>(u32()); }

double cache_reader::f64()
{
    // Low word first. Two statements fix the order of the reads, which a single expression would
    // leave open; 1.0 is stored as 0 and then 0x3FF00000.
    std::uint64_t const low = u32();
    std::uint64_t const high = u32();
    return std::bit_cast<double>(low | (high << 32));
}

bool cache_reader::bool16()
{
    if (limit - at < 2) {
        failed = true;
        at = limit;
        return false;
    }
    // Just the bytes 01 00 mean true; other values read as false without failing.
    bool const value = bytes[at] == std::byte{1} && bytes[at + 1] == std::byte{0};
    at += 2;
    return value;
}

glm::dvec3 cache_reader::dvec3()
{
    glm::dvec3 value;
    // Read one by one, since the order of evaluating function arguments is not fixed.
    value.x = f64();
    value.y = f64();
    value.z = f64();
    return value;
}

glm::vec4 cache_reader::vec4()
{
    glm::vec4 value;
    for (int i = 0; i < 4; ++i) {
        value[i] = f32();
    }
    return value;
}

// Takes the bytes up to a zero byte and steps past it, so an empty string uses one byte. Without a
// zero byte before the limit the read fails.
std::string cache_reader::string()
{
    for (std::size_t end = at; end < limit; ++end) {
        if (bytes[end] == std::byte{0}) {
            std::string value(reinterpret_cast<char const *>(bytes.data()) + at, end - at);
            at = end + 1;
            return value;
        }
    }
    failed = true;
    at = limit;
    return {};
}

// Divides instead of multiplying, so a large count cannot overflow: with 100 bytes left and
// records of 32, up to 3 fit. The size must not be 0.
bool cache_reader::has_room(std::size_t count, std::size_t size) const { return count <= (limit - at) / size; }

void cache_reader::skip(std::size_t count)
{
    if (limit - at < count) {
        failed = true;
        at = limit;
        return;
    }
    at += count;
}

// Records.

void shape_node::serialize(std::ostream &stream) const
{
    write_head(stream, *this);
    binary_write_bool16(stream, translucent);
    // Saved by name, as the handle is obtained anew from the renderer at loading.
    binary_write_string(stream, material_name(material));
    write_lighting(stream, *this);
}

// Hands the material name back instead of looking it up, so a file that proves damaged further on
// has not touched the renderer.
bool shape_node::deserialize(cache_reader &reader, std::string &material_name)
{
    read_head(reader, *this);
    translucent = reader.bool16();
    material_name = reader.string();
    return !reader.failed && read_lighting(reader, *this);
}

void lines_node::serialize(std::ostream &stream) const
{
    write_head(stream, *this);
    binary_write_f32(stream, line_width);
    write_lighting(stream, *this);
}

bool lines_node::deserialize(cache_reader &reader)
{
    read_head(reader, *this);
    line_width = reader.f32();
    return !reader.failed && read_lighting(reader, *this);
}

bool section_cell::deserialize(cache_reader &reader, std::vector<std::string> &material_names)
{
    centre = reader.dvec3();
    radius = reader.f32();
    // The order of the calls is the order in the file, and load_binary_cache assigns materials in
    // the same order; && stops at the first failure.
    return !reader.failed && read_shapes(reader, shapes_opaque, material_names) &&
           read_shapes(reader, shapes_translucent, material_names) && read_lines(reader, lines);
}

void region_section::serialize(std::ostream &stream) const
{
    // Collected in memory first, because the size is written ahead of the contents.
    std::ostringstream body;
    binary_write_dvec3(body, centre);
    binary_write_f32(body, radius);
    binary_write_u32(body, static_cast<std::uint32_t>(shapes.size()));
    for (auto const &shape : shapes) {
        shape.serialize(body);
    }
    for (auto const &cell : cells) {
        binary_write_dvec3(body, cell.centre);
        binary_write_f32(body, cell.radius);
        for (auto const *list : {&cell.shapes_opaque, &cell.shapes_translucent}) {
            binary_write_u32(body, static_cast<std::uint32_t>(list->size()));
            for (auto const &shape : *list) {
                shape.serialize(body);
            }
        }
        binary_write_u32(body, static_cast<std::uint32_t>(cell.lines.size()));
        for (auto const &lines : cell.lines) {
            lines.serialize(body);
        }
    }
    auto const text = std::move(body).str();
    // The caller has already written the 4-byte index, and this field adds 4 more. An empty
    // section has 672 bytes of body and stores 680, the minimum that deserialize accepts.
    binary_write_u32(stream, static_cast<std::uint32_t>(text.size() + 8)); // with the index and size fields
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool region_section::deserialize(cache_reader &reader, std::vector<std::string> &material_names)
{
    auto const start = reader.position() - 4; // the index field
    auto const size = reader.u32();
    if (reader.failed || size < min_section_record || size > reader.limit - start) {
        return false;
    }
    auto const outer_limit = reader.limit;
    // Narrowed to this record, so that a wrong count inside it cannot run on into the next
    // section.
    reader.limit = start + size;
    centre = reader.dvec3();
    radius = reader.f32();
    bool ok = !reader.failed && read_shapes(reader, shapes, material_names);
    for (auto &cell : cells) {
        // After a failure the remaining cells are skipped.
        ok = ok && cell.deserialize(reader, material_names);
    }
    // The contents must fill the stated size exactly.
    ok = ok && reader.position() == reader.limit;
    // Restored after a failure too; the reader's failure flag is left as it is.
    reader.limit = outer_limit;
    return ok;
}

// The region.

bool world_region::has_binary_cache(std::string const &scenario) const
{
    std::vector<staged_section> sections;
    std::vector<std::string> materials;
    return inspect(scenario, sections, materials) == cache_state::valid;
}

bool world_region::load_binary_cache(std::string const &scenario)
{
    std::vector<staged_section> staged;
    std::vector<std::string> materials;
    // Nothing in the region has changed yet when this returns false.
    if (inspect(scenario, staged, materials) != cache_state::valid) {
        return false;
    }
    // Materials in the order the shapes were read: section-wide, then cell by cell.
    auto &renderer = global_renderer();
    // Runs on across all sections, in step with the names collected while decoding.
    std::size_t next = 0;
    auto const assign = [&](std::vector<shape_node> &list) {
        for (auto &shape : list) {
            // Advances even without a renderer, so the pairing of names and shapes holds.
            auto const &name = materials[next++];
            shape.material = (!name.empty() && renderer) ? renderer->Lookup_Material(name, true) : 0;
        }
    };
    for (auto &entry : staged) {
        auto &from = *entry.section;
        assign(from.shapes);
        for (auto &cell : from.cells) {
            assign(cell.shapes_opaque);
            assign(cell.shapes_translucent);
        }
        auto &into = section_at(from.centre);
        into.centre = from.centre;
        enlarge_radius(into.radius, from.radius);
        // Adds to shapes the region may already hold; nothing is replaced.
        append(into.shapes, from.shapes);
        for (std::size_t cell = 0; cell < into.cells.size(); ++cell) {
            merge_cell(into.cells[cell], from.cells[cell]);
        }
    }
    return true;
}

void world_region::save_binary_cache(std::string const &scenario) const
{
    auto const path = region_cache_path(scenario);
    if (!path) {
        return;
    }
    std::ostringstream data;
    binary_write_u32(data, region_cache_magic);
    binary_write_u32(data, region_cache_format);
    std::uint32_t count = 0;
    for (auto const &section : sections) {
        // Empty slots are not written, so the count has to cover the existing sections alone, as
        // decode reads exactly that many records.
        count += section ? 1u : 0u;
    }
    binary_write_u32(data, count);
    for (std::size_t index = 0; index < sections.size(); ++index) {
        if (sections[index]) {
            binary_write_u32(data, static_cast<std::uint32_t>(index));
            sections[index]->serialize(data);
        }
    }
    // Written beside the target and renamed afterwards, so an existing cache stays whole until the
    // new one is complete.
    auto const temporary = *path + ".tmp";
    bool written = false;
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        auto const bytes = std::move(data).str();
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the last bytes and can itself fail, so the stream's state is read after
        // it.
        file.close();
        written = static_cast<bool>(file);
    }
    std::error_code error;
    if (written) {
        std::filesystem::rename(temporary, *path, error);
    }
    // Tested before the removal below overwrites the error code. A failed save is reported, not
    // thrown.
    if (!written || error) {
        std::filesystem::remove(temporary, error);
        report_error("Bad file: cannot write \"" + *path + "\"", log_types::generic);
    }
}

} // namespace scene
