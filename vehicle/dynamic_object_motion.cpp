// TDynamicObject placement and motion: the two track cursors and everything derived from them.
#include "vehicle/dynamic_object.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "scene/segment.h"
#include "scene/track.h"

namespace {

// Speed above which the trailing cursor on one track becomes the primary one, km/h.
constexpr double primary_choice_speed = 2.0;

float environment_light(int environment)
{
    switch (environment) {
    case 2: return 0.65f; // canyon
    case 3: return 0.2f;  // tunnel
    default: return 1.f;
    }
}

// A cursor with no track counts as environment 0, the same as open line.
int environment_of(TTrackCursor const &cursor)
{
    return cursor.Track != nullptr ? cursor.Track->Environment : 0;
}

// Rodrigues' rotation of v about the unit axis k.
glm::dvec3 rotate_about(glm::dvec3 const &v, glm::dvec3 const &k, double angle)
{
    double const c = std::cos(angle);
    double const s = std::sin(angle);
    return v * c + glm::cross(k, v) * s + k * glm::dot(k, v) * (1.0 - c);
}

// Puts the cursor at the start of the track with the vehicle's direction value, then lets it follow.
void place_cursor(TTrackCursor &cursor, TTrack *track, TDynamicObject *vehicle, double direction, double distance)
{
    cursor.Init(track, vehicle, direction);
    cursor.Reset();
    cursor.Direction = direction;
    cursor.Move(distance, false);
}

} // namespace

// Advances both axle cursors, then rebuilds the placement from them. The result is false when
// either cursor fails, but both are still moved and the placement is still updated.
bool TDynamicObject::Move(double distance)
{
    if (Physics != nullptr && AxleFront.Track == AxleRear.Track && Physics->SpeedKmh > primary_choice_speed) {
        // The trailing cursor in the direction of travel: the rear one at zero or positive
        // velocity, the front one otherwise. On different tracks, or at low speed, the earlier
        // choice stays.
        LeadingCursor = Physics->Velocity >= 0.0 ? 1 : 0;
    }
    bool const front_primary = LeadingCursor == 0;
    bool front_ok = true;
    bool rear_ok = true;
    // The axle that leads in the direction of travel moves first, so the order changes with the
    // sign of the distance.
    if (distance > 0.0) {
        front_ok = AxleFront.Move(distance, front_primary);
        rear_ok = AxleRear.Move(distance, !front_primary);
    } else {
        rear_ok = AxleRear.Move(distance, !front_primary);
        front_ok = AxleFront.Move(distance, front_primary);
    }
    if (!front_ok || !rear_ok) {
        OnTrack = false;
    }
    // A zero distance leaves position and axes as they were, which is why PlaceOnTrack moves by a
    // tiny step.
    if (distance == 0.0) {
        return front_ok && rear_ok;
    }
    update_placement();
    return front_ok && rear_ok;
}

// The order matters: the axes come first, then the body offsets along them, and the end points
// last, from the shifted position.
void TDynamicObject::update_placement()
{
    Position = 0.5 * (AxleFront.Position + AxleRear.Position);
    glm::dvec3 const front = AxleFront.Position - AxleRear.Position;
    double const length = glm::length(front);
    // Positive when the axle points lie farther apart than the nominal distance, as a straight
    // line between them measures it.
    AxleDistanceError = length - AxleDistance;
    // The cross product of the world's up axis and the front vector, so it is level: a front of
    // (0, 0, 1) gives a left of (1, 0, 0).
    glm::dvec3 const left{front.z, 0.0, -front.x};
    double const left_length = glm::length(left);
    // Coincident points, or a vertical axis: the last good axes stay.
    if (length > 0.0 && left_length > 0.0 && std::isfinite(length)) {
        update_axes(front / length, left / left_length);
    }
    double const lateral = Physics != nullptr ? Physics->BodyOffsetLateral : 0.0;
    double const vertical = Physics != nullptr ? Physics->BodyOffsetVertical : 0.0;
    Position.x += AxisLeft.x * lateral;
    Position.z += AxisLeft.z * lateral;
    Position.y += vertical;
    // Half the vehicle length to each side of the centre; without physics both end points fall on
    // Position.
    double const half_length = Physics != nullptr ? 0.5 * Physics->L : 0.0;
    EndPoints[0] = Position + AxisFront * half_length;
    EndPoints[1] = Position - AxisFront * half_length;
    update_ambient_factor();
}

// Expects unit vectors at right angles, since AxisUp is their cross product and is not normalized.
void TDynamicObject::update_axes(glm::dvec3 const &front, glm::dvec3 const &left)
{
    AxisFront = front;
    AxisLeft = left;
    AxisUp = glm::cross(AxisFront, AxisLeft);
    // Zero when the vehicle faces +z, and a quarter turn, positive, when it faces -x. Roll about
    // the front axis does not change it.
    Heading = std::atan2(-AxisFront.x, AxisFront.z);
    double const roll = AxleFront.Angles.x + AxleRear.Angles.x;
    if (roll != 0.0) {
        // Half the sum is the mean roll of the two axles. The left axis is then rebuilt from the
        // tilted up axis, so that the three stay at right angles.
        AxisUp = rotate_about(AxisUp, AxisFront, 0.5 * roll);
        AxisLeft = glm::normalize(glm::cross(AxisUp, AxisFront));
    }
    // Four numbers for each axis, in the order left, up, front. The last four hold no translation;
    // the place is kept in Position.
    ModelMatrix = {AxisLeft.x,  AxisLeft.y,  AxisLeft.z,  0.0, AxisUp.x, AxisUp.y, AxisUp.z, 0.0,
                   AxisFront.x, AxisFront.y, AxisFront.z, 0.0, 0.0,      0.0,      0.0,      1.0};
}

void TDynamicObject::update_ambient_factor()
{
    int const front = environment_of(AxleFront);
    int const rear = environment_of(AxleRear);
    if (front == 0 && rear == 0) {
        // Zero is a value of its own for open line under both axles: the branches below never give
        // less than 0.2.
        AmbientFactor = 0.f;
        return;
    }
    if (front == rear) {
        AmbientFactor = environment_light(front);
        return;
    }
    // How far the front axle is into its piece. A cursor that runs against the piece came in at
    // its far end, so the distance is taken from there.
    double k = AxleFront.Distance;
    if (AxleFront.Direction < 0.0 && AxleFront.Segment != nullptr) {
        k = AxleFront.Segment->Length - k;
    }
    // Past a piece shorter than the axle distance the blend would leave 0..1.
    double const t = AxleDistance > 0.f ? std::clamp(k / AxleDistance, 0.0, 1.0) : 1.0;
    // With axles 10 m apart and the front one 4 m into a tunnel from open line, t is 0.4 and the
    // factor 0.6 * 1 + 0.4 * 0.2 = 0.68.
    AmbientFactor = static_cast<float>((1.0 - t) * environment_light(rear) + t * environment_light(front));
}

// Moves this vehicle and the chain at its Direction end, then the chain at the other end. A
// coupling word of 0 ends a chain, even if a neighbour is recorded.
void TDynamicObject::MoveConsist(double distance)
{
    auto const next_at = [](TDynamicObject const &vehicle, int end) -> TDynamicObject * {
        if (vehicle.Physics == nullptr || vehicle.Physics->Couplers[end].CouplingBits == 0) {
            return nullptr;
        }
        return vehicle.Physics->Neighbours[end].Vehicle;
    };
    // Each vehicle moves once, even where the neighbour records lead back.
    std::vector<TDynamicObject *> moved;
    auto const move_once = [&](TDynamicObject &vehicle) {
        if (std::find(moved.begin(), moved.end(), &vehicle) != moved.end()) {
            return false;
        }
        moved.push_back(&vehicle);
        // A vehicle with Direction 0 stands the other way round in the consist, so its distance
        // changes sign and all go the same way.
        vehicle.Move((2 * vehicle.Direction - 1) * distance);
        return true;
    };
    for (auto *vehicle = this; vehicle != nullptr && move_once(*vehicle);) {
        vehicle = next_at(*vehicle, vehicle->Direction);
    }
    // Starts at the neighbour, because the first loop has already moved this vehicle and move_once
    // would end the walk at once.
    for (auto *vehicle = next_at(*this, Direction ^ 1); vehicle != nullptr && move_once(*vehicle);) {
        vehicle = next_at(*vehicle, vehicle->Direction ^ 1);
    }
}

void TDynamicObject::PlaceOnTrack(TTrack *track, double offset, bool reversed)
{
    double const length = Physics != nullptr ? Physics->L : 0.0;
    for (auto &clatter : WheelClatter) {
        clatter.Distance = reversed ? offset - clatter.Offset : length + clatter.Offset + offset;
    }
    // Other axle counts, or a null track, leave the cursors where they were; the steps below still
    // run.
    if (AxleCount == 2 && track != nullptr) {
        place_axles(track, offset);
    }
    // The step is tiny but not zero, so that Move goes on to compute position, axes and end
    // points.
    Move(0.0001);
    UpdateTrackRegistration();
}

void TDynamicObject::place_axles(TTrack *track, double offset)
{
    double const length = Physics != nullptr ? Physics->L : 0.0;
    // The offset marks one end of the vehicle and s its centre. With offset 50, length 20 and
    // axles 14 m apart, s is 40 and the cursors get 47 and 33; with Direction 0 they get -33 and
    // -47.
    double s = offset - 0.5 * length;
    if (Direction == 0) {
        s = -s;
    }
    double const direction = Direction == 0 ? -1.0 : 1.0;
    place_cursor(AxleFront, track, this, direction, s + 0.5 * AxleDistance);
    place_cursor(AxleRear, track, this, direction, s - 0.5 * AxleDistance);
}

void TDynamicObject::UpdateTrackRegistration()
{
    // The front axle alone decides which track lists the vehicle. It leaves the old track before
    // it joins the new one; while the track is the same, nothing is registered twice.
    if (Track != AxleFront.Track) {
        if (Track != nullptr) {
            Track->RemoveVehicle(this);
        }
        if (AxleFront.Track != nullptr) {
            AxleFront.Track->AddVehicle(this);
        }
    }
    // Makes the front cursor primary again, whatever Move chose before.
    LeadingCursor = 0;
}
