// Road and river meshes: surface and side cross-sections, plain roads and rivers, and road crossings.
#include <cmath>

#include "gfx/gfx_renderer.h"
#include "scene/track.h"

namespace {

// Builds the meshes of roads, rivers and crossings by sweeping flat cross-sections along track
// segments. The surface profile comes first, because the side profiles start from its edge points.
// Plain roads and rivers sweep the surface and up to two sides as triangle strips. A crossing
// sweeps one side along each border, collects the border points in CrossMesh on the way, and fills
// the middle with a fan around its centre. Those points are kept for later calls.
constexpr unsigned int triangle_strip = 5;
constexpr unsigned int triangle_fan = 6;

gfx::mesh_vertex section_point(float x, float y, float nx, float ny, float u)
{
    gfx::mesh_vertex vertex;
    vertex.position = {x, y, 0.f};
    vertex.normal = {nx, ny, 0.f};
    vertex.texture = {u, 0.f};
    return vertex;
}

// Half-width, verge, slope and height of one end of a road or river.
struct side_quantities {
    float half_width = 0.f;
    float verge = 0.f;
    float slope = 0.f;
    float height = 0.f;
};

// The height keeps its sign, unlike the other values, because a negative height selects banks.
side_quantities side_quantities_of(TTrack const &track)
{
    return {std::fabs(track.Gauge) / 2.f, std::fabs(track.BedWidth), std::fabs(track.BedSlope), track.BedHeight};
}

// Both lists run from +x to -x, like the surface, so all strips face the same way. With half-width
// 3, verge 1, slope 2 and height 0.5, the plus side has x = 6 at -0.5, then 4 and 3 at surface
// level. The foot is measured from the half-width and not from s0, so it stays put when the
// surface is tilted.
void append_raised_sides(gfx::vertex_list &plus, gfx::vertex_list &minus, side_quantities const &q,
                         glm::vec3 const &s0, glm::vec3 const &s1)
{
    float const reach = q.half_width + q.verge + q.slope;
    plus.push_back(section_point(reach, -q.height, 1.f, 0.f, 0.f));
    plus.push_back(section_point(s0.x + q.verge, s0.y, 0.f, 1.f, 0.5f));
    plus.push_back(section_point(s0.x, s0.y, 0.f, 1.f, 1.f));
    minus.push_back(section_point(s1.x, s1.y, 0.f, 1.f, 1.f));
    minus.push_back(section_point(s1.x - q.verge, s1.y, 0.f, 1.f, 0.5f));
    minus.push_back(section_point(-reach, -q.height, -1.f, 0.f, 0.f));
}

// A bank rises by -H over q, then stays level; it is raised only where it is wider than q.
void append_banks(gfx::vertex_list &plus, gfx::vertex_list &minus, side_quantities const &q, float rise,
                  float texture_width, glm::vec3 const &s0, glm::vec3 const &s1)
{
    // With no known texture width each side takes its whole part of the texture: 0.515625 +
    // 0.484375 = 1 on the plus side and 0.484375 - 0.484375 = 0 on the minus side.
    float u_slope = 0.484375f;
    float u_verge = 0.484375f;
    if (texture_width > 0.f) {
        u_slope = q.slope / texture_width;
        u_verge = q.verge / texture_width;
    }
    // The height is negative for a bank, so -q.height lifts it. The plus bank is as wide as the
    // slope and the minus bank as wide as the verge: with height -1.5 the rise takes 0.4, and a
    // slope of 1 is raised by 1.5 while a slope of 0.3 stays flat.
    float const plus_height = rise < q.slope ? -q.height : 0.f;
    float const minus_height = rise < q.verge ? -q.height : 0.f;
    plus.push_back(section_point(s0.x + q.slope, s0.y + plus_height, 0.f, 1.f, u_slope + 0.515625f));
    plus.push_back(section_point(s0.x + rise, s0.y + plus_height, 0.f, 1.f, 0.515625f));
    plus.push_back(section_point(s0.x, s0.y, -1.f, 0.f, 0.515625f - rise / 2.56f));
    minus.push_back(section_point(s1.x, s1.y, 1.f, 0.f, rise / 2.56f + 0.484375f));
    minus.push_back(section_point(s1.x - rise, s1.y + minus_height, 0.f, 1.f, 0.484375f));
    minus.push_back(section_point(s1.x - q.verge, s1.y + minus_height, 0.f, 1.f, 0.484375f - u_verge));
}

} // namespace

// Gives two points for a plain road, or four when shapes are in use: the start pair, then the end
// pair. BuildSideProfiles reads them by these positions. With bit 2 set, the end pair takes the
// next track's width, so the road tapers to meet it.
void TTrack::BuildSurfaceProfile(gfx::vertex_list &profile, bool force_two_shapes) const
{
    profile.clear();
    float const half = std::fabs(Gauge) / 2.f;
    float const end_half = ((ShapeFlags & 2) != 0 && NextTrack != nullptr) ? std::fabs(NextTrack->Gauge) / 2.f : half;
    float const width = MaterialTextureLength(PrimaryMaterial) * PrimaryAspect;
    // Half the road in texture widths, centred on 0.5. A half-width of 3 on a texture 12 wide
    // gives 0.25, so u runs from 0.25 to 0.75; with no width known, the texture spans the road
    // once.
    float const g = width > 0.f ? half / width : 0.5f;
    float const end_g = width > 0.f ? end_half / width : 0.5f;
    if (!force_two_shapes && ShapeFlags == 0) {
        profile.push_back(section_point(half, 0.f, 0.f, 1.f, 0.5f - g));
        profile.push_back(section_point(-half, 0.f, 0.f, 1.f, 0.5f + g));
        return;
    }
    float const start_roll = Segment ? Segment->StartRoll : 0.f;
    float const end_roll = Segment ? Segment->EndRoll : 0.f;
    // A positive roll lowers the +x edge and lifts the -x edge by the same amount.
    auto tilted = [&](float b, float roll, float gb) {
        profile.push_back(section_point(b * std::cos(roll), -b * std::sin(roll), 0.f, 1.f, 0.5f - gb));
        profile.push_back(section_point(-b * std::cos(roll), b * std::sin(roll), 0.f, 1.f, 0.5f + gb));
    };
    tilted(half, start_roll, g);
    tilted(end_half, end_roll, end_g);
}

// The surface must come from BuildSurfaceProfile with the same force flag. With fewer than two
// points both lists are left empty.
void TTrack::BuildSideProfiles(gfx::vertex_list &plus_side, gfx::vertex_list &minus_side,
                               gfx::vertex_list const &surface, bool force_two_shapes) const
{
    plus_side.clear();
    minus_side.clear();
    if (surface.size() < 2) {
        return;
    }
    bool const two_shapes = force_two_shapes || ShapeFlags != 0;
    auto const start = side_quantities_of(*this);
    auto const end = ((ShapeFlags & 2) != 0 && NextTrack != nullptr) ? side_quantities_of(*NextTrack) : start;
    // Decided once from this track, and kept for the end shape even if its sizes come from the
    // next one. A height of 0 counts as raised.
    bool const raised = BedHeight >= 0.f;
    float const rise = -BedHeight / 3.75f;
    float const texture_width = MaterialTextureLength(SecondaryMaterial) * SecondaryAspect;
    auto append = [&](side_quantities const &q, glm::vec3 const &s0, glm::vec3 const &s1) {
        if (raised) {
            append_raised_sides(plus_side, minus_side, q, s0, s1);
        }
        else {
            append_banks(plus_side, minus_side, q, rise, texture_width, s0, s1);
        }
    };
    append(start, surface[0].position, surface[1].position);
    if (!two_shapes) {
        return;
    }
    bool const surface_two = surface.size() >= 4;
    append(end, surface[surface_two ? 2 : 0].position, surface[surface_two ? 3 : 1].position);
    // Both lists now hold the start shape's three points, then the end shape's.
}

void TTrack::create_road_geometry(gfx::geometry_ref bank)
{
    auto &renderer = global_renderer();
    if (!renderer || bank.is_null() || !Segment || (PrimaryMaterial == 0 && SecondaryMaterial == 0)) {
        return;
    }
    bool const river = is_river();
    bool const two_shapes = ShapeFlags != 0;
    gfx::vertex_list surface;
    BuildSurfaceProfile(surface, false);
    // two_shapes has to agree with the profile, which holds a second set of points exactly when
    // ShapeFlags is not 0. Rivers use the track's own texture length in place of the material's.
    auto sweep = [&](gfx::vertex_list const &profile, float texture_length) {
        gfx::vertex_list vertices;
        Segment->SweepProfile(vertices, GeometryOrigin, profile, two_shapes, river ? TextureLength : texture_length,
                              0, 0, 0.f, 0.f, nullptr, true);
        return renderer->Add_Geometry(std::move(vertices), bank, triangle_strip);
    };
    if (PrimaryMaterial != 0) {
        PrimaryGeometry.push_back(sweep(surface, MaterialTextureLength(PrimaryMaterial)));
    }
    if (SecondaryMaterial != 0) {
        gfx::vertex_list plus_side;
        gfx::vertex_list minus_side;
        BuildSideProfiles(plus_side, minus_side, surface, false);
        float const texture_length = MaterialTextureLength(SecondaryMaterial);
        // A bank of no width is left out: the plus side depends on the slope, the minus side below
        // on BedWidth.
        if (river || BedHeight >= 0.f || std::fabs(BedSlope) != 0.f) {
            SecondaryGeometry.push_back(sweep(plus_side, texture_length));
        }
        if (river || BedHeight >= 0.f || std::fabs(BedWidth) != 0.f) {
            SecondaryGeometry.push_back(sweep(minus_side, texture_length));
        }
    }
}

void TTrack::create_crossing_geometry(gfx::geometry_ref bank)
{
    auto &renderer = global_renderer();
    if (!renderer || bank.is_null() || !SwitchExtension || !SwitchExtension->Segments[0]) {
        return;
    }
    auto &extension = *SwitchExtension;
    auto const &route0 = *extension.Segments[0];
    glm::dvec3 const centre = route0.PointAt(0.5);
    auto const control = route0.StartControl - route0.StartPoint;
    // The heading of the first route where it starts, used to turn the surface texture: 0 along
    // +z, a quarter turn along -x.
    float const angle = static_cast<float>(std::atan2(-control.x, control.z));

    std::vector<TSegment const *> borders;
    if (extension.CrossArms == 3) {
        borders = {extension.Segments[0].get(), extension.Segments[1].get(), extension.Segments[2].get()};
    }
    else {
        borders = {extension.Segments[2].get(), extension.Segments[3].get(), extension.Segments[4].get(),
                   extension.Segments[5].get()};
    }
    // One point per border plus its divisions: four borders of 5 divisions give 24. The total is
    // also a cap, since a border is swept without a collector once that many points are held.
    std::size_t count = borders.size();
    for (auto const *border : borders) {
        if (border != nullptr && !border->DivisionParameters.empty()) {
            count += static_cast<std::size_t>(border->DivisionCount);
        }
    }
    if (!extension.CrossMeshBuilt && extension.CrossMesh.capacity() < count) {
        extension.CrossMesh.reserve(count);
    }
    if (PrimaryMaterial == 0 && SecondaryMaterial == 0) {
        extension.CrossMeshBuilt = true;
        return;
    }
    gfx::vertex_list surface;
    // Forced to two shapes, because the sweeps below always ask for both, even when ShapeFlags is
    // 0.
    BuildSurfaceProfile(surface, true);
    gfx::vertex_list plus_side;
    gfx::vertex_list minus_side;
    BuildSideProfiles(plus_side, minus_side, surface, true);
    if (SecondaryMaterial != 0 && !(BedHeight < 0.f && std::fabs(BedWidth) == 0.f)) {
        float const texture_length = MaterialTextureLength(SecondaryMaterial);
        for (auto const *border : borders) {
            if (border == nullptr) {
                continue;
            }
            // Points are collected only until the first build is done; a later call would
            // otherwise append the outline a second time.
            auto *collector = extension.CrossMeshBuilt || extension.CrossMesh.size() >= count ? nullptr
                                                                                              : &extension.CrossMesh;
            gfx::vertex_list vertices;
            border->SweepProfile(vertices, GeometryOrigin, minus_side, true, texture_length, 0, 0, 0.f, 0.f,
                                 collector, true);
            SecondaryGeometry.push_back(renderer->Add_Geometry(std::move(vertices), bank, triangle_strip));
        }
    }
    extension.CrossMeshBuilt = true;
    if (PrimaryMaterial == 0 || extension.CrossMesh.empty()) {
        return; // no border collected: a centre fan would run to the cell origin
    }
    float const texture_length = MaterialTextureLength(PrimaryMaterial);
    float const texture_height = texture_length * PrimaryAspect;
    // Subtracted in double before the narrowing: at 100000 m a float moves in steps of about 8 mm.
    glm::vec3 const middle(centre - GeometryOrigin);
    float const c = std::cos(angle);
    float const s = std::sin(angle);
    // Maps the texture from above: the offset from the middle is scaled, turned by the heading and
    // centred on 0.5. At angle 0 and a length of 4, a point 2 m along x gets u = 1. A zero size
    // gives a zero offset and no division.
    auto fan_vertex = [&](glm::vec3 const &point) {
        float const du = texture_length != 0.f ? (point.x - middle.x) / texture_length : 0.f;
        float const dv = texture_height != 0.f ? (point.z - middle.z) / texture_height : 0.f;
        gfx::mesh_vertex vertex;
        vertex.position = point;
        vertex.normal = {0.f, 1.f, 0.f};
        vertex.texture = {du * c + dv * s + 0.5f, dv * c - du * s + 0.5f};
        return vertex;
    };
    gfx::vertex_list fan;
    auto const &points = extension.CrossMesh;
    fan.reserve(points.size() + 2);
    gfx::mesh_vertex centre_vertex;
    centre_vertex.position = middle;
    centre_vertex.normal = {0.f, 1.f, 0.f};
    centre_vertex.texture = {0.5f, 0.5f};
    fan.push_back(centre_vertex);
    fan.push_back(fan_vertex(points.front()));
    // Walks the outline backwards and ends on the first point again, which closes the ring: four
    // points give centre, 0, 3, 2, 1, 0, the size + 2 reserved above. The test comes before the
    // decrement, so the unsigned index reaches 0 without wrapping inside the loop.
    for (auto index = points.size(); index-- > 0;) {
        fan.push_back(fan_vertex(points[index]));
    }
    PrimaryGeometry.push_back(renderer->Add_Geometry(std::move(fan), bank, triangle_fan));
}
