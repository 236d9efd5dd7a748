// Track outlines for the map: outline chunks, switch route chunks, the occupied-path walk and the nearest point.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include <glm/geometric.hpp>

#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "scene/track.h"

namespace {

constexpr unsigned int line_list = 1;

// Unsigned, so it wraps instead of overflowing; 0 is skipped because fresh pieces carry stamp 0.
std::uint32_t map_walk_counter = 0;

// After 4294967295 the counter wraps to 0 and is raised again to 1. The signed result may be
// negative, which does no harm because stamps are only compared for equality.
std::int32_t next_walk_number()
{
    if (++map_walk_counter == 0) {
        ++map_walk_counter;
    }
    return static_cast<std::int32_t>(map_walk_counter);
}

// Crosses and turntables have no outline; nothing empty reaches a map list.
void append_handle(std::vector<gfx::geometry_ref> &list, gfx::geometry_ref handle)
{
    if (!handle.is_null()) {
        list.push_back(handle);
    }
}

// A switch shows only the route it is set to. Other kinds hand over MapGeometry, which may be a
// null handle; append_handle then drops it.
gfx::geometry_ref set_route_outline(TTrack const &track)
{
    if (track.Kind == track_kind::switchtrack && track.SwitchExtension) {
        return track.SwitchExtension->RouteMapChunks[track.SwitchExtension->State != 0 ? 1 : 0];
    }
    return track.MapGeometry;
}

} // namespace

// An exact comparison, not a flag test: a rail piece that also carries a flag such as dead_end
// does not count as plain and gets no map outline.
bool TTrack::is_plain_rail() const { return Subtype == track_subtype::rail; }

// A switch answers with the nearer point of its two routes, whichever route is set. Kinds without
// a usable segment give NaN in all three coordinates, so callers must test for NaN before using
// the result.
glm::vec3 TTrack::NearestPoint(glm::dvec3 const &point) const
{
    if (Kind == track_kind::normal && Segment) {
        return Segment->NearestPoint(point, 1.f);
    }
    if (Kind == track_kind::switchtrack && SwitchExtension && SwitchExtension->Segments[0] &&
        SwitchExtension->Segments[1]) {
        glm::vec3 const target(point);
        auto const first = SwitchExtension->Segments[0]->NearestPoint(point, 1.f);
        auto const second = SwitchExtension->Segments[1]->NearestPoint(point, 1.f);
        // Squared distances are enough to compare, and a tie goes to route 0.
        auto const d0 = glm::dot(target - first, target - first);
        auto const d1 = glm::dot(target - second, target - second);
        return d1 < d0 ? second : first;
    }
    float const nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan, nan};
}

namespace {

// The map samples a piece at half its division density.
constexpr float outline_density = 0.5f;

std::size_t outline_size_hint(TSegment const &segment)
{
    return segment.OutlineVertexCount(outline_density);
}

} // namespace

// Counts the vertices that CreateMapGeometry would append for this piece, using the same density
// and the same conditions on kind and segment, so that a caller can size the collection
// beforehand. A switch counts both routes, and a missing segment adds 0.
std::size_t TTrack::MapGeometrySizeHint() const
{
    if (!is_plain_rail()) {
        return 0;
    }
    if (Kind == track_kind::normal && Segment) {
        return outline_size_hint(*Segment);
    }
    std::size_t hint = 0;
    if (Kind == track_kind::switchtrack && SwitchExtension) {
        for (int route = 0; route < 2; ++route) {
            auto const &segment = SwitchExtension->Segments[route];
            hint += segment ? outline_size_hint(*segment) : 0;
        }
    }
    return hint;
}

// Each outline goes to two places: it stays in the caller's collection, and a copy becomes the
// piece's own chunk in the map bank. Without a renderer neither is written.
void TTrack::CreateMapGeometry(gfx::vertex_list &collection, gfx::geometry_ref map_bank)
{
    auto &renderer = global_renderer();
    if (!renderer || !is_plain_rail()) {
        return;
    }
    // Written into the collection first, so that the piece's own copy is allocated at its exact size.
    auto outline = [&](TSegment const &segment) {
        // An index rather than an iterator is kept, because appending may reallocate the
        // collection. If it held 100 vertices, the copy starts at vertex 100 and leaves out those
        // of earlier pieces.
        auto const first = static_cast<std::ptrdiff_t>(collection.size());
        segment.AppendOutline(collection, outline_density);
        gfx::vertex_list vertices(collection.begin() + first, collection.end());
        return renderer->Add_Geometry(std::move(vertices), map_bank, line_list);
    };
    if (Kind == track_kind::normal && Segment) {
        MapGeometry = outline(*Segment);
    }
    else if (Kind == track_kind::switchtrack && SwitchExtension) {
        for (int route = 0; route < 2; ++route) {
            if (SwitchExtension->Segments[route]) {
                SwitchExtension->RouteMapChunks[route] = outline(*SwitchExtension->Segments[route]);
            }
        }
    }
}

void TTrack::CollectActiveSwitchChunk(std::vector<gfx::geometry_ref> &list) const
{
    if (is_plain_rail() && Kind == track_kind::switchtrack && SwitchExtension) {
        append_handle(list, set_route_outline(*this));
    }
}

void TTrack::CollectSwitchChunk(std::vector<gfx::geometry_ref> &list, int route) const
{
    if (is_plain_rail() && Kind == track_kind::switchtrack && SwitchExtension && (route == 0 || route == 1)) {
        append_handle(list, SwitchExtension->RouteMapChunks[route]);
    }
}

// The piece itself goes to the occupied list, and the pieces reached from its two ends go to the
// other. An empty piece adds nothing, so the caller can run this over all pieces.
void TTrack::CollectOccupiedPath(std::vector<gfx::geometry_ref> &occupied, std::vector<gfx::geometry_ref> &around)
{
    if (!is_plain_rail() || VehicleList.empty()) {
        return;
    }
    if (Kind == track_kind::normal || Kind == track_kind::switchtrack) {
        append_handle(occupied, set_route_outline(*this));
    }
    walk_around(PreviousTrack, around);
    walk_around(NextTrack, around);
}

// Follows the track away from this piece until the highlight distance is used up, the track ends,
// or a piece already seen in this walk comes up again. Each call draws its own number, so the walk
// from one end does not stop at pieces stamped by the walk from the other.
void TTrack::walk_around(TTrack *start, std::vector<gfx::geometry_ref> &around)
{
    double budget = global_settings().map_highlightdistance;
    auto const walk = next_walk_number();
    TTrack const *came_from = this;
    TTrack *track = start;
    // The budget is tested before a piece is added, so the last one may reach past the distance:
    // with 1000 to spend and pieces of 400, three are added and the budget ends at -200.
    while (track != nullptr && budget > 0.0 && track->MapVisitStamp != walk) {
        append_handle(around, set_route_outline(*track));
        track->MapVisitStamp = walk;
        TTrack *next = nullptr;
        if (track->Kind == track_kind::normal) {
            budget -= track->Segment ? track->Segment->Length : 0.0;
            // Pieces may be joined in either direction, so the way on is whichever end the walk
            // did not come from.
            next = track->NextTrack == came_from ? track->PreviousTrack : track->NextTrack;
        }
        else if (track->Kind == track_kind::switchtrack && track->SwitchExtension) {
            auto const &extension = *track->SwitchExtension;
            int const route = extension.State != 0 ? 1 : 0;
            auto const &segment = extension.Segments[route];
            budget -= segment ? segment->Length : 0.0;
            // The side of entry is matched against both routes, but the walk leaves by the route
            // that is set. Coming in over the branch of route 1 while State is 0, it goes on to
            // PreviousTracks[0]. If neither side matches, next stays null and the walk ends.
            if (came_from == extension.PreviousTracks[0] || came_from == extension.PreviousTracks[1]) {
                next = extension.NextTracks[route];
            }
            else if (came_from == extension.NextTracks[0] || came_from == extension.NextTracks[1]) {
                next = extension.PreviousTracks[route];
            }
        }
        else {
            budget -= 1.0;
        }
        came_from = track;
        track = next;
    }
}
