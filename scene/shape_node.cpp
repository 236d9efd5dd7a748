// Triangle pieces: the text reader with its strip and fan assembly, the sub-model conversion, merging and upload.
#include "scene/shape_node.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include <glm/geometric.hpp>

#include "core/logs.h"
#include "core/number_text.h"
#include "core/parser.h"
#include "gfx/gfx_renderer.h"
#include "resources/material.h"
#include "resources/submodel.h"
#include "resources/texture.h"
#include "scene/scene_node.h"

namespace scene {

// The position is interpolated in double, normal and texture in float. t is not clamped and the
// normal is not brought back to unit length.
world_vertex world_vertex::lerp(world_vertex const &a, world_vertex const &b, double t)
{
    auto const tf = static_cast<float>(t);
    return {a.position + (b.position - a.position) * t, a.normal + (b.normal - a.normal) * tf,
            a.texture + (b.texture - a.texture) * tf};
}

world_vertex world_vertex::add(world_vertex const &a, world_vertex const &b)
{
    return {a.position + b.position, a.normal + b.normal, a.texture + b.texture};
}

glm::dvec3 vertex_mean(std::vector<world_vertex> const &vertices)
{
    // Avoids dividing by zero for an empty list.
    if (vertices.empty()) {
        return {};
    }
    // Every list entry counts, so a corner shared by several triangles weighs in once for each of
    // them.
    glm::dvec3 sum{};
    for (auto const &vertex : vertices) {
        sum += vertex.position;
    }
    return sum / static_cast<double>(vertices.size());
}

// A NaN distance never compares greater, so such a vertex does not affect the result.
float farthest_vertex(glm::dvec3 const &point, std::vector<world_vertex> const &vertices)
{
    float radius = 0.f;
    for (auto const &vertex : vertices) {
        double const distance = glm::distance(point, vertex.position);
        if (distance > radius) {
            radius = static_cast<float>(distance);
        }
    }
    return radius;
}

namespace {

constexpr unsigned int primitive_triangles = 4;

// True for repeated or collinear corners. The test is for exactly zero, without a tolerance, so
// very thin triangles still pass.
bool degenerate(world_vertex const &a, world_vertex const &b, world_vertex const &c)
{
    return glm::cross(b.position - a.position, c.position - a.position) == glm::dvec3{};
}

void report_degenerate(std::string const &name, world_vertex const &a, world_vertex const &b, world_vertex const &c)
{
    std::string text = "Bad geometry: degenerate triangle encountered";
    if (!name.empty()) {
        text += " in node \"" + name + "\"";
    }
    text += " (vertices: " + format_location(a.position) + " + " + format_location(b.position) + " + " +
            format_location(c.position) + ")";
    report_error(text, log_types::generic);
}

// Components are written on a 0..255 scale: 51 becomes 0.2. Alpha is not read and stays 1.
glm::vec4 read_colour(cParser &parser)
{
    glm::vec4 colour{0.f, 0.f, 0.f, 1.f};
    for (int i = 0; i < 3; ++i) {
        colour[i] = static_cast<float>(parser.take_double() / 255.0);
    }
    return colour;
}

void read_material_block(cParser &parser, shape_node &shape)
{
    // Unknown words are skipped one at a time. An empty token ends the loop too, so a block
    // without its closing word cannot hang the reader.
    for (auto word = parser.next_token(); !word.empty() && word != "endmaterial"; word = parser.next_token()) {
        if (word == "ambient:") {
            shape.ambient = read_colour(parser);
        } else if (word == "diffuse:") {
            shape.diffuse = read_colour(parser);
        } else if (word == "specular:") {
            shape.specular = read_colour(parser);
        }
    }
}

struct texture_flags {
    bool clamp_u = false;
    bool clamp_v = false;
};

// Must run before the vertices are read, because the flags it returns alter their texture
// coordinates. Without a renderer, a valid material or a first texture, nothing is clamped and the
// piece stays opaque.
texture_flags apply_material(shape_node &shape, std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    auto &renderer = global_renderer();
    if (!renderer) {
        return {};
    }
    shape.material = renderer->Lookup_Material(name, true);
    if (shape.material <= 0) {
        return {};
    }
    auto const texture = renderer->Material_Data(shape.material).textures[0];
    if (texture == 0) {
        return {};
    }
    auto const &data = renderer->Texture_Data(texture);
    // Both are required: the mark in the texture name and an actual alpha channel.
    shape.translucent = data.name.find('@') != std::string::npos && data.has_alpha;
    return {data.traits.find('s') != std::string::npos, data.traits.find('t') != std::string::npos};
}

// One vertex: eight numbers as written; false when the input ended first.
bool read_vertex(cParser &parser, texture_flags flags, world_vertex &vertex)
{
    if (!parser.fetch_tokens(8, false)) {
        return false;
    }
    parser.pop_double(vertex.position.x).pop_double(vertex.position.y).pop_double(vertex.position.z);
    parser.pop_float(vertex.normal.x).pop_float(vertex.normal.y).pop_float(vertex.normal.z);
    parser.pop_float(vertex.texture.x).pop_float(vertex.texture.y);
    // Keeps the coordinate just inside the texture edge: 1.2 becomes 0.999 and 0 becomes 0.001.
    if (flags.clamp_u) {
        vertex.texture.x = std::clamp(vertex.texture.x, 0.001f, 0.999f);
    }
    if (flags.clamp_v) {
        vertex.texture.y = std::clamp(vertex.texture.y, 0.001f, 0.999f);
    }
    return true;
}

// Turns the vertex stream of one node into whole triangles.
class triangle_assembler {
public:
    // A list uses the window for three separate corners. A strip keeps the last two corners in
    // slots 0 and 1; a fan keeps its first vertex in slot 0 and the latest in slot 1.
    enum class kind { list, strip, fan };

    triangle_assembler(shape_node &shape, kind mode) : shape(shape), mode(mode) {}

    void add(world_vertex const &vertex)
    {
        int const position = index++;
        if (mode == kind::list) {
            // Slots fill in turn and every third vertex completes a triangle. One or two vertices
            // left at the end of the input add nothing.
            window[position % 3] = vertex;
            if (position % 3 == 2) {
                emit(window[0], window[1], window[2]);
            }
            return;
        }
        // The first two vertices of a strip or fan only fill the window; each later one can close
        // a triangle.
        if (position < 2) {
            window[position] = vertex;
            return;
        }
        auto &a = window[0];
        auto &b = window[1];
        if (degenerate(a, b, vertex)) {
            report_degenerate(shape.name, a, b, vertex);
            return;
        }
        // Slot 0 never moves here: vertices 0, 1, 2, 3 give (0,1,2) and (0,2,3). The push has to
        // come before the assignment, since b refers to the window slot being overwritten.
        if (mode == kind::fan) {
            push(a, b, vertex);
            b = vertex;
            return;
        }
        // Neighbouring strip triangles run in opposite directions, so every second one swaps its
        // first two corners to keep the same facing: vertices 0, 1, 2, 3 give (0,1,2) and (2,1,3).
        if (position % 2 == 0) {
            push(a, b, vertex);
        } else {
            push(b, a, vertex);
        }
        // Slide the window by one; the old b has to be saved into a before it is replaced.
        a = b;
        b = vertex;
    }

private:
    // Serves the list mode. Strips and fans make this test in add, before they decide whether to
    // move the window.
    void emit(world_vertex const &a, world_vertex const &b, world_vertex const &c)
    {
        if (degenerate(a, b, c)) {
            report_degenerate(shape.name, a, b, c);
            return;
        }
        push(a, b, c);
    }
    void push(world_vertex const &a, world_vertex const &b, world_vertex const &c)
    {
        shape.vertices.push_back(a);
        shape.vertices.push_back(b);
        shape.vertices.push_back(c);
    }

    // Held by reference: the shape must outlive the assembler and stay in place while vertices are
    // added.
    shape_node &shape;
    kind mode;
    int index = 0;
    world_vertex window[3];
};

} // namespace

void apply_header_ranges(node_header const &header, double &range_min_squared, double &range_max_squared)
{
    // A limit of 300 is stored as 90000. A maximum of 0 stays 0 and does not mean unlimited; only
    // negative values do.
    range_min_squared = header.range_min * header.range_min;
    range_max_squared = header.range_max >= 0.0 ? header.range_max * header.range_max
                                                : std::numeric_limits<double>::max();
}

// Reads an optional material block, the material name, then the vertices up to the end word.
// Centre and radius keep their defaults, so the radius is worked out later by bounding_radius,
// around whatever centre is set by then.
shape_node shape_node::read_text(cParser &parser, node_header const &header)
{
    shape_node shape;
    shape.name = header.name;
    apply_header_ranges(header, shape.range_min_squared, shape.range_max_squared);

    auto word = parser.next_token();
    if (word == "material") {
        read_material_block(parser, shape);
        // After a block the next token is the material name; without one, the first token already
        // was.
        word = parser.next_token();
    }
    auto const flags = apply_material(shape, word);

    // Any type other than the two named here is read as a fan.
    auto const mode = header.type == "triangles"        ? triangle_assembler::kind::list
                      : header.type == "triangle_strip" ? triangle_assembler::kind::strip
                                                        : triangle_assembler::kind::fan;
    triangle_assembler assembler(shape, mode);
    world_vertex vertex;
    while (read_vertex(parser, flags, vertex)) {
        assembler.add(vertex);
        // The token after each vertex is a separator: it is consumed and ignored unless it is the
        // end word or the input has run out.
        auto const next = parser.next_token();
        // compared as a view: the sizes decide first, without a library call per corner
        if (next.empty() || std::string_view(next) == "endtri") {
            break;
        }
    }
    return shape;
}

// Copies the triangles with their positions as stored in the model, without applying a transform.
// Without a renderer or geometry the result has lighting and material but no vertices.
shape_node shape_node::from_submodel(TSubModel const &submodel)
{
    shape_node shape;
    shape.name = submodel.name;
    shape.ambient = submodel.ambient;
    shape.diffuse = submodel.diffuse;
    shape.specular = submodel.specular;
    shape.material = submodel.material;
    // Visible at any distance; the minimum keeps its default of 0.
    shape.range_max_squared = std::numeric_limits<double>::max();
    auto &renderer = global_renderer();
    if (!renderer) {
        return shape;
    }
    if (shape.material > 0) {
        shape.translucent = renderer->Material_Data(shape.material).min_alpha() == 0.f;
    }
    if (submodel.geometry.is_null()) {
        return shape;
    }
    auto const &source = renderer->Geometry_Vertices(submodel.geometry);
    // Models keep merged vertices with an index list: the triangles are the indexed corners.
    auto const &indices = renderer->Geometry_Indices(submodel.geometry);
    // Without an index list the vertices themselves are the corners, three in a row. The loop
    // bound drops an incomplete last triple.
    auto const corner_count = indices.empty() ? source.size() : indices.size();
    for (std::size_t i = 0; i + 3 <= corner_count; i += 3) {
        world_vertex corners[3];
        bool inside = true;
        for (std::size_t k = 0; k < 3; ++k) {
            auto const at = indices.empty() ? i + k : static_cast<std::size_t>(indices[i + k]);
            // One index beyond the vertex list discards the whole triangle, so the result still
            // holds complete triples.
            if (at >= source.size()) {
                inside = false;
                break;
            }
            auto const &from = source[at];
            corners[k] = {glm::dvec3(from.position), from.normal, from.texture};
        }
        // Dropped without a report, unlike in the text reader.
        if (inside && !degenerate(corners[0], corners[1], corners[2])) {
            shape.vertices.insert(shape.vertices.end(), corners, corners + 3);
        }
    }
    if (!shape.vertices.empty()) {
        // The centre comes first because the radius is measured from it. An empty piece keeps the
        // radius at -1.
        shape.centre = vertex_mean(shape.vertices);
        shape.radius = farthest_vertex(shape.centre, shape.vertices);
    }
    return shape;
}

namespace {

// Exact float comparison: colours that differ in the last bit keep two pieces apart.
template <typename Node>
bool same_lighting(Node const &a, Node const &b)
{
    return a.diffuse == b.diffuse && a.ambient == b.ambient && a.specular == b.specular;
}

template <typename Node>
void absorb(Node &into, Node &other)
{
    double const total = static_cast<double>(into.vertices.size() + other.vertices.size());
    // Weights the centres by vertex count: 3 vertices centred at x = 0 and 6 at x = 9 give w = 6/9
    // and a new centre of 6. The count has to be taken before the insert below changes it. Two
    // empty pieces give w = 0 instead of 0/0.
    double const w = total > 0.0 ? static_cast<double>(other.vertices.size()) / total : 0.0;
    into.centre = (1.0 - w) * into.centre + w * other.centre;
    // The vertices are copied; the other piece keeps its own until its owner discards it.
    into.vertices.insert(into.vertices.end(), other.vertices.begin(), other.vertices.end());
}

template <typename Node>
void upload(Node &node, gfx::geometry_ref bank, unsigned int type)
{
    auto &renderer = global_renderer();
    // Nothing is freed in this case: the piece keeps its vertices and its geometry reference is
    // untouched.
    if (!renderer) {
        return;
    }
    gfx::vertex_list list;
    list.reserve(node.vertices.size());
    for (auto const &vertex : node.vertices) {
        gfx::mesh_vertex out;
        // The subtraction is done in double before narrowing. Around 100000 m neighbouring floats
        // are about 8 mm apart, so narrowing first would make the vertices visibly uneven.
        out.position = glm::vec3(vertex.position - node.geometry_origin);
        out.normal = vertex.normal;
        out.texture = vertex.texture;
        list.push_back(out);
    }
    node.geometry = renderer->Add_Geometry(std::move(list), bank, type);
    // Swapping with an empty vector releases the memory, which clear() is not bound to do. From
    // here on a radius can no longer be computed from the vertices, so it has to be known before
    // the upload.
    std::vector<world_vertex>().swap(node.vertices);
}

} // namespace

// Material is compared first, then the three colours; a refusal changes neither piece. Name,
// ranges, visibility and translucency are not compared, and this piece keeps its own.
bool shape_node::merge(shape_node &other)
{
    if (material != other.material || !same_lighting(*this, other)) {
        return false;
    }
    absorb(*this, other);
    // Centre and vertices have both changed, so the old radius is void. Leaving it at -1 means a
    // run of merges costs a single recomputation.
    radius = -1.f;
    return true;
}

float shape_node::bounding_radius()
{
    // Comparing with exactly -1 works because a computed radius is never negative. The value is
    // cached until a merge or invalidate_radius resets it.
    if (radius == -1.f) {
        radius = farthest_vertex(centre, vertices);
    }
    return radius;
}

void shape_node::build_geometry(gfx::geometry_ref bank) { upload(*this, bank, primitive_triangles); }

// Lines share the lighting and upload rules; their reader is in lines_node.cpp.
bool lines_node::merge(lines_node &other)
{
    if (line_width != other.line_width || !same_lighting(*this, other)) {
        return false;
    }
    absorb(*this, other);
    // Recomputed at once, unlike in shape_node, because lines have no accessor that fills in the
    // radius on demand. It has to follow absorb, which moves the centre.
    compute_radius();
    return true;
}

// Needs the vertices still in place: after build_geometry has freed them the result would be 0.
void lines_node::compute_radius() { radius = farthest_vertex(centre, vertices); }

void lines_node::build_geometry(gfx::geometry_ref bank) { upload(*this, bank, 1); }

} // namespace scene
