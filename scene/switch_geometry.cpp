// Switch meshes: blades and rails of both routes, the merged switch trackbed, and the blade re-sweep.
#include <array>
#include <cmath>

#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "scene/track.h"

namespace {

// Builds the meshes of a switch by sweeping profiles along its two routes. create_switch_geometry
// makes three chunks for each route in a fixed order: the blade strip, the rest of the rail behind
// the heel, and the opposite rail in full. UpdateBladeGeometry sweeps the first chunk again with
// the current blade offsets and overwrites it in place, so both methods share blade_strip and the
// divisions counted on route 0. BuildSwitchBed sweeps one bed for each route and merges them into
// a single vertex list, with a material kept in the switch extension.
constexpr unsigned int triangle_strip = 5;

// A segment without division parameters counts as one division, whatever DivisionCount holds.
int division_count(TSegment const &segment) { return segment.DivisionParameters.empty() ? 1 : segment.DivisionCount; }

// The blade heel division and the division where the blade turns into a rail.
struct blade_divisions {
    int heel = 0;
    int middle = 0;
};

blade_divisions blade_divisions_of(TSegment const &route0)
{
    // The heel lies at 65 percent of the divisions, rounded up, and the middle at half of that,
    // rounded down: 10 divisions give 6.5, so heel 7 and middle 3. A single division gives heel 1
    // and middle 0.
    int const heel = static_cast<int>(std::ceil(0.65 * division_count(route0)));
    return {heel, heel / 2};
}

// The pointers borrow from a switch_shapes object, which must outlive them. heel_rail lies on the
// same side as the blade, other_rail on the opposite one.
struct route_profiles {
    gfx::vertex_list const *blade = nullptr;
    gfx::vertex_list const *heel_rail = nullptr;
    gfx::vertex_list const *other_rail = nullptr;
};

// Chunk (a) of one route: the blade morphing into a rail, then the rail to the heel, offset start -> 0.
gfx::vertex_list blade_strip(TSegment const &segment, glm::dvec3 const &origin, route_profiles const &profiles,
                             bool rails_two_shapes, float texture_length, blade_divisions const &divisions,
                             float offset)
{
    gfx::vertex_list vertices;
    // With a single division the middle is 0 and no blade is swept. Without this test the range
    // would be 0 to 0, which is what the sweep of the whole opposite rail passes.
    if (divisions.middle > 0) {
        // The blade always sweeps with two shapes, whatever ShapeFlags says, because it morphs
        // along the way. Both sweeps use offset / 2 at the middle, so they meet without a step: an
        // offset of 0.15 falls to 0.075 there and to 0 at the heel.
        segment.SweepProfile(vertices, origin, *profiles.blade, true, texture_length, 0, divisions.middle, offset,
                             offset / 2.f, nullptr, true);
    }
    if (divisions.heel > divisions.middle) {
        segment.SweepProfile(vertices, origin, *profiles.heel_rail, rails_two_shapes, texture_length,
                             divisions.middle, divisions.heel, offset / 2.f, 0.f, nullptr, true);
    }
    return vertices;
}

// The rail and blade shapes of both sides; the blade of route 0 lies on the side SideFlag names.
struct switch_shapes {
    gfx::vertex_list plus_rail;
    gfx::vertex_list minus_rail;
    gfx::vertex_list plus_blade;
    gfx::vertex_list minus_blade;
    bool side = false;

    route_profiles route(int number) const
    {
        // The two routes always get opposite sides: with side true, route 0 takes the plus shapes
        // and route 1 the minus shapes, and with side false they swap.
        bool const plus = (number == 0) == side;
        return plus ? route_profiles{&plus_blade, &plus_rail, &minus_rail}
                    : route_profiles{&minus_blade, &minus_rail, &plus_rail};
    }
};

switch_shapes shapes_of(TTrack const &track)
{
    switch_shapes shapes;
    track.BuildRailProfiles(shapes.plus_rail, shapes.minus_rail);
    track.BuildBladeProfiles(shapes.plus_blade, shapes.minus_blade);
    shapes.side = track.SwitchExtension->SideFlag;
    return shapes;
}

// How far the blade of a route stands off its rail at the switch's start.
float blade_offset(TSwitchExtension const &extension, int route)
{
    // SideFlag mirrors the sign, as the blade then belongs to the other side. With BladeA at
    // -0.05, route 1 gets -0.15 when SideFlag is set and 0.15 when it is not.
    if (route == 0) {
        return extension.SideFlag ? extension.BladeB : -extension.BladeB;
    }
    return extension.SideFlag ? extension.BladeA - 0.1f : 0.1f - extension.BladeA;
}

} // namespace

void TTrack::create_switch_geometry(gfx::geometry_ref bank)
{
    auto &renderer = global_renderer();
    if (!renderer || bank.is_null() || !SwitchExtension || !SwitchExtension->Segments[0] ||
        !SwitchExtension->Segments[1]) {
        return;
    }
    auto &extension = *SwitchExtension;
    bool const two_shapes = ShapeFlags != 0;
    auto const shapes = shapes_of(*this);
    auto const divisions = blade_divisions_of(*extension.Segments[0]);

    auto build_route = [&](TSegment const &segment, route_profiles const &profiles, float offset, float texture_length,
                           std::vector<gfx::geometry_ref> &chunks) {
        // The blade strip has to be pushed first, because UpdateBladeGeometry overwrites
        // chunks[0].
        chunks.push_back(renderer->Add_Geometry(
            blade_strip(segment, GeometryOrigin, profiles, two_shapes, texture_length, divisions, offset), bank,
            triangle_strip));
        gfx::vertex_list rest;
        if (divisions.heel < segment.DivisionCount) {
            segment.SweepProfile(rest, GeometryOrigin, *profiles.heel_rail, two_shapes, texture_length,
                                 divisions.heel, 0, 0.f, 0.f, nullptr, true);
        }
        // Pushed even when rest is empty because the heel reaches the last division, so the
        // opposite rail stays at index 2.
        chunks.push_back(renderer->Add_Geometry(std::move(rest), bank, triangle_strip));
        gfx::vertex_list whole;
        segment.SweepProfile(whole, GeometryOrigin, *profiles.other_rail, two_shapes, texture_length, 0, 0, 0.f, 0.f,
                             nullptr, true);
        chunks.push_back(renderer->Add_Geometry(std::move(whole), bank, triangle_strip));
    };
    // On a switch the two materials belong to the rails of routes 0 and 1. The test for an empty
    // list keeps a repeated call from appending the chunks again.
    if (PrimaryMaterial != 0 && PrimaryGeometry.empty()) {
        build_route(*extension.Segments[0], shapes.route(0), blade_offset(extension, 0),
                    MaterialTextureLength(PrimaryMaterial), PrimaryGeometry);
    }
    if (SecondaryMaterial != 0 && SecondaryGeometry.empty()) {
        build_route(*extension.Segments[1], shapes.route(1), blade_offset(extension, 1),
                    MaterialTextureLength(SecondaryMaterial), SecondaryGeometry);
    }
    if (global_settings().createswitchtrackbeds && extension.TrackbedGeometry.is_null()) {
        gfx::vertex_list bed;
        BuildSwitchBed(bed);
        // The bed stays empty when no material was found; the handle then stays null, and a later
        // call tries again.
        if (!bed.empty()) {
            extension.TrackbedGeometry = renderer->Add_Geometry(std::move(bed), bank, triangle_strip);
        }
    }
}

void TTrack::UpdateBladeGeometry()
{
    auto &renderer = global_renderer();
    if (!renderer || Kind != track_kind::switchtrack || !SwitchExtension || !SwitchExtension->Segments[0] ||
        !SwitchExtension->Segments[1]) {
        return;
    }
    auto &extension = *SwitchExtension;
    bool const two_shapes = ShapeFlags != 0;
    auto const shapes = shapes_of(*this);
    auto const divisions = blade_divisions_of(*extension.Segments[0]);
    // The division ranges do not depend on the blade offset, so a re-sweep covers the same
    // divisions as the strip it replaces and only moves the vertices.
    auto const resweep = [&](int route, material_ref material, std::vector<gfx::geometry_ref> const &chunks) {
        if (material == 0 || chunks.empty() || chunks[0].is_null()) {
            return;
        }
        renderer->Overwrite_Geometry(blade_strip(*extension.Segments[route], GeometryOrigin, shapes.route(route),
                                                 two_shapes, MaterialTextureLength(material), divisions,
                                                 blade_offset(extension, route)),
                                     chunks[0], triangle_strip, 0);
    };
    resweep(0, PrimaryMaterial, PrimaryGeometry);
    resweep(1, SecondaryMaterial, SecondaryGeometry);
}

void TTrack::BuildSwitchBed(gfx::vertex_list &vertices)
{
    if (!SwitchExtension || !SwitchExtension->Segments[0] || !SwitchExtension->Segments[1]) {
        return;
    }
    auto &extension = *SwitchExtension;
    // The material found is stored in the extension, so later calls do not ask the neighbours
    // again. A normal piece keeps its bed material in SecondaryMaterial.
    if (extension.TrackbedMaterial == 0) {
        if (PreviousTrack != nullptr && PreviousTrack->Kind == track_kind::normal) {
            extension.TrackbedMaterial = PreviousTrack->SecondaryMaterial;
        }
        else if (NextTrack != nullptr && NextTrack->Kind == track_kind::normal) {
            extension.TrackbedMaterial = NextTrack->SecondaryMaterial;
        }
    }
    if (extension.TrackbedMaterial == 0) {
        return;
    }
    float const texture_length = MaterialTextureLength(extension.TrackbedMaterial);
    std::array<gfx::vertex_list, 2> routes;
    for (int route = 0; route < 2; ++route) {
        gfx::vertex_list profile;
        BuildBedProfile(profile, extension.PreviousTracks[route], extension.NextTracks[route]);
        extension.Segments[route]->SweepProfile(routes[route], GeometryOrigin, profile, true, texture_length, 0, 0,
                                                0.f, 0.f, nullptr, true);
    }
    // The bed profile has five points per shape, and each point yields a pair of vertices per
    // division, so point p sits at 2p and 2p + 1 in a block of ten.
    constexpr std::size_t per_division = 10;
    // The edge where the two beds overlap sinks a little, so the beds do not fight for the same pixels.
    std::size_t const lowered0 = extension.SideFlag ? 1 : 3;
    std::size_t const lowered1 = extension.SideFlag ? 3 : 1;
    std::size_t const divisions = routes[0].size() / per_division;
    vertices.reserve(divisions * per_division * 2);
    for (std::size_t division = 0; division < divisions; ++division) {
        std::size_t const base = division * per_division;
        // The routes may differ in length, and the block copied below must not run past the end of
        // route 1.
        if (base + per_division > routes[1].size()) {
            break;
        }
        for (auto index : {2 * lowered0, 2 * lowered0 + 1}) {
            routes[0][base + index].position.y -= 0.025f;
        }
        for (auto index : {2 * lowered1, 2 * lowered1 + 1}) {
            routes[1][base + index].position.y -= 0.025f;
        }
        // Blocks alternate, ten vertices of route 0 and then ten of route 1, so 20 divisions on
        // both routes give 400 vertices.
        vertices.insert(vertices.end(), routes[0].begin() + static_cast<std::ptrdiff_t>(base),
                        routes[0].begin() + static_cast<std::ptrdiff_t>(base + per_division));
        vertices.insert(vertices.end(), routes[1].begin() + static_cast<std::ptrdiff_t>(base),
                        routes[1].begin() + static_cast<std::ptrdiff_t>(base + per_division));
    }
}
