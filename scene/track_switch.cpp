// Switches, turntables and crosses: state changes, blade and bridge movement, cross routes, null tracks.
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "core/logs.h"
#include "core/timer.h"
#include "events/event_registry.h"
#include "scene/track.h"
#include "scene/world_region.h"
#include "simulation/registries.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace {

double degrees_to_radians(double degrees) { return degrees * M_PI / 180.0; }
double radians_to_degrees(double radians) { return radians * 180.0 / M_PI; }

// Zero gives 0, so a blade already at its target gets no step.
double sign_of(double value) { return value > 0.0 ? 1.0 : (value < 0.0 ? -1.0 : 0.0); }

void queue_event(basic_event *event, TDynamicObject *activator)
{
    if (event != nullptr) {
        simulation::event_registry.add_to_queue(event, activator, 0.0);
    }
}

// The unit vector out of the segment at its start (end 0) or end (end 1).
glm::dvec3 outward_direction(TSegment const &segment, int end)
{
    // The control point gives the direction when it lies apart from the end point.
    auto out = end == 0 ? segment.StartPoint - segment.StartControl : segment.EndPoint - segment.EndControl;
    // Written as a negated test so that a NaN length also takes the fallback. The derivative runs
    // along the segment, so at the start it is negated to point outwards.
    if (!(glm::length(out) > 0.0)) {
        out = end == 0 ? -segment.DerivativeAt(0.0) : segment.DerivativeAt(1.0);
    }
    auto const length = glm::length(out);
    // If the derivative is no use either, the z axis stands in, so callers always get a unit
    // vector.
    return length > 0.0 && std::isfinite(length) ? out / length : glm::dvec3{0.0, 0.0, 1.0};
}

TTrack *register_generated(std::unique_ptr<TTrack> piece)
{
    // Taken before the move empties the unique_ptr. The registry owns the piece from then on, and
    // the returned pointer does not.
    auto *const raw = piece.get();
    simulation::track_registry.insert(std::move(piece), raw->name);
    if (simulation::region != nullptr) {
        simulation::region->add_generated_track(raw);
    }
    return raw;
}

// Indexed by turn - 1 and arm. The absolute value less 1 is the segment index, and opposite signs
// name the same segment: for turn 3, arm 0 gives 1 and arm 1 gives -1.
constexpr int cross_routes_four[3][4] = {{5, 3, 4, 6}, {-4, -6, -3, -5}, {1, -1, 2, -2}};
// The fourth column repeats the first, so arm 3 still finds a valid entry on a cross with three
// arms.
constexpr int cross_routes_three[3][4] = {{1, 3, 2, 1}, {-2, -1, -3, -2}, {1, -1, 2, 1}};

} // namespace

// The segment and both neighbours of a route of a switch or cross.
void TTrack::take_route_links(int route)
{
    auto const &extension = *SwitchExtension;
    Segment = extension.Segments[route];
    NextTrack = extension.NextTracks[route];
    PreviousTrack = extension.PreviousTracks[route];
    NextConnection = extension.NextConnections[route];
    PreviousConnection = extension.PreviousConnections[route];
}

// Only bit 0 of the state counts, except on a turntable, which takes the whole value. True means
// that a switch, turntable or cross took the state.
bool TTrack::SetSwitchState(int state, float speed, float delta)
{
    if (!SwitchExtension) {
        if (Subtype == track_subtype::rail) {
            // On a plain rail without an extension, the state marks damage instead: 1 sets the
            // broken rail flag and 0 clears it, with the other flags kept. SpeedLimit() gives 0
            // while it is set. The result is still false, as nothing was switched.
            DamageFlags = (state & 1) != 0 ? (DamageFlags | 128) : (DamageFlags & ~128);
            return false;
        }
        report_error("Cannot switch normal track");
        return false;
    }
    auto &extension = *SwitchExtension;
    switch (Kind) {
    case track_kind::switchtrack: {
        // Zero or less keeps the old speed, while the delta below accepts 0 as a real value.
        // Passing -1 for both therefore changes the route alone.
        if (speed > 0.f) {
            extension.BladeSpeed = speed;
        }
        if (delta >= 0.f) {
            extension.BladeDelta = delta;
        }
        int const route = state & 1;
        // The blades travel past both ends of the 0 to 0.1 range by the delta: with 0.05 the
        // targets are 0.15 for route 1 and -0.05 for route 0.
        extension.BladeTarget = route == 1 ? extension.BladeDelta + 0.1f : -extension.BladeDelta;
        extension.State = route;
        take_route_links(route);
        Radius = RouteRadius[route];
        // A value of -2 or less limits route 1 only: -40 gives 40 there and -1, no limit, on route
        // 0. A value such as 60 applies to both routes.
        if (extension.SwitchVelocity <= -2.f) {
            VelocityLimit = route == 1 ? std::fabs(extension.SwitchVelocity) : -1.0;
        }
        else {
            VelocityLimit = extension.SwitchVelocity;
        }
        // With no cell to queue in, or when the cell's call returns true, the blades jump to the
        // target at once. Otherwise the offset is left for later UpdateSwitchGeometry calls to
        // move.
        if (extension.OwnerCell == nullptr || extension.OwnerCell->queue_switch_update(this)) {
            extension.BladeOffset = extension.BladeTarget;
            advance_blades();
        }
        return true;
    }
    case track_kind::turntable:
        return set_turntable_state(state);
    case track_kind::cross: {
        int const route = state & 1;
        extension.State = route;
        take_route_links(route);
        return true;
    }
    default:
        report_error("Cannot switch normal track");
        return false;
    }
}

// A nonzero state releases the bridge and cuts it off from its neighbours; zero locks it and looks
// for track at its ends.
bool TTrack::set_turntable_state(int state)
{
    auto &extension = *SwitchExtension;
    if (state != 0) {
        // The neighbour's pointer back to this piece must go as well, or vehicles could still run
        // onto the turning bridge. A nonzero connection means that the neighbour's end, not its
        // start, touches here.
        if (PreviousTrack != nullptr) {
            (PreviousConnection != 0 ? PreviousTrack->NextTrack : PreviousTrack->PreviousTrack) = nullptr;
        }
        if (NextTrack != nullptr) {
            (NextConnection != 0 ? NextTrack->NextTrack : NextTrack->PreviousTrack) = nullptr;
        }
        PreviousTrack = nullptr;
        NextTrack = nullptr;
        VelocityLimit = 0.0;
        if (extension.OwnerCell != nullptr) {
            extension.OwnerCell->queue_switch_update(this);
        }
        extension.State = state;
        return true;
    }
    // The bridge first takes the model's current angle, whether or not its cell was drawn.
    if (extension.State != 0) {
        advance_bridge();
    }
    // Kept so that new joins can be told from old ones. Locking a bridge that is already joined
    // finds no change, so limits stay as they are and no event is queued.
    auto *const previous_before = PreviousTrack;
    auto *const next_before = NextTrack;
    if (simulation::region != nullptr) {
        simulation::region->reconnect_track(this);
    }
    bool const joined_previous = previous_before == nullptr && PreviousTrack != nullptr;
    bool const joined_next = next_before == nullptr && NextTrack != nullptr;
    if (joined_previous || joined_next) {
        VelocityLimit = 6.0;
        // A neighbour standing at limit 0 is opened too; one with any other limit keeps it.
        if (joined_previous && PreviousTrack->VelocityLimit == 0.0) {
            PreviousTrack->SetSpeedLimit(6.f);
        }
        if (joined_next && NextTrack->VelocityLimit == 0.0) {
            NextTrack->SetSpeedLimit(6.f);
        }
        queue_event(extension.EventA, nullptr);
    }
    extension.State = 0;
    return true;
}

// The result is true in every case, even when the route is out of range and nothing changed.
bool TTrack::ForceRoute(int route, TDynamicObject *activator)
{
    if (!SwitchExtension) {
        return true;
    }
    auto &extension = *SwitchExtension;
    if (Kind == track_kind::switchtrack) {
        if (route != extension.State) {
            // The event for route 0 is EventA, as bound from the name ending in forced+. It is
            // queued before the switch changes state.
            queue_event(route == 0 ? extension.EventA : extension.EventB, activator);
            SetSwitchState(route, -1.f, -1.f);
        }
    }
    else if (Kind == track_kind::cross) {
        // Three arms have three segments and four have six. Only Segment changes here; State and
        // the neighbours stay as they are.
        int const routes = extension.CrossArms == 3 ? 3 : 6;
        if (route >= 0 && route < routes && extension.Segments[route]) {
            Segment = extension.Segments[route];
        }
    }
    return true;
}

// Updates the chain from its tail forwards and returns the head of what is left, which the caller
// must keep in place of the old head. In a chain of three where only the middle one has finished,
// its call returns the third, the first links to that, and the first itself is returned.
TTrack *TTrack::UpdateSwitchGeometry()
{
    if (!SwitchExtension) {
        return nullptr;
    }
    auto &extension = *SwitchExtension;
    if (extension.PendingNext != nullptr) {
        extension.PendingNext = extension.PendingNext->UpdateSwitchGeometry();
    }
    bool still_moving = false;
    if (Kind == track_kind::switchtrack) {
        still_moving = !advance_blades();
    }
    else if (Kind == track_kind::turntable && extension.TurntableModel != nullptr && extension.State != 0) {
        advance_bridge();
        still_moving = true; // a released turntable follows its model every frame
    }
    if (still_moving) {
        return this;
    }
    // Leaving the chain: the link is handed to the one before and forgotten here.
    auto *const rest = extension.PendingNext;
    extension.PendingNext = nullptr;
    return rest;
}

// Moves the blades by one frame's step and tells whether they have arrived.
bool TTrack::advance_blades()
{
    auto &extension = *SwitchExtension;
    float const difference = extension.BladeTarget - extension.BladeOffset;
    extension.BladeOffset += static_cast<float>(extension.BladeSpeed * timer_delta() * sign_of(difference));
    extension.BladeA = std::min(extension.BladeOffset, 0.1f);
    extension.BladeB = std::max(extension.BladeOffset, 0.f);
    // The direction comes from the difference before the step, so overshooting counts as arriving.
    // From 0 towards 0.15, a step of 0.2 ends the movement and the offset is set back to 0.15.
    bool const finished = (difference < 0.f && extension.BladeOffset <= extension.BladeTarget) ||
                          (difference >= 0.f && extension.BladeOffset >= extension.BladeTarget);
    if (finished) {
        extension.BladeOffset = extension.BladeTarget;
    }
    if (has_geometry_chunks()) {
        UpdateBladeGeometry(); // the blade strips, swept again into the first chunk of each list
    }
    return finished;
}

// Copies the model's angle and offset to the bridge, lays its segment again around the moved
// middle, and takes the vehicles and meshes along. Without a model or its part nothing changes.
void TTrack::advance_bridge()
{
    auto &extension = *SwitchExtension;
    if (extension.TurntableModel == nullptr) {
        return;
    }
    auto const part = extension.TurntableModel->GetContainer("");
    if (!part) {
        return;
    }
    double const angle = part->angle;
    // The model's axes differ from the scene's: x is negated, and y and z change places, so (1, 2,
    // 3) becomes (-1, 3, 2).
    glm::dvec3 const offset{-part->offset.x, part->offset.z, part->offset.y};
    if (angle == extension.TurntableAngle() && offset == extension.TurntablePosition) {
        return;
    }
    // Read before the segment is laid again, so the bridge keeps its length while it turns.
    double const half = extension.Segments[0]->Length * 0.5;
    extension.TurntableAngle() = static_cast<float>(extension.TurntableModel->Heading + angle);
    extension.TurntablePosition = offset;
    double const heading = degrees_to_radians(extension.TurntableAngle());
    // Heading 0 points along z and 90 degrees along x. At 90, with a half length of 10 around the
    // origin, the bridge runs from x = -10 to x = 10.
    glm::dvec3 const along{std::sin(heading), 0.0, std::cos(heading)};
    auto const middle = location + offset;
    Segment->InitStraight(middle - half * along, middle + half * along, 10.0, 0.0, 0.0);
    // A copy: a vehicle that moves may leave the list.
    std::vector<TDynamicObject *> const vehicles(VehicleList.begin(), VehicleList.end());
    for (auto *vehicle : vehicles) {
        // The tiny move comes after the segment has changed, so that it runs on the new geometry.
        vehicle->Move(0.000001);
    }
    if (has_geometry_chunks()) {
        CreateGeometry({}); // the bridge meshes, made again in place
    }
}

// Lets the movement code skip mesh work while there is nothing to remake, so a state set before
// the meshes exist changes only the numbers.
bool TTrack::has_geometry_chunks() const
{
    return (PrimaryMaterial != 0 || SecondaryMaterial != 0) && (!PrimaryGeometry.empty() || !SecondaryGeometry.empty());
}

// Adds the piece at the tail of the chain that UpdateSwitchGeometry walks. A piece already in this
// chain is ignored, since a second link would close it into a ring. It must not belong to another
// chain, because its own link is reset.
void TTrack::ChainPendingSwitch(TTrack *head, TTrack *piece)
{
    if (piece == nullptr || head == nullptr || piece == head || !head->SwitchExtension || !piece->SwitchExtension) {
        return;
    }
    for (auto *link = head; link != nullptr; link = link->SwitchExtension->PendingNext) {
        if (link == piece) {
            return;
        }
        if (link->SwitchExtension->PendingNext == nullptr) {
            link->SwitchExtension->PendingNext = piece;
            piece->SwitchExtension->PendingNext = nullptr;
            return;
        }
    }
}

void TTrack::BindTurntable(TAnimModel *model, basic_event *done, basic_event *joined)
{
    if (Kind != track_kind::turntable || !SwitchExtension) {
        return;
    }
    SwitchExtension->TurntableModel = model;
    // The slots have other meanings than on a switch: EventA is queued by set_turntable_state when
    // a locked bridge finds a neighbour, while EventB is also given to the model's part below.
    SwitchExtension->EventB = done;
    SwitchExtension->EventA = joined;
    if (model != nullptr) {
        if (auto const part = model->GetContainer("")) {
            part->SetCompletionTarget(done);
        }
    }
}

// Sets the segment for a vehicle entering by the arm and making the turn, and returns the signed
// route. With four arms, arm 1 and turn 2 give -6, so Segments[5] is taken. The tables hold no 0,
// so 0 always means that the request was refused.
int TTrack::SelectCrossRoute(int arm, int turn)
{
    if (Kind != track_kind::cross || !SwitchExtension || turn < 1 || turn > 3 || arm < 0 || arm > 3) {
        return 0;
    }
    auto const &table = SwitchExtension->CrossArms == 3 ? cross_routes_three : cross_routes_four;
    int const route = table[turn - 1][arm];
    Segment = SwitchExtension->Segments[std::abs(route) - 1];
    return route;
}

// Adds generated track beyond a loose end (0 for the start, 1 for the end) and returns the piece
// that vehicles enter first, or null without a segment.
TTrack *TTrack::CreateNullTrack(int end)
{
    if (!Segment) {
        return nullptr;
    }
    scene::node_header header;
    header.range_min = 0.0;
    header.range_max = DBL_MAX;
    header.name = "auto_null";
    header.type = "track";

    auto const point = end == 0 ? Segment->StartPoint : Segment->EndPoint;
    auto const out = outward_direction(*Segment, end);
    double start_roll = radians_to_degrees(end == 0 ? Segment->StartRoll : Segment->EndRoll);
    // The new piece leads outwards, against this piece's own direction when it grows from the
    // start, so the roll changes sign.
    if (end == 0) {
        start_roll = -start_roll;
    }
    // Only the low four bits carry over, so flags on this piece do not pass to the generated one.
    int const subtype = (Subtype & 0xF) + track_subtype::generated;

    auto make_piece = [&](std::string const &piece_name) {
        header.name = piece_name;
        auto piece = std::make_unique<TTrack>(header);
        piece->Kind = track_kind::normal;
        piece->Subtype = subtype;
        piece->visible = false;
        // Must come before the InitStraight and InitCurve calls below, which work on the piece's
        // Segment.
        piece->CreateSegments();
        return piece;
    };
    auto join_start_here = [&](TTrack *piece) {
        if (end == 0) {
            PreviousTrack = piece;
            PreviousConnection = 0;
            piece->PreviousConnection = 0;
        }
        else {
            NextTrack = piece;
            NextConnection = 0;
            // The new piece always begins at the join: connection 1 says that it meets this
            // piece's end, 0 its start.
            piece->PreviousConnection = 1;
        }
        piece->PreviousTrack = this;
    };

    if (is_rail()) {
        auto piece = make_piece("auto_null");
        // The broken rail flag makes SpeedLimit() give 0 on the whole extension.
        piece->DamageFlags = 128;
        piece->VelocityLimit = 0.0;
        auto const far_end = point + 450.0 * out;
        piece->Segment->InitStraight(point, far_end, 5.0, start_roll, 70.0);
        piece->location = (point + far_end) * 0.5;
        join_start_here(piece.get());
        return register_generated(std::move(piece));
    }

    // Roads and rivers turn round over two pieces and come back onto this one.
    auto const v = 20.0 * out;
    auto const far_end = point + 2.0 * v;
    auto loop_start = make_piece(name + ":loopstart");
    auto loop_finish = make_piece(name + ":loopfinish");
    // With out along z from the origin, v is (0, 0, 20) and both curves end at (0, 0, 40). This
    // one has its second control point at (-20, 0, 40) and the other at (20, 0, 40), so they bulge
    // to opposite sides and form a loop.
    loop_start->Segment->InitCurve(point, point + v, far_end + glm::dvec3{-v.z, v.y, v.x}, far_end, 2.0, start_roll,
                                   0.0);
    loop_finish->Segment->InitCurve(point, point + v, far_end + glm::dvec3{v.z, v.y, -v.x}, far_end, 2.0,
                                    start_roll, 0.0);
    for (auto *piece : {loop_start.get(), loop_finish.get()}) {
        piece->VelocityLimit = 20.0;
        piece->Radius = 20.0;
        piece->location = (point + far_end) * 0.5;
    }
    join_start_here(loop_start.get());
    loop_start->NextTrack = loop_finish.get();
    // The curves meet end to end, hence connection 1 on both: a vehicle runs the first forwards
    // and the second backwards.
    loop_start->NextConnection = 1;
    loop_finish->NextTrack = loop_start.get();
    loop_finish->NextConnection = 1;
    // The link is one-sided: this piece points only to the first curve, while the second leads
    // back here, so vehicles return by the other side of the loop.
    loop_finish->PreviousTrack = this;
    loop_finish->PreviousConnection = end;
    // Registered after all links are set. Moving the owners does not move the pieces, so the raw
    // pointers stored above stay valid.
    auto *const first = register_generated(std::move(loop_start));
    register_generated(std::move(loop_finish));
    return first;
}
