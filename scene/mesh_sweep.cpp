// The profile sweep: a 2-D cross-section carried along a segment, division by division, as strip vertices.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "scene/segment.h"

namespace {

// Across the track, level; across the chord when the tangent is vertical, and x when the chord is too.
glm::vec3 side_direction(TSegment const &segment, float t, float dt)
{
    // The tangent (x, y, z) is turned a quarter in plan to (-z, 0, x), so slope does not tilt the
    // profile. The zero tests protect normalize from a zero vector.
    auto const tangent = segment.TangentAt(t, dt);
    if (-tangent.z != 0.0 || tangent.x != 0.0) {
        return glm::vec3(glm::normalize(glm::dvec3(-tangent.z, 0.0, tangent.x)));
    }
    auto const chord = segment.EndPoint - segment.StartPoint;
    if (-chord.z != 0.0 || chord.x != 0.0) {
        return glm::vec3(glm::normalize(glm::dvec3(-chord.z, 0.0, chord.x)));
    }
    return {1.f, 0.f, 0.f};
}

// One cross-section position along the sweep: the point relative to the origin, the sideways unit
// vector, the blend from start shape (0) to end shape (1), and the texture row.
struct sweep_station {
    glm::vec3 point{};
    glm::vec3 side{};
    float morph = 0.f;
    float v = 0.f;
};

gfx::mesh_vertex swept_vertex(sweep_station const &station, gfx::mesh_vertex const &start_shape,
                              gfx::mesh_vertex const &end_shape, float start_offset, float end_offset)
{
    float const g = station.morph;
    float const x = (start_shape.position.x - start_offset) * (1.f - g) + (end_shape.position.x - end_offset) * g;
    float const y = (1.f - g) * start_shape.position.y + g * end_shape.position.y;
    float const nx = (1.f - g) * start_shape.normal.x + g * end_shape.normal.x;
    float const ny = (1.f - g) * start_shape.normal.y + g * end_shape.normal.y;
    float const u = (1.f - g) * start_shape.texture.x + g * end_shape.texture.x;
    gfx::mesh_vertex vertex;
    vertex.position = station.point + station.side * x + glm::vec3(0.f, y, 0.f);
    glm::vec3 const normal{nx * station.side.x, ny + nx * station.side.y, nx * station.side.z};
    float const length = glm::length(normal);
    // Blended normals come out shorter than 1, so they are rescaled; a zero normal is kept to
    // avoid dividing by zero.
    vertex.normal = length > 0.f ? normal / length : normal;
    vertex.texture = {u, station.v};
    return vertex;
}

} // namespace

bool TSegment::SweepProfile(gfx::vertex_list &vertices, glm::dvec3 const &origin, gfx::vertex_list const &profile,
                            bool two_shapes, double texture_length, int first_division, int last_division,
                            float start_offset, float end_offset, std::vector<glm::vec3> *border, bool emit) const
{
    if (DivisionParameters.empty() || DivisionCount <= 0) {
        return false;
    }
    // With two shapes the first half of the profile is the start shape and the second half the end
    // shape, matched point by point.
    auto const count = two_shapes ? profile.size() / 2 : profile.size();
    int const a = std::max(first_division, 0);
    // A last division of 0 means up to the end of the segment.
    int const b = last_division == 0 ? DivisionCount : std::min(last_division, DivisionCount);
    int const span = b - a;
    if (span <= 0) {
        return true;
    }
    float const dt = static_cast<float>(0.1 / Length);
    float const length = static_cast<float>(Length);
    float const step = static_cast<float>(Step);
    float const texture = static_cast<float>(texture_length);

    auto station_at = [&](int division) {
        sweep_station station;
        float const t = static_cast<float>(DivisionParameters[static_cast<std::size_t>(division)]);
        // The origin is subtracted in double precision, before narrowing to float, so that large
        // coordinates keep their detail.
        station.point = glm::vec3(PointAt(t) - origin);
        station.side = side_direction(*this, t, dt);
        return station;
    };
    auto start = station_at(a);
    float travelled = static_cast<float>(a) * step;
    float height = 1.f;
    if (emit) {
        vertices.reserve(vertices.size() + static_cast<std::size_t>(span) * count * 2);
    }
    for (int i = a + 1; i <= b; ++i) {
        // The last piece is what remains up to b's share of the length, so rounding in the step
        // does not add up.
        float const piece = i == b ? static_cast<float>(b) * length / static_cast<float>(DivisionCount) - travelled
                                   : step;
        travelled += piece;
        auto end = station_at(i);
        end.morph = i == b ? 1.f : static_cast<float>(i - a) / static_cast<float>(span);
        // Wraps the row into 0 to 1 so that values stay small on long tracks. With pieces of 10
        // and a texture length of 4, the first runs from 0 to -2.5 and the next from 0.5 to -2;
        // the jump at the seam is a whole number of repeats.
        float start_v = height - std::trunc(height);
        if (start_v < 0.f) {
            start_v += 1.f;
        }
        start.v = start_v;
        end.v = texture != 0.f ? start_v - piece / texture : start_v; // a zero length keeps the row
        height = end.v;
        for (std::size_t k = 0; k < count; ++k) {
            auto const &start_shape = profile[k];
            auto const &end_shape = two_shapes ? profile[count + k] : profile[k];
            auto const first = swept_vertex(start, start_shape, end_shape, start_offset, end_offset);
            auto const second = swept_vertex(end, start_shape, end_shape, start_offset, end_offset);
            if (emit) {
                vertices.push_back(first);
                vertices.push_back(second);
            }
            // The border follows the first profile point, even when nothing is emitted. The end
            // point is added just at the segment's last division, so sweeps of adjoining ranges do
            // not store their shared point twice.
            if (k == 0 && two_shapes && border != nullptr) {
                border->push_back(first.position);
                if (i == DivisionCount) {
                    border->push_back(second.position);
                }
            }
        }
        start = end;
    }
    return true;
}
