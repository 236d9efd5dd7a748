// Static scenery geometry that is not track: textured triangle pieces and coloured line pieces, held by value.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gfx/geometry_ref.h"
#include "resources/resource_refs.h"

class cParser;
class TSubModel;

namespace scene {

struct node_header;
class cache_reader;

// A vertex of shape and lines pieces in world space.
struct world_vertex {
    glm::dvec3 position{};
    glm::vec3 normal{};
    glm::vec2 texture{};

    // Interpolates every component at t (0 = a, 1 = b).
    static world_vertex lerp(world_vertex const &a, world_vertex const &b, double t);
    // Component by component.
    static world_vertex add(world_vertex const &a, world_vertex const &b);
};

// Textured triangles ("triangles", "triangle_strip", "triangle_fan"); `vertices` holds whole triangles.
class shape_node {
public:
    static shape_node read_text(cParser &parser, node_header const &header);
    static shape_node from_submodel(TSubModel const &submodel);

    // Absorbs the other piece when material and lighting are exactly equal.
    bool merge(shape_node &other);
    void invalidate_radius() { radius = -1.f; }
    // The radius, computed from the vertices when it is -1.
    float bounding_radius();
    // Uploads the vertices relative to `geometry_origin` as triangles and frees them.
    void build_geometry(gfx::geometry_ref bank);
    // Region cache record; the material goes by name, empty for none.
    void serialize(std::ostream &stream) const;
    // The material name is handed back for lookup once the whole file is known good; false on a bad record.
    bool deserialize(cache_reader &reader, std::string &material_name);

    std::string name;
    glm::dvec3 centre{};
    float radius = -1.f; // -1 = not computed yet
    double range_min_squared = 0.0;
    double range_max_squared = 0.0;
    bool visible = true;
    bool translucent = false;
    material_ref material = 0;
    glm::vec4 diffuse{0.8f, 0.8f, 0.8f, 1.f};
    glm::vec4 ambient{0.2f, 0.2f, 0.2f, 1.f};
    glm::vec4 specular{0.f, 0.f, 0.f, 1.f};
    glm::dvec3 geometry_origin{};
    gfx::geometry_ref geometry{};
    std::vector<world_vertex> vertices;
};

// Coloured line segments ("lines", "line_strip", "line_loop"); `vertices` holds whole segments.
class lines_node {
public:
    static lines_node read_text(cParser &parser, node_header const &header);

    // Absorbs the other piece when width and colours are exactly equal.
    bool merge(lines_node &other);
    // Largest distance from the centre to a vertex; 0 without vertices.
    void compute_radius();
    // Uploads the vertices relative to `geometry_origin` as lines and frees them.
    void build_geometry(gfx::geometry_ref bank);
    void serialize(std::ostream &stream) const;
    bool deserialize(cache_reader &reader);

    std::string name;
    glm::dvec3 centre{};
    float radius = -1.f;
    double range_min_squared = 0.0;
    double range_max_squared = 0.0;
    bool visible = true;
    float line_width = 1.f; // at most 30
    glm::vec4 diffuse{0.8f, 0.8f, 0.8f, 1.f}; // the line colour
    glm::vec4 ambient{0.2f, 0.2f, 0.2f, 1.f};
    glm::vec4 specular{0.f, 0.f, 0.f, 1.f};
    glm::dvec3 geometry_origin{};
    gfx::geometry_ref geometry{};
    std::vector<world_vertex> vertices;
};

// The header's ranges squared; a negative maximum means unlimited (the largest double).
void apply_header_ranges(node_header const &header, double &range_min_squared, double &range_max_squared);
// The mean of the vertex positions; (0,0,0) without vertices.
glm::dvec3 vertex_mean(std::vector<world_vertex> const &vertices);
// The largest distance from the point to a vertex position, computed in double; 0 without vertices.
float farthest_vertex(glm::dvec3 const &point, std::vector<world_vertex> const &vertices);

// Cuts a one-triangle piece at the section border it reaches more than 200 m beyond, appending the
// second part to the queue; false when it did not cut. Non-finite or far (over 1e6 m) vertices never cut.
bool split_triangle(shape_node &piece, std::deque<shape_node> &queue);
// The point of the segment a -> b where x (or z) has the value.
world_vertex intersect_at_x(world_vertex const &a, world_vertex const &b, double value);
world_vertex intersect_at_z(world_vertex const &a, world_vertex const &b, double value);

} // namespace scene
