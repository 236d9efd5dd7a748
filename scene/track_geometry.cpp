// Track meshes: rail and trackbed cross-sections and the chunks of plain tracks and turntables.
#include <array>
#include <cmath>

#include "gfx/gfx_renderer.h"
#include "resources/material.h"
#include "scene/rail_profiles.h"
#include "scene/track.h"

namespace {

// Builds the vertex chunks of rail pieces by laying out a cross-section and letting the segment
// sweep it along its length. CreateGeometry picks the builder by kind and subtype. The profile
// builders put the shape at the start point first and, where the ends may differ, the shape at the
// end point after it in the same list; the caller must tell SweepProfile which of the two forms it
// gets. A bank given to create_rail_geometry means adding chunks, a null one means overwriting
// those already made.
constexpr unsigned int triangle_strip = 5;

// Rotation by -roll about the profile origin: the section tilts about the centreline at rail-top height.
glm::vec2 tilted(float x, float y, float roll)
{
    float const c = std::cos(roll);
    float const s = std::sin(roll);
    // A positive roll lowers the plus side: (1, 0) at roll 0.1 becomes about (0.995, -0.100).
    return {x * c + y * s, y * c - x * s};
}

gfx::mesh_vertex profile_point(float x, float y, float nx, float ny, float u)
{
    gfx::mesh_vertex vertex;
    vertex.position = {x, y, 0.f};
    vertex.normal = {nx, ny, 0.f};
    vertex.texture = {u, 0.f};
    return vertex;
}

// One rail side of a shape, rotated; the -side is mirrored and reversed so both rails keep one winding.
void append_rail_shape(gfx::vertex_list &plus, gfx::vertex_list &minus, gfx::vertex_list const &rows,
                       std::size_t first, std::size_t count, float half_gauge, float roll, bool rotate_normals)
{
    auto const plus_start = plus.size();
    auto const minus_start = minus.size();
    plus.resize(plus_start + count);
    minus.resize(minus_start + count);
    for (std::size_t i = 0; i < count; ++i) {
        auto const &row = rows[first + i];
        for (int side = 0; side < 2; ++side) {
            float const sign = side == 0 ? 1.f : -1.f;
            // Row x counts outward from half the gauge: with 0.75 and a row at 0.05 the sides
            // stand at 0.8 and -0.8.
            float const x = sign * (half_gauge + row.position.x);
            float const nx = sign * row.normal.x;
            auto const position = tilted(x, row.position.y, roll);
            auto const normal = rotate_normals ? tilted(nx, row.normal.y, roll) : glm::vec2(nx, row.normal.y);
            auto vertex = profile_point(position.x, position.y, normal.x, normal.y, row.texture.x);
            // profile_point leaves z and the second texture coordinate at zero, so the row's
            // values are put in afterwards.
            vertex.position.z = row.position.z;
            vertex.texture.y = row.texture.y;
            if (side == 0) {
                plus[plus_start + i] = vertex;
            }
            else {
                // Filled from the back: of 4 rows, row 0 lands in slot 3. Mirroring alone would
                // turn the faces inside out.
                minus[minus_start + count - 1 - i] = vertex;
            }
        }
    }
}

// Bed dimensions at one end of a piece. The width counts from the rail to the shoulder, the slope
// from the shoulder out to the foot, and the height is the drop between them.
struct bed_shape {
    float half_gauge = 0.f;
    float height = 0.f;
    float width = 0.f;
    float slope = 0.f;
};

bed_shape bed_shape_of(TTrack const &source, float half_gauge)
{
    // The half gauge comes from the caller because the other dimensions may belong to a
    // neighbouring piece.
    return {half_gauge, source.BedHeight, std::fabs(source.BedWidth), source.BedSlope};
}

void append_bed_shape(gfx::vertex_list &out, bed_shape const &shape, float rail_height, float roll, bool tilt,
                      bool fixed_normals, float texture_width)
{
    // Half widths at shoulder and foot: half gauge 0.75, width 1 and slope 0.5 give o = 1.75 and c
    // = 2.25.
    float const o = shape.half_gauge + shape.width;
    float const c = o + std::fabs(shape.slope);
    float h = std::hypot(std::fabs(shape.slope), shape.height);
    // h is the length of the sloping side and divides below, so a bed without height and slope
    // needs a value other than zero.
    if (h == 0.f) {
        h = 1.f;
    }
    float a = shape.height / h;
    float b = shape.slope / h;
    if (shape.height == 0.f && shape.slope == 0.f) {
        a = 1.f;
        b = 0.f;
    }
    // The roll tilts the two shoulders while the feet keep their level, so a canted track still
    // meets the ground evenly.
    glm::vec2 const top_plus = tilt ? glm::vec2(o * std::cos(roll), -o * std::sin(roll)) : glm::vec2(o, 0.f);
    glm::vec2 const top_minus = tilt ? glm::vec2(-o * std::cos(roll), o * std::sin(roll)) : glm::vec2(-o, 0.f);
    // From the plus foot over the centre to the minus foot. All points are lowered by the rail
    // height because the profile origin is the rail top; the middle lies 0.01 above the untilted
    // shoulder level.
    std::array<glm::vec2, 5> const points{glm::vec2(c, -shape.height - rail_height),
                                          glm::vec2(top_plus.x, top_plus.y - rail_height),
                                          glm::vec2(0.f, 0.01f - rail_height),
                                          glm::vec2(top_minus.x, top_minus.y - rail_height),
                                          glm::vec2(-c, -shape.height - rail_height)};
    std::array<glm::vec2, 5> normals;
    std::array<float, 5> u;
    if (fixed_normals) {
        // The factor turns degrees into radians; the side normals lean 15 degrees outward from the
        // vertical.
        float const nc = std::cos(75.f * 0.017453292f);
        float const ns = std::sin(75.f * 0.017453292f);
        normals = {glm::vec2(nc, ns), glm::vec2(nc, ns), glm::vec2(0.f, 1.f), glm::vec2(-nc, ns), glm::vec2(-nc, ns)};
        u = {0.f, 0.33f, 0.5f, 0.67f, 1.f};
    }
    else {
        float u1 = 0.25f;
        float u0 = 0.5f;
        // Texture coordinates count outward from 0.5 at the centre. With o = 2, h = 1 and a
        // texture 4 wide, u runs -0.25, 0, 0.5, 1, 1.25; without a known width it spans 0 to 1.
        if (texture_width > 0.f) {
            u1 = o / texture_width;
            u0 = (o + h) / texture_width;
        }
        normals = {glm::vec2(a, b), glm::vec2(a, b), glm::vec2(0.f, 1.f), glm::vec2(-a, b), glm::vec2(-a, b)};
        u = {0.5f - u0, 0.5f - u1, 0.5f, 0.5f + u1, 0.5f + u0};
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        out.push_back(profile_point(points[i].x, points[i].y, normals[i].x, normals[i].y, u[i]));
    }
}

} // namespace

float TTrack::MaterialTextureLength(material_ref material) const
{
    auto const &renderer = global_renderer();
    if (material != 0 && renderer) {
        float const size = renderer->Material_Data(material).size.y;
        // Only a negative size falls back to the piece's own length; a size of 0 is returned as it
        // is.
        if (size >= 0.f) {
            return size;
        }
    }
    return TextureLength;
}

bool TTrack::MaterialOrder(TTrack const *a, TTrack const *b)
{
    // Primary material decides and secondary breaks ties, so equal pairs compare false both ways,
    // as a sort predicate must. Neither pointer may be null.
    if (a->PrimaryMaterial != b->PrimaryMaterial) {
        return a->PrimaryMaterial < b->PrimaryMaterial;
    }
    return a->SecondaryMaterial < b->SecondaryMaterial;
}

void TTrack::BuildRailProfiles(gfx::vertex_list &plus_side, gfx::vertex_list &minus_side) const
{
    plus_side.clear();
    minus_side.clear();
    // The table holds two shapes of equal row count: the full rail in the first half, the blade's
    // start shape in the second.
    auto const &rows = global_rail_profiles().profile(static_cast<std::int32_t>(RailProfileIndex));
    auto const count = rows.size() / 2;
    if (count < 1) {
        return;
    }
    float const half_gauge = std::fabs(Gauge) / 2.f;
    float const start_roll = Segment ? Segment->StartRoll : 0.f;
    float const end_roll = Segment ? Segment->EndRoll : 0.f;
    gfx::vertex_list plus_end;
    gfx::vertex_list minus_end;
    append_rail_shape(plus_side, minus_side, rows, 0, count, half_gauge, start_roll, true);
    // Must agree with two_shapes in create_rail_geometry, or the sweep would misread the length of
    // the profile.
    if (ShapeFlags != 0) {
        append_rail_shape(plus_end, minus_end, rows, 0, count, half_gauge, end_roll, true);
        plus_side.insert(plus_side.end(), plus_end.begin(), plus_end.end());
        minus_side.insert(minus_side.end(), minus_end.begin(), minus_end.end());
    }
}

void TTrack::BuildBladeProfiles(gfx::vertex_list &plus_side, gfx::vertex_list &minus_side) const
{
    plus_side.clear();
    minus_side.clear();
    auto const &rows = global_rail_profiles().profile(static_cast<std::int32_t>(RailProfileIndex));
    auto const count = rows.size() / 2;
    if (count < 1) {
        return;
    }
    float const half_gauge = std::fabs(Gauge) / 2.f;
    // The end takes the next piece's gauge only when bit 2 of ShapeFlags is set and there is a
    // next piece.
    float const end_half_gauge =
        ((ShapeFlags & 2) != 0 && NextTrack != nullptr) ? std::fabs(NextTrack->Gauge) / 2.f : half_gauge;
    float const start_roll = Segment ? Segment->StartRoll : 0.f;
    float const end_roll = Segment ? Segment->EndRoll : 0.f;
    gfx::vertex_list plus_end;
    gfx::vertex_list minus_end;
    // A blade starts with the second half of the rows and grows into the full rail at its end, so
    // it always has two shapes. Normals are left unrotated here.
    append_rail_shape(plus_side, minus_side, rows, count, count, half_gauge, start_roll, false);
    append_rail_shape(plus_end, minus_end, rows, 0, count, end_half_gauge, end_roll, false);
    plus_side.insert(plus_side.end(), plus_end.begin(), plus_end.end());
    minus_side.insert(minus_side.end(), minus_end.begin(), minus_end.end());
}

void TTrack::BuildBedProfile(gfx::vertex_list &profile, TTrack const *first, TTrack const *second)
{
    profile.clear();
    bool const is_switch = Kind == track_kind::switchtrack;
    auto usable = [](TTrack const *track) { return track != nullptr && track->Kind != track_kind::switchtrack; };
    TTrack const *source = this;
    if (is_switch) {
        // A switch borrows its bed from the first neighbour that is not itself a switch, and uses
        // its own dimensions when there is none.
        source = usable(first) ? first : usable(second) ? second : this;
    }
    float const half_gauge = std::fabs(Gauge) / 2.f;
    auto const &rows = global_rail_profiles().profile(static_cast<std::int32_t>(RailProfileIndex));
    // The first row's y gives the depth of the rail below the profile origin; without rows the bed
    // lies at rail-top height.
    float const rail_height = rows.empty() ? 0.f : std::fabs(rows.front().position.y);
    float const bed_length = MaterialTextureLength(InheritBedMaterial());
    bool const fixed_normals = bed_length == 4.0f; // exact on purpose: 4.0 selects the fixed 75 degree normals
    // Aspect is width over height, so a length of 5 and an aspect of 2 make the texture 10 wide.
    float const texture_width = bed_length * SecondaryAspect;
    bool const two_shapes = ShapeFlags != 0 || is_switch;
    float const start_roll = Segment ? Segment->StartRoll : 0.f;
    float const end_roll = Segment ? Segment->EndRoll : 0.f;
    append_bed_shape(profile, bed_shape_of(*source, half_gauge), rail_height, start_roll, two_shapes, fixed_normals,
                     texture_width);
    if (!two_shapes) {
        return;
    }
    bed_shape end_shape = bed_shape_of(*source, half_gauge);
    // The far end follows the next piece, gauge included, so that the two beds meet; otherwise the
    // start shape is used again with the end's roll.
    if (usable(second) && ((ShapeFlags & 2) != 0 || is_switch)) {
        end_shape = bed_shape_of(*second, std::fabs(second->Gauge) / 2.f);
    }
    append_bed_shape(profile, end_shape, rail_height, end_roll, true, fixed_normals, texture_width);
}

void TTrack::CreateGeometry(gfx::geometry_ref bank)
{
    // Combinations not named here, such as a tributary, get no chunks.
    if (is_rail()) {
        if (Kind == track_kind::normal || Kind == track_kind::turntable) {
            create_rail_geometry(bank);
        }
        else if (Kind == track_kind::switchtrack) {
            create_switch_geometry(bank);
        }
        return;
    }
    if (is_road() && Kind == track_kind::cross) {
        create_crossing_geometry(bank);
    }
    else if ((is_road() || is_river()) && Kind == track_kind::normal) {
        create_road_geometry(bank);
    }
}

void TTrack::create_rail_geometry(gfx::geometry_ref bank)
{
    auto &renderer = global_renderer();
    if (!renderer || !Segment) {
        return;
    }
    bool const two_shapes = ShapeFlags != 0;
    // A null bank asks for a rebuild in place, so the chunk handles held by the piece stay the
    // same.
    bool const adding = !bank.is_null();
    gfx::vertex_list plus_rail;
    gfx::vertex_list minus_rail;
    BuildRailProfiles(plus_rail, minus_rail);
    auto sweep = [&](gfx::vertex_list const &profile, float texture_length) {
        gfx::vertex_list vertices;
        Segment->SweepProfile(vertices, GeometryOrigin, profile, two_shapes, texture_length, 0, 0, 0.f, 0.f, nullptr,
                              true);
        return vertices;
    };
    auto overwrite = [&](gfx::vertex_list vertices, gfx::geometry_ref chunk) {
        // A null handle has no chunk to overwrite and is passed over.
        if (!chunk.is_null()) {
            renderer->Overwrite_Geometry(std::move(vertices), chunk, triangle_strip, 0);
        }
    };
    // When adding, an existing bed chunk is left alone; when rebuilding, there must be one to
    // overwrite. A piece without a bed material gets neither.
    if (SecondaryMaterial != 0 && (adding ? SecondaryGeometry.empty() : !SecondaryGeometry.empty())) {
        gfx::vertex_list bed;
        // The neighbours must be linked by now, since the bed may take its shape from them.
        BuildBedProfile(bed, PreviousTrack, NextTrack);
        auto vertices = sweep(bed, MaterialTextureLength(SecondaryMaterial));
        if (adding) {
            SecondaryGeometry.push_back(renderer->Add_Geometry(std::move(vertices), bank, triangle_strip));
        }
        else {
            overwrite(std::move(vertices), SecondaryGeometry[0]);
        }
    }
    if (PrimaryMaterial != 0) {
        float const texture_length = MaterialTextureLength(PrimaryMaterial);
        if (adding && PrimaryGeometry.empty()) {
            // Plus side in slot 0, minus side in slot 1; the rebuild below relies on this order.
            PrimaryGeometry.push_back(renderer->Add_Geometry(sweep(plus_rail, texture_length), bank, triangle_strip));
            PrimaryGeometry.push_back(renderer->Add_Geometry(sweep(minus_rail, texture_length), bank, triangle_strip));
        }
        else if (!adding && PrimaryGeometry.size() >= 2) {
            overwrite(sweep(plus_rail, texture_length), PrimaryGeometry[0]);
            overwrite(sweep(minus_rail, texture_length), PrimaryGeometry[1]);
        }
    }
}
