// TTrackCursor: one axle point of a vehicle, carried along the track graph.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

class TTrack;
class TSegment;
class TDynamicObject;

class TTrackCursor {
public:
    // Puts the cursor on the track at end 0 and arms both passage flags. The track must not be null.
    void Init(TTrack *track, TDynamicObject *vehicle, double direction);
    void Reset();
    // Moves by a distance in the vehicle's sense (positive forward). Only the primary cursor raises
    // passage events and carries the vehicle's registration. False when the cursor has no track or
    // segment, no next track could be set, or the vehicle was left without a registered track.
    bool Move(double distance, bool primary);
    // The one way the cursor changes track; end 0 leaves through the start point, 1 through the end.
    // Returns the new current track, null only when none could be set.
    TTrack *SetTrack(TTrack *track, int end);

    glm::dvec3 Position{};
    glm::dvec3 Angles{}; // roll, pitch, heading in radians, turned to the vehicle's sense
    TTrack *Track = nullptr;
    std::shared_ptr<TSegment> Segment; // kept even when the track switches to another segment
    double Distance = 0.0;             // from the segment's start point, metres
    double Direction = 1.0;            // +1 when the vehicle's forward runs from start to end point
    TDynamicObject *Vehicle = nullptr;
    int EventFlags = 0;    // 1: Event1 may still be raised on this track, 2: Event2
    int EventAllFlags = 0; // the same for EventAll1 and EventAll2
    int CrossRoute = 0;    // signed route chosen on entering a cross

private:
    void raise_passage_events(double distance, bool moving, bool primary);
    void raise_lingering_events();
    void carry_vehicle_off();
    bool carry_vehicle_on();
};
