// Placement of static geometry: rotating, moving and splitting shape nodes, and merging pieces into sections and cells.
#include <array>
#include <cmath>
#include <deque>
#include <string>

#include <glm/geometric.hpp>

#include "core/logs.h"
#include "core/number_text.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "resources/material.h"
#include "scene/shape_node.h"
#include "scene/world_region.h"
#include "scene/scratch_data.h"

namespace scene {

namespace {

// Places static scenery in the region: nodes take the reader's current rotation and origin, large
// triangles are cut along the kilometre grid, and the results are filed by centre. add_shape
// drives this through a queue in which split_triangle shrinks one piece and appends the other,
// then hands each piece to its section. The section keeps opaque long-range shapes and passes the
// rest to a cell. Lines are not cut and go to a cell. What falls outside the region is logged and
// dropped.
constexpr float degree_factor = 0.017453292f;
// A triangle may hang over its kilometre square by this many metres before it is cut: for the
// square 0 to 1000 the accepted range is -200 to 1200.
constexpr double split_margin = 200.0;
constexpr double far_coordinate = 1000000.0;
constexpr double cell_merge_distance = 25.0;
constexpr double lines_merge_distance = 10.0;
constexpr double near_range_squared = 90000.0; // 300 m

constexpr std::array<char const *, 15> switch_bed_textures{
    "rkpd34r190-tpd1",         "rkpd34r190-tpd2",       "rkpd34r190-tpd-oil2",     "rozkrz8r150-1pods-new",
    "rozkrz8r150-2pods-new",   "rozkrz34r150-tpbps-new2", "rozkrz34r150-tpd1",     "rz-1200-185",
    "zwr41r500",               "zwrot-tpd-oil1",        "zwrot34r300pods",         "zwrot34r300pods-new",
    "zwrot34r300pods-old",     "zwrotl65r1200pods-new", "zwrotp65r1200pods-new"};

// Matches by substring, so a path or extension around the texture name does not matter. Without a
// renderer, or with a handle of 0 or below, nothing matches.
bool is_switch_bed(material_ref material)
{
    auto &renderer = global_renderer();
    if (!renderer || material <= 0) {
        return false;
    }
    auto const &name = renderer->Material_Data(material).name;
    for (auto const *texture : switch_bed_textures) {
        if (name.find(texture) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Rotation of the scenery: about z, then x, then y.
struct rotation_terms {
    // Both sets of terms come from the same float angle, so positions and normals turn alike.
    explicit rotation_terms(glm::vec3 const &degrees)
    {
        for (int axis = 0; axis < 3; ++axis) {
            float const radians = degrees[axis] * degree_factor;
            cos_d[axis] = std::cos(static_cast<double>(radians));
            sin_d[axis] = std::sin(static_cast<double>(radians));
            cos_f[axis] = std::cos(radians);
            sin_f[axis] = std::sin(radians);
        }
    }

    // Each turn works on the result of the one before, so their order matters. With 90 degrees
    // about z and x, (1, 0, 0) goes to (0, 1, 0) and then to (0, 0, 1).
    template <typename Vector, typename Scalar>
    static Vector apply(Vector v, Scalar const (&c)[3], Scalar const (&s)[3])
    {
        Vector const z_turned{v.x * c[2] - v.y * s[2], v.x * s[2] + v.y * c[2], v.z};
        Vector const x_turned{z_turned.x, z_turned.y * c[0] - z_turned.z * s[0],
                              z_turned.z * c[0] + z_turned.y * s[0]};
        return {x_turned.x * c[1] + x_turned.z * s[1], x_turned.y, x_turned.z * c[1] - x_turned.x * s[1]};
    }

    glm::dvec3 position(glm::dvec3 const &v) const { return apply(v, cos_d, sin_d); }
    glm::vec3 normal(glm::vec3 const &v) const { return apply(v, cos_f, sin_f); }

    double cos_d[3]{}, sin_d[3]{};
    float cos_f[3]{}, sin_f[3]{};
};

bool has_rotation(scratch_data const &scratch) { return scratch.rotation != glm::vec3{}; }

glm::dvec3 origin_offset(scratch_data const &scratch)
{
    return scratch.origins.empty() ? glm::dvec3{} : scratch.origins.top();
}

// Turns first and moves second, so nodes rotate about their local zero. With 90 degrees about y
// and the origin (100, 0, 0), the vertex (1, 0, 0) ends at (100, 0, -1); moving first would swing
// it to (0, 0, -101).
void transform_vertices(std::vector<world_vertex> &vertices, scratch_data const &scratch, bool normals)
{
    if (has_rotation(scratch)) {
        rotation_terms const terms(scratch.rotation);
        for (auto &vertex : vertices) {
            vertex.position = terms.position(vertex.position);
            if (normals) {
                vertex.normal = terms.normal(vertex.normal);
            }
        }
    }
    auto const offset = origin_offset(scratch);
    if (offset != glm::dvec3{}) {
        for (auto &vertex : vertices) {
            vertex.position += offset;
        }
    }
}

void report_outside(char const *kind, std::string const &name, glm::dvec3 const &centre)
{
    std::string text = std::string("Bad scenario: ") + kind;
    if (!name.empty()) {
        text += " \"" + name + "\"";
    }
    text += " placed in location outside region bounds (" + format_location(centre) + ")";
    report_error(text, log_types::generic);
}

bool splittable(std::vector<world_vertex> const &vertices)
{
    for (auto const &vertex : vertices) {
        for (int axis = 0; axis < 3; ++axis) {
            if (!std::isfinite(vertex.position[axis]) || std::abs(vertex.position[axis]) > far_coordinate) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// The ends must differ in x, or this divides by zero. split_triangle passes only edges whose ends
// lie on opposite sides of the line, which keeps the fraction between 0 and 1: from 900 to 1300,
// the line at 1000 gives 0.25.
world_vertex intersect_at_x(world_vertex const &a, world_vertex const &b, double value)
{
    return world_vertex::lerp(a, b, (value - a.position.x) / (b.position.x - a.position.x));
}

world_vertex intersect_at_z(world_vertex const &a, world_vertex const &b, double value)
{
    return world_vertex::lerp(a, b, (value - a.position.z) / (b.position.z - a.position.z));
}

// Makes at most one cut and returns whether it did, so the caller repeats it until false. The
// piece may itself be an element of the queue, because push_back on a deque leaves references to
// its elements valid.
bool split_triangle(shape_node &piece, std::deque<shape_node> &queue)
{
    if (piece.vertices.size() != 3 || !splittable(piece.vertices)) {
        return false;
    }
    // floor keeps negative squares right: a centre at -250 gives the lines -1000 and 0, where
    // truncation would give 0 and 1000.
    double const x0 = std::floor(piece.centre.x * 0.001) * 1000.0;
    double const z0 = std::floor(piece.centre.z * 0.001) * 1000.0;
    double const lines[4] = {x0, x0 + 1000.0, z0, z0 + 1000.0};
    bool inside = true;
    for (auto const &vertex : piece.vertices) {
        auto const &p = vertex.position;
        inside = inside && p.x >= lines[0] - split_margin && p.x <= lines[1] + split_margin &&
                 p.z >= lines[2] - split_margin && p.z <= lines[3] + split_margin;
    }
    if (inside) {
        return false;
    }
    int best_line = -1;
    int best_edge = -1;
    double best = 0.0;
    for (int line = 0; line < 4; ++line) {
        int const axis = line < 2 ? 0 : 2;
        for (int edge = 0; edge < 3; ++edge) {
            // Negative only if the edge crosses the line, and larger in size the farther both ends
            // lie from it. Ends 400 and 600 away give -240000 and beat 100 and 900 with -90000,
            // which avoids thin slivers.
            double const product = (piece.vertices[edge].position[axis] - lines[line]) *
                                   (piece.vertices[(edge + 1) % 3].position[axis] - lines[line]);
            if (product < best) {
                best = product;
                best_line = line;
                best_edge = edge;
            }
        }
    }
    if (best_line < 0) {
        return false;
    }
    // Copies, because piece.vertices is overwritten below while the second half still needs the
    // old corners.
    auto const v0 = piece.vertices[0];
    auto const v1 = piece.vertices[1];
    auto const v2 = piece.vertices[2];
    auto const &a = piece.vertices[best_edge];
    auto const &b = piece.vertices[(best_edge + 1) % 3];
    auto const p = best_line < 2 ? intersect_at_x(a, b, lines[best_line]) : intersect_at_z(a, b, lines[best_line]);

    shape_node second = piece;
    // Both halves keep the winding of the original triangle, so they face the same way.
    switch (best_edge) {
    case 0:
        piece.vertices = {v0, p, v2};
        second.vertices = {p, v1, v2};
        break;
    case 1:
        piece.vertices = {v0, v1, p};
        second.vertices = {v0, p, v2};
        break;
    default:
        piece.vertices = {v0, v1, p};
        second.vertices = {p, v1, v2};
        break;
    }
    // The next call picks its kilometre square from the centre, so each half needs its own.
    piece.centre = vertex_mean(piece.vertices);
    second.centre = vertex_mean(second.vertices);
    queue.push_back(std::move(second));
    return true;
}

// Merges into the first shape of the same list with equal ranges and a centre under 25 m away, if
// that shape accepts it. A merged piece adds no list entry, but has still enlarged the radius.
void section_cell::insert_shape(shape_node piece)
{
    has_content = true;
    enlarge_radius(radius, glm::distance(centre, piece.centre) + static_cast<double>(piece.bounding_radius()));
    auto &list = piece.translucent ? shapes_translucent : shapes_opaque;
    for (auto &shape : list) {
        if (shape.range_min_squared == piece.range_min_squared &&
            shape.range_max_squared == piece.range_max_squared &&
            glm::distance(shape.centre, piece.centre) < cell_merge_distance && shape.merge(piece)) {
            return;
        }
    }
    piece.geometry_origin = centre;
    list.push_back(std::move(piece));
}

void region_section::insert_shape(shape_node piece)
{
    enlarge_radius(radius, glm::distance(centre, piece.centre) + static_cast<double>(piece.bounding_radius()));
    // Only opaque shapes visible from zero to beyond 300 m stay at section level: a maximum of 250
    // m squares to 62500 and goes to a cell, one of 1000 m stays.
    if (piece.translucent || piece.range_max_squared <= near_range_squared || piece.range_min_squared > 0.0) {
        cell_at(piece.centre).insert_shape(std::move(piece));
        return;
    }
    for (auto &shape : shapes) {
        if (shape.merge(piece)) {
            return;
        }
    }
    piece.geometry_origin = centre;
    shapes.push_back(std::move(piece));
}

void region_section::insert_lines(lines_node lines)
{
    auto &cell = cell_at(lines.centre);
    cell.has_content = true;
    // Lines enlarge the bounds like shapes, or culling would drop a long fence.
    enlarge_radius(cell.radius, glm::distance(cell.centre, lines.centre) + static_cast<double>(lines.radius));
    enlarge_radius(radius, glm::distance(centre, lines.centre) + static_cast<double>(lines.radius));
    for (auto &piece : cell.lines) {
        if (piece.range_min_squared == lines.range_min_squared &&
            piece.range_max_squared == lines.range_max_squared &&
            glm::distance(piece.centre, lines.centre) < lines_merge_distance && piece.merge(lines)) {
            return;
        }
    }
    lines.geometry_origin = cell.centre;
    cell.lines.push_back(std::move(lines));
}

// Without the transform the vertices and centre are used as given and nothing is cut.
void world_region::add_shape(shape_node shape, scratch_data const &scratch, bool transform)
{
    if (global_settings().createswitchtrackbeds && is_switch_bed(shape.material)) {
        return;
    }
    if (shape.vertices.empty()) {
        return;
    }
    std::deque<shape_node> queue;
    queue.push_back(std::move(shape));
    if (transform) {
        auto &first = queue.front();
        transform_vertices(first.vertices, scratch, true);
        first.centre = vertex_mean(first.vertices);
        // The size is read again on each round because cuts append to the queue, so the new halves
        // are cut in their turn.
        for (std::size_t i = 0; i < queue.size(); ++i) {
            while (split_triangle(queue[i], queue)) {
            }
        }
    }
    for (auto &piece : queue) {
        // The radius may date from before the move or the cut, and the inserts below use it to
        // enlarge the bounds.
        piece.invalidate_radius();
        if (contains_point(piece.centre)) {
            section_at(piece.centre).insert_shape(std::move(piece));
        } else {
            report_outside("shape node", piece.name, piece.centre);
        }
    }
}

void world_region::add_lines(lines_node lines, scratch_data const &scratch)
{
    if (lines.vertices.empty()) {
        return;
    }
    transform_vertices(lines.vertices, scratch, false);
    lines.centre = vertex_mean(lines.vertices);
    lines.compute_radius();
    if (contains_point(lines.centre)) {
        section_at(lines.centre).insert_lines(std::move(lines));
    } else {
        report_outside("lines node", lines.name, lines.centre);
    }
}

} // namespace scene
