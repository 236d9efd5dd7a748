// TDynamicObject searches along the track: the nearest vehicle beyond an end and the vehicle at a point.
#include "vehicle/dynamic_object.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "scene/segment.h"
#include "scene/track.h"
#include "vehicle/obstacle_info.h"

namespace {

// Around a picked point: a vehicle centre within this, m.
constexpr double centre_reach = 10.0;
// An end point within this, m.
constexpr double end_reach = 5.0;

TTrackCursor const &leading_cursor(TDynamicObject const &vehicle)
{
    return vehicle.LeadingCursor == 0 ? vehicle.AxleFront : vehicle.AxleRear;
}

// The vehicle's cursor on the track, the leading one first; null when neither is there.
TTrackCursor const *cursor_on(TDynamicObject const &vehicle, TTrack const *track)
{
    // A vehicle standing over a joint can have its two cursors on different pieces, so the
    // trailing cursor is tried before the vehicle counts as absent from this track.
    auto const &leading = leading_cursor(vehicle);
    if (leading.Track == track) {
        return &leading;
    }
    auto const &other = vehicle.LeadingCursor == 0 ? vehicle.AxleRear : vehicle.AxleFront;
    return other.Track == track ? &other : nullptr;
}

// A null track, a missing segment and a negative length all count as 0, so the distances summed
// along a search cannot shrink.
double track_length(TTrack const *track)
{
    return track != nullptr && track->Segment != nullptr ? std::max(track->Segment->Length, 0.0) : 0.0;
}

// On pieces that hold vehicles side by side, one that does not overlap the searcher sideways.
bool beside(TDynamicObject const &searcher, TDynamicObject const &other, bool same_way)
{
    // Without physics there are no widths to compare, so the other vehicle stays a candidate.
    if (searcher.Physics == nullptr || other.Physics == nullptr) {
        return false;
    }
    double const a = searcher.Physics->BodyOffsetLateral;
    double const b = other.Physics->BodyOffsetLateral;
    // Each offset is in its own vehicle's frame, so opposed vehicles have mirrored signs and the
    // offsets add. With both offsets 1.8 and both widths 3, opposed vehicles are 3.6 apart and
    // clear each other; facing the same way they are 0 apart and overlap.
    double const apart = same_way ? std::abs(a - b) : std::abs(a + b);
    return apart > 0.5 * (searcher.Physics->W + other.Physics->W);
}

// The search sense along the leading cursor's own track beyond the end.
int own_track_sense(TTrackCursor const &cursor, int end) { return (cursor.Direction < 0.0) == (end == 1) ? 1 : -1; }

// The next piece in the sense (+1 next, -1 previous), turning the sense at a reversed joint.
TTrack *step_track(TTrack *track, int &sense)
{
    // The sense goes in and comes back through the same variable, so a loop must keep passing that
    // variable on to follow reversed joints.
    double direction = sense;
    auto *next = track->Neighbour(sense, direction);
    sense = direction < 0.0 ? -1 : 1;
    return next;
}

} // namespace

TObstacleInfo TDynamicObject::FindObstacle(int end, double range) const
{
    TObstacleInfo result;
    auto const &cursor = leading_cursor(*this);
    auto *track = cursor.Track;
    if (track == nullptr) {
        return result;
    }
    int sense = own_track_sense(cursor, end);
    double covered = 0.0;
    int facing = -1;
    // The vehicle's own piece is searched whole, whatever the range.
    auto *found = FindNeighbourAlongTracks(track, sense, end, covered, facing);
    if (found == nullptr) {
        double const length = track_length(track);
        // The failed search has added the whole piece to covered, so it is replaced by the part
        // ahead of the cursor. On a 100 m piece with the cursor at 30 and sense +1 this is 70; a
        // vehicle 20 m into the next piece then gives 90.
        covered = sense > 0 ? length - cursor.Distance : cursor.Distance;
        // The range decides whether another piece is entered, not how far a hit may lie: with
        // range 80 and 70 covered, the hit at 90 is still returned.
        while (found == nullptr && range > covered) {
            track = step_track(track, sense);
            if (track == nullptr) {
                return result;
            }
            found = FindNeighbourAlongTracks(track, sense, end, covered, facing);
        }
    }
    if (found == nullptr) {
        return result;
    }
    result.Found = true;
    result.Distance = covered;
    result.VehicleEnd = facing;
    result.Vehicle = found;
    return result;
}

TDynamicObject *TDynamicObject::FindNeighbourAlongTracks(TTrack const *track, int direction, int end,
                                                         double &distance, int &facing_end) const
{
    double const length = track_length(track);
    auto const &own = leading_cursor(*this);
    // On a piece other than the vehicle's own, distances count from the end where the search
    // enters: 0 going up, the full length going down.
    double reference = direction > 0 ? 0.0 : length;
    // this vehicle's sense on the track: the search sense turns with it at reversed joints
    double own_direction = own.Direction * direction * own_track_sense(own, end);
    if (own.Track == track) {
        reference = own.Distance;
        own_direction = own.Direction;
    }
    bool const side_by_side = track->Kind > track_kind::normal;
    TDynamicObject *best = nullptr;
    // Starting at the piece's length makes the first hit need a distance below it, so a piece of
    // length 0 gives no vehicle.
    double best_distance = length;
    for (auto *other : track->VehicleList) {
        if (other == this || other == nullptr) {
            continue;
        }
        auto const *cursor = cursor_on(*other, track);
        if (cursor == nullptr) {
            continue;
        }
        double const d = direction > 0 ? cursor->Distance - reference : reference - cursor->Distance;
        // Vehicles behind the reference or level with it are dropped, as are those no nearer than
        // the best so far; the list need not be sorted.
        if (d <= 0.0 || d >= best_distance) {
            continue;
        }
        if (side_by_side && beside(*this, *other, (cursor->Direction > 0.0) == (own_direction > 0.0))) {
            continue;
        }
        best = other;
        best_distance = d;
        bool const positive = cursor->Direction > 0.0;
        // A search going up meets end 1 of a vehicle whose cursor direction is positive, and end 0
        // of one turned round.
        facing_end = (direction > 0) == positive ? 1 : 0;
    }
    // The distance accumulates across calls: up to the hit, or over the whole piece so that the
    // next call continues from its far end.
    distance += best != nullptr ? best_distance : length;
    return best;
}

// Returns the first match in list order, not the nearest. The end argument also picks the test: -2
// compares centres and is left as it is, other values compare both end points and receive the
// matching end. A miss leaves it unchanged, so it can be passed on to the next piece.
TDynamicObject *TDynamicObject::FindVehicleNearTrack(glm::dvec3 const &point, TTrack const *track, int &end)
{
    if (track == nullptr) {
        return nullptr;
    }
    for (auto *vehicle : track->VehicleList) {
        if (vehicle == nullptr) {
            continue;
        }
        if (end == -2) {
            if (glm::distance(vehicle->Position, point) < centre_reach) {
                return vehicle;
            }
            continue;
        }
        for (int e = 0; e < 2; ++e) {
            if (glm::distance(vehicle->EndPoints[e], point) < end_reach) {
                end = e;
                return vehicle;
            }
        }
    }
    return nullptr;
}

TDynamicObject *TDynamicObject::FindVehicleAtPoint(glm::dvec3 const &point, TTrack *start, int direction,
                                                   double distance, int &end) const
{
    if (start == nullptr) {
        return nullptr;
    }
    auto const &cursor = leading_cursor(*this);
    int sense = direction < 0 ? -1 : 1;
    // The direction is given relative to the vehicle, so it is turned when the leading cursor runs
    // against the track.
    if (cursor.Direction < 0.0) {
        sense = -sense;
    }
    // The start piece is tested before the distance is looked at, so even a distance of 0 can give
    // a hit.
    if (auto *hit = FindVehicleNearTrack(point, start, end)) {
        return hit;
    }
    double const position = cursor.Track == start ? cursor.Distance : 0.0;
    double covered = sense > 0 ? track_length(start) - position : position;
    double previous_length = 0.0;
    auto *track = start;
    while (distance > covered) {
        track = step_track(track, sense);
        if (track == nullptr) {
            return nullptr;
        }
        if (auto *hit = FindVehicleNearTrack(point, track, end)) {
            return hit;
        }
        covered += previous_length;
        previous_length = track_length(track);
    }
    return nullptr;
}
