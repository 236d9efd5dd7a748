// TTrackCursor: carrying an axle point over track ends, switches, crosses and open ends, with its events.
#include "scene/track_cursor.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/logs.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "scene/isolated.h"
#include "scene/segment.h"
#include "scene/track.h"
#include "vehicle/dynamic_object.h"

namespace {

// Carries one axle point from track piece to track piece until the requested distance is used up,
// then takes position and angles from the segment it ends on. Each pass of the loop in Move raises
// the piece's events, tests the distance against the segment and, on an overrun, takes the vehicle
// off the old piece, calls SetTrack and registers the vehicle on the new one. SetTrack keeps
// Track, Segment, Direction and the circuits' occupancy in step. The two flag words start with
// both bits set and are armed again whenever the vehicle is registered on a new piece.
constexpr int both_passage_flags = 3;

bool own_driver_is_primary(TDynamicObject const &vehicle)
{
    return vehicle.Driver != nullptr && vehicle.Driver->Primary();
}

// A chosen route that the cross does not have counts as no choice, which is route 1.
int usable_cross_route(TTrack const &cross, int route)
{
    // The sign says which way the route is run, so only the magnitude is checked and the sign
    // survives: on a three-arm cross -4 becomes 1, while a four-arm cross that has that segment
    // gives back -4.
    int const magnitude = std::abs(route);
    auto const &extension = cross.SwitchExtension;
    if (magnitude < 1 || magnitude > 6 || extension == nullptr) {
        return 1;
    }
    if ((extension->CrossArms < 4 && magnitude > 3) || extension->Segments[magnitude - 1] == nullptr) {
        return 1;
    }
    return route;
}

} // namespace

void TTrackCursor::Init(TTrack *track, TDynamicObject *vehicle, double direction)
{
    Vehicle = vehicle;
    Direction = direction;
    // Vehicle and Direction must be set first: SetTrack reports the vehicle to the circuits and
    // may turn Direction on a cross.
    SetTrack(track, 0);
    EventFlags = both_passage_flags;
    EventAllFlags = both_passage_flags;
}

void TTrackCursor::Reset()
{
    Distance = 0.0;
    Direction = 1.0;
}

bool TTrackCursor::Move(double distance, bool primary)
{
    // A NaN would fail both range tests below and count as an overrun on every piece, and an
    // infinite distance would never be used up.
    if (!std::isfinite(distance)) {
        return false;
    }
    // From here on d runs in the track's sense: 2 metres forward with Direction -1 is d = -2.
    double d = distance * Direction;
    bool const moving = Vehicle != nullptr && Vehicle->Physics != nullptr && Vehicle->Physics->SpeedKmh > 0.01;
    double s = 0.0;
    for (;;) {
        if (Track == nullptr) {
            return false;
        }
        if (Track->HasEvents && Vehicle != nullptr) {
            raise_passage_events(d, moving, primary);
        }
        if (Segment == nullptr) {
            return false;
        }
        s = d + Distance;
        bool const leaves_start = s < 0.0;
        if (!leaves_start && s <= Segment->Length) {
            break;
        }
        // Decided before the change of piece, because Track is replaced below and carry_vehicle_on
        // needs the same answer.
        bool const carry = primary && Vehicle != nullptr && Track->HasVehicle(Vehicle);
        if (carry) {
            carry_vehicle_off();
        }
        // Direction may be turned during the change; comparing with the old value tells at which
        // end the new piece is entered.
        double const old_direction = Direction;
        bool const cross = Track->Kind == track_kind::cross;
        if (leaves_start) {
            TTrack *neighbour = Track->Neighbour(cross ? CrossRoute : -1, Direction);
            if (SetTrack(neighbour, 0) == nullptr) {
                return false;
            }
            // From Distance 3 a move of -5 gives s = -2. With the sense unchanged the walk goes on
            // from the neighbour's far end by -2, with the sense turned from its start by +2.
            if (Direction == old_direction) {
                Distance = Segment != nullptr ? Segment->Length : 0.0;
                d = s;
            } else {
                Distance = 0.0;
                d = -s;
            }
        } else {
            // On a 20 metre piece, Distance 18 and d = 5 leave 3 metres beyond: +3 from the
            // neighbour's start, or -3 from its end when the sense was turned.
            double const beyond = s - Segment->Length;
            TTrack *neighbour = Track->Neighbour(cross ? CrossRoute : 1, Direction);
            if (SetTrack(neighbour, 1) == nullptr) {
                return false;
            }
            if (Direction == old_direction) {
                Distance = 0.0;
                d = beyond;
            } else {
                Distance = Segment != nullptr ? Segment->Length : 0.0;
                d = -beyond;
            }
        }
        if (carry && !carry_vehicle_on()) {
            return false;
        }
    }
    // Placed after the loop, so pieces merely passed over in this move do not raise lingering
    // events.
    if (primary && Vehicle != nullptr && Track->HasEvents) {
        raise_lingering_events();
    }
    Distance = s;
    Segment->PlaceAtDistance(s, Position, Angles);
    // The vehicle faces against the segment: roll and pitch change sign and the heading turns by
    // half a circle, so 4.0 becomes about 0.86 and 1.0 about 4.14.
    if (Direction < 0.0) {
        Angles.x = -Angles.x;
        Angles.y = -Angles.y;
        Angles.z = Angles.z >= std::numbers::pi ? Angles.z - std::numbers::pi : Angles.z + std::numbers::pi;
    }
    return true;
}

void TTrackCursor::raise_passage_events(double distance, bool moving, bool primary)
{
    // A standing vehicle raises the 0 lists from any cursor and on every call; the passage flags
    // do not limit them.
    if (!moving) {
        if (own_driver_is_primary(*Vehicle)) {
            Track->RaiseEvents(Track->Event0, Vehicle);
        }
        Track->RaiseEvents(Track->EventAll0, Vehicle);
        return;
    }
    if (!primary) {
        return;
    }
    // The sense in which the train means to travel, relative to this track.
    int sense = distance > 0.0 ? 1 : -1;
    if (auto const *driver = Vehicle->ControllingDriver) {
        bool const same_way = driver->Vehicle == nullptr || driver->Vehicle->Direction == Vehicle->Direction;
        // The driver's travel direction belongs to the driver's own vehicle, so it is turned once
        // if that vehicle faces the other way and once more if this one runs against the track. A
        // value of 0 raises nothing.
        sense = driver->TravelDirection * (same_way ? 1 : -1) * (Direction > 0.0 ? 1 : -1);
    }
    if (distance < 0.0 && sense < 0) {
        // change_flags stands first so that it runs even when the driver is not primary; swapping
        // the operands would change when the flag is used.
        if (change_flags(EventFlags, -1) && own_driver_is_primary(*Vehicle)) {
            Track->RaiseEvents(Track->Event1, Vehicle);
        }
        if (change_flags(EventAllFlags, -1)) {
            Track->RaiseEvents(Track->EventAll1, Vehicle);
        }
    } else if (distance > 0.0 && sense > 0) {
        if (change_flags(EventFlags, -2) && own_driver_is_primary(*Vehicle)) {
            Track->RaiseEvents(Track->Event2, Vehicle);
        }
        if (change_flags(EventAllFlags, -2)) {
            Track->RaiseEvents(Track->EventAll2, Vehicle);
        }
    }
}

void TTrackCursor::raise_lingering_events()
{
    if (Vehicle->Physics != nullptr && Vehicle->Physics->OccupiedCab != 0) {
        Track->RaiseLingeringEvents(Track->Event1, Vehicle, -1.0);
        Track->RaiseLingeringEvents(Track->Event2, Vehicle, -1.0);
    }
    Track->RaiseLingeringEvents(Track->EventAll1, Vehicle, -1.0);
    Track->RaiseLingeringEvents(Track->EventAll2, Vehicle, -1.0);
}

void TTrackCursor::carry_vehicle_off()
{
    // The vehicle's own record goes before the cursor's piece, which is only the fallback.
    TTrack *registered = Vehicle->Track != nullptr ? Vehicle->Track : Track;
    registered->RemoveVehicle(Vehicle);
}

bool TTrackCursor::carry_vehicle_on()
{
    Track->AddVehicle(Vehicle);
    EventFlags = both_passage_flags;
    EventAllFlags = both_passage_flags;
    return Vehicle->Track != nullptr;
}

TTrack *TTrackCursor::SetTrack(TTrack *track, int end)
{
    if (track != nullptr) {
        if (track->Kind == track_kind::switchtrack && Track != nullptr) {
            // The connection is read from the piece being left, so it must happen before Track is
            // replaced. Connection 1 asks for route 0, 2 or 3 for route 1; 0 or less leaves the
            // switch as it lies.
            int const connection = end == 1 ? Track->NextConnection : Track->PreviousConnection;
            if (connection > 0) {
                track->ForceRoute(connection / 2, Vehicle);
            }
        } else if (track->Kind == track_kind::cross) {
            int route = Vehicle != nullptr ? Vehicle->DriverRouteChoice(track) : 0;
            route = usable_cross_route(*track, route);
            CrossRoute = route;
            // A negative route runs its segment backwards for a cursor arriving from an end point;
            // from a start point the test is mirrored. Route -3 turns Direction with end 1 but not
            // with end 0.
            if ((end == 1 ? route : -route) < 0) {
                Direction = -Direction;
            }
            track->ForceRoute(std::abs(route) - 1, nullptr);
        }
        // In before out, so that a circuit covering both pieces never passes through zero.
        for (auto *circuit : track->Isolated) {
            circuit->Modify(+1, Vehicle);
        }
        if (Track != nullptr) {
            for (auto *circuit : Track->Isolated) {
                circuit->Modify(-1, Vehicle);
            }
        }
        Track = track;
    } else {
        track = Track != nullptr ? Track->CreateNullTrack(end) : nullptr;
        if (track != nullptr && end == 0) {
            Direction = -Direction;
        }
        Track = track;
    }
    // Read after any ForceRoute call above, so that the cursor holds the segment the track has at
    // that moment.
    Segment = Track != nullptr ? Track->Segment : nullptr;
    if (Track == nullptr) {
        std::string name;
        if (Vehicle != nullptr) {
            name = Vehicle->Physics != nullptr ? Vehicle->Physics->Name : Vehicle->Name;
        }
        report_error(name + " at NULL track", log_types::generic);
    }
    return Track;
}
