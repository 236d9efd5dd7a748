// Consist state bytes, the hand-over to the far cab, doors, track occupancy and the route-end test.
#include "driver/auto_driver.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "cab/cab_registry.h"
#include "cab/driver_cab.h"
#include "core/random.h"
#include "driver/driver_hints.h"
#include "events/basic_event.h"
#include "events/input_events.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "scene/segment.h"
#include "scene/track.h"
#include "vehicle/dynamic_object.h"

namespace {

// Keeps the driver's picture of the consist up to date, moves him to the cab at the other end,
// works the doors and looks along the track for signals. The hand-over runs in a fixed order:
// controls to rest, drivers swapped between vehicles, pointers bound again, then the new cab
// activated. The route-end test starts at the first vehicle's front axle and walks the linked
// tracks until it meets a signal event, an occupied or closed track, or its distance limit. Walks
// along the consist and the tracks are capped at walk_limit, so a closed ring cannot trap them.
constexpr int walk_limit = 1000;

double named_handle_position(TVehiclePhysics const &mover, int index)
{
    // Without a handle the position is 0.0, so callers need no test of their own.
    return mover.TrainHandle != nullptr ? mover.TrainHandle->PositionTable(index) : 0.0;
}

// Brings the real lever position into the -2 to 6 range, so brake_wanted can be set to agree with
// where the handle stands.
double handle_step(TVehiclePhysics const &mover) { return std::clamp(mover.BrakeHandlePosReal, -2.0, 6.0); }

// Direction 0 counts as forward and gives end 0.
int end_of(int direction) { return direction >= 0 ? 0 : 1; }

double track_length(TTrack const *track)
{
    return track != nullptr && track->Segment != nullptr ? std::max(track->Segment->Length, 0.0) : 0.0;
}

} // namespace

// Raises the state flags and clears none of them, so they must be reset before a new round or old
// findings stay. The direction just decides which side is walked first; the flags come out the
// same either way.
void TAutoDriver::UpdateConsistState(TDynamicObject *vehicle, int direction)
{
    if (vehicle == nullptr || vehicle->Physics == nullptr) {
        return;
    }
    auto const &physics = *vehicle->Physics;
    auto const main_switch_of = [this](TVehiclePhysics const &p) {
        // Counts vehicles with power of their own. A wagon without it has no main switch to report
        // as open.
        if (p.PWR > 0.01 && !p.LineBreakerClosed) {
            main_switch_off = true;
        }
    };
    main_switch_of(physics);
    converter_relay_tripped |= physics.ConverterOverloadTripped;
    traction_blocked |= physics.DoorBlocked;
    bool const has_compressor = physics.CompressorSpeed > 0.0;
    compressor_fitted |= has_compressor;
    // Wanted, fitted and running are kept apart: a compressor can be allowed, or start by itself,
    // without running at the moment.
    compressor_wanted |= has_compressor && (physics.CompressorAllow || physics.CompressorStart == start_mode::automatic);
    compressor_on |= has_compressor && physics.CompressorAllow && physics.CompressorRunning;
    bool const has_converter = physics.ConverterStart != start_mode::disabled;
    converter_fitted |= has_converter;
    converter_wanted |= has_converter && (physics.ConverterAllow || physics.ConverterStart == start_mode::automatic);
    converter_on |= has_converter && physics.ConverterAllow && physics.ConverterOn;
    // only the main switch is gathered from the rest of the consist, on both sides
    for (int end : {end_of(direction), 1 - end_of(direction)}) {
        auto *current = vehicle;
        for (int step = 0; step < walk_limit; ++step) {
            current = current->Neighbour(end);
            // Meeting the starting vehicle again means the consist forms a ring, and that side is
            // finished.
            if (current == nullptr || current == vehicle) {
                break;
            }
            if (current->Physics != nullptr) {
                main_switch_of(*current->Physics);
            }
        }
    }
}

void TAutoDriver::ReleaseControls()
{
    // w is the direction to take up, or 0 if the driver already faces that way, in which case
    // there is nothing to hand over.
    int w = wanted_direction != TravelDirection ? wanted_direction : 0;
    if (w == 0 || Vehicle == nullptr || Mover == nullptr) {
        return;
    }
    // Remembered before the controls are reset, because the vehicle taken over must end with the
    // spring brake as it was here.
    bool const spring_brake = Mover->SpringBrakeActive;
    reset_controls_for_hand_over();
    // A control connection at that end means that another vehicle can take over the controls, so
    // this one's brakes are let go and its handle is set to table position 4.
    if ((Mover->Couplers[static_cast<std::size_t>(end_of(w))].CouplingBits & coupling::control) != 0) {
        ReleaseIndependentBrake();
        if (spring_brake) {
            Mover->SetSpringBrake(false);
        }
        Mover->SetBrakeHandlePosition(named_handle_position(*Mover, 4));
        brake_wanted = handle_step(*Mover);
    }
    auto *const old_vehicle = Vehicle;
    // The direction may come back with its sign changed, as it is now meant for the vehicle the
    // driver ended up in.
    w = move_to_far_cab(w);
    if (Vehicle != old_vehicle) {
        // move_to_far_cab changes Vehicle alone. Mover has to be bound again before the lines
        // below use it, or they would work on the vehicle just left.
        BindVehicles();
        brake_wanted = handle_step(*Mover);
    }
    if (PowerMover != nullptr && PowerMover->EngineType == engine_type::diesel_engine) {
        PowerMover->SetOverloadRelayThreshold((CurrentOrder() & 0x60) != 0 || consist_mass > 224000.0);
    }
    // The occupied cab is set before activation, so that it is the new end that becomes active.
    Mover->OccupiedCab = w;
    Mover->ActivateCab(false);
    SetReverser(true);
    Mover->SetSpringBrake(spring_brake);
    if (Vehicle != old_vehicle) {
        // The cab is looked up by the old vehicle's name, since it is still registered there at
        // this point.
        if (auto *cab = simulation::cab_registry.find(old_vehicle->Name); cab != nullptr) {
            cab->MoveToVehicle(Vehicle);
        }
    }
    CheckConsist(0);
    // the velocity bookkeeping starts again from the new cab
    pending_reverser = 0;
    next_velocity_distance = -1.0;
    stop_signal_index = -1;
    first_signal_index = -1;
}

// Traction comes off before the reverser is moved, and the cab is switched off last, while the
// controls still answer to it. Mover must not be null; ReleaseControls checks this.
void TAutoDriver::reset_controls_for_hand_over()
{
    SetSpeedControl(0.0);
    if (PowerMover != nullptr) {
        PowerMover->SecondaryControllerDown(2);
    }
    for (int step = 0; step < walk_limit && DecreaseTraction(false); ++step) {
    }
    for (int step = 0; step < 8 && Mover->ReverserPos > 0 && Mover->ReverserBackward(); ++step) {
    }
    for (int step = 0; step < 8 && Mover->ReverserPos < 0 && Mover->ReverserForward(); ++step) {
    }
    Mover->DeactivateCab(false);
}

int TAutoDriver::move_to_far_cab(int w)
{
    int end = end_of(w);
    auto *far = Vehicle->ConsistEndFrom(end, coupling::control);
    // With no other vehicle reachable through control couplings, the driver stays in this one and
    // simply changes ends, so w is returned as it came.
    if (far == nullptr || far == Vehicle || far->Physics == nullptr) {
        return w;
    }
    auto *const old_vehicle = Vehicle;
    // the two vehicles swap drivers; the old one usually gets none
    auto mine = std::move(old_vehicle->Driver);
    old_vehicle->Driver = std::move(far->Driver);
    far->Driver = std::move(mine);
    far->Physics->SetPendingCommand("", 0.0, 0.0, coupling::control);
    // If the far vehicle stands the other way round, the same direction of travel has the opposite
    // sign there: w = 1 becomes -1.
    if (far->Direction != old_vehicle->Direction) {
        w = -w;
    }
    old_vehicle->Physics->OccupiedCab = far->Physics->OccupiedCab;
    // A driver who comes over in exchange takes the handle as he finds it, so his next pass does
    // not move it at once.
    if (old_vehicle->Driver != nullptr) {
        old_vehicle->Driver->brake_wanted = handle_step(*old_vehicle->Physics);
    }
    Vehicle = far;
    return w;
}

void TAutoDriver::OperateDoors(bool open, int side_mask)
{
    if (Vehicle == nullptr || Mover == nullptr) {
        return;
    }
    if (Vehicle->Direction == 0) {
        // A turned vehicle has its sides exchanged: mask 1 becomes 2, 2 becomes 1 and 3 stays 3.
        // After this, bit 1 stands for the right side.
        side_mask = ((side_mask & 1) << 1) | ((side_mask & 2) >> 1);
    }
    int const open_control = Mover->OpenCtrl;
    int const close_control = Mover->CloseCtrl;
    if (open) {
        if (Mover->DoorNeedPermit) {
            SetHint((side_mask & 1) != 0 ? hint_door_permit_right_on : hint_door_permit_left_on);
        }
        if (open_control == 1 || open_control == 3) {
            SetHint((side_mask & 1) != 0 ? hint_doors_right_open : hint_doors_left_open);
        }
        return;
    }
    bool const any_open = consist_doors_open();
    bool const any_permit = Mover->Doors[0].Permit || Mover->Doors[1].Permit;
    // With no door open and no permit left, the closing is complete and the departure no longer
    // waits for it.
    if (!any_open && !any_permit) {
        Flags &= ~driver_flag::departure_pending;
        return;
    }
    if (any_open && Mover->DoorClosureWarning && !Mover->DepartureSignalOn &&
        (Flags & driver_flag::departure_pending) != 0) {
        SetHint(hint_departure_signal_on);
        // The signal comes first and the doors follow later. The timer is set between -1.5 and
        // -2.5, and the test below holds an AI driver back while it is at -0.5 or less. A human
        // driver is not held.
        door_timer = -1.5 - 0.1 * random_uniform_sim(0.0, 10.0);
    }
    if (AIControlled && door_timer <= -0.5) {
        return;
    }
    if (any_open && (close_control == 1 || close_control == 3 || close_control == 4)) {
        SetHint(hint_doors_right_close);
        SetHint(hint_doors_left_close);
    }
    if (any_permit) {
        SetHint(hint_door_permit_right_off);
        SetHint(hint_door_permit_left_off);
    }
    close_finished_doors();
    Flags &= ~driver_flag::departure_pending;
    // Leaves a pause between -2 and -3.5 before an AI driver tries to close again.
    door_timer = -2.0 - 0.1 * random_uniform_sim(0.0, 15.0);
    if (Mover->DoorClosureWarning) {
        double const first = random_uniform_sim(0.0, 100.0);
        double const second = random_uniform_sim(0.0, 100.0);
        // Two equal random draws are compared, so the hint to end the signal comes on about half
        // of the calls that get here.
        if (first < second) {
            SetHint(hint_departure_signal_off);
        }
    }
}

// One open door on either side of any vehicle is enough. Without a first vehicle the answer is
// false.
bool TAutoDriver::consist_doors_open() const
{
    int end = 1;
    auto *vehicle = FirstVehicle;
    for (int step = 0; vehicle != nullptr && step < walk_limit; ++step) {
        auto const &doors = vehicle->Physics->Doors;
        if (doors[0].IsOpen || doors[1].IsOpen) {
            return true;
        }
        vehicle = vehicle->Neighbour(end);
    }
    return false;
}

void TAutoDriver::close_finished_doors()
{
    int end = 1;
    auto *vehicle = FirstVehicle;
    for (int step = 0; vehicle != nullptr && step < walk_limit; ++step) {
        auto &physics = *vehicle->Physics;
        bool const kind = physics.OpenCtrl == 0 || physics.OpenCtrl == 4;
        // Doors of these kinds are closed here by command instead of by a hint. They wait until
        // their stay-open time has run out and loading has ended, though a vehicle moving faster
        // than 1 km/h no longer waits for the loading.
        if (kind && physics.DoorStayOpen < 0.f && (vehicle->LoadExchangeTime() == 0.0 || physics.SpeedKmh > 1.0)) {
            physics.CommandDoors(0, false, 0);
            physics.CommandDoors(1, false, 0);
        }
        vehicle = vehicle->Neighbour(end);
    }
}

// The sign of distance picks the end to measure from: positive from the end of the track, negative
// from its start, and 0 accepts a vehicle anywhere on it. On a track of 100 with a vehicle at 70,
// 40 gives true, as 30 remain, and -40 gives false.
bool TAutoDriver::TrackOccupiedWithin(TDynamicObject const *own, TTrack const *track, double distance) const
{
    if (track == nullptr) {
        return false;
    }
    double const length = track_length(track);
    for (auto const *vehicle : track->VehicleList) {
        if (vehicle == own) {
            continue;
        }
        if (distance == 0.0) {
            return true;
        }
        // a vehicle turned round stands on the track with its rear axle
        auto const &axle = vehicle->Direction == 0 ? vehicle->AxleRear : vehicle->AxleFront;
        double const position = axle.Distance;
        double const room = distance > 0.0 ? length - position : position;
        if (room < std::abs(distance)) {
            return true;
        }
    }
    return false;
}

int TAutoDriver::CheckRouteEnd(double distance)
{
    int const order = CurrentOrder();
    // Goes on for no order at all or for one made up solely of the bits in 0x68.
    if ((order & ~0x68) != 0 || FirstVehicle == nullptr || FirstVehicle->AxleFront.Track == nullptr) {
        return 0;
    }
    auto const &axle = FirstVehicle->AxleFront;
    int sense = axle.Direction >= 0.0 ? 1 : -1;
    if (sense * axle.Distance == 0.0) {
        return 0;
    }
    double walked = distance;
    basic_event *found = nullptr;
    // walked and sense are changed by the call, but they are local copies here and just the event
    // found is used.
    FindSignalAhead(walked, sense, FirstVehicle, found);
    auto const *signal = dynamic_cast<getvalues_event const *>(found);
    if (signal == nullptr) {
        return 0;
    }
    if (behind_the_train(*signal)) {
        return 0;
    }
    double const v = signal->input_value(1);
    int const kind = signal->input_command();
    bool shunting_signal = false;
    if (kind == cm_set_velocity) {
        // A speed signal is read as a shunting signal when connecting with a nonzero speed, or
        // under one of the 0x68 orders when it shows 0. With no order, a speed of 40 therefore
        // returns 2 and a speed of 0 returns 12.
        shunting_signal = ((order & driver_order::connect) != 0 && v != 0.0) || ((order & 0x68) != 0 && v == 0.0);
        if (!shunting_signal && v > 0.0) {
            return 2;
        }
        // a stop aspect goes on to the stop report below, which gives 12 or 0
    }
    if (((order & 0x68) == 0 && order != 0) || (!shunting_signal && kind != cm_shunt_velocity)) {
        return !signal->ignored && v == 0.0 ? 12 : 0;
    }
    // A shunting signal that allows movement is reported as 5 if the driver has no speed to run at
    // so far.
    return wanted_velocity <= 0.0 && v != 0.0 ? 5 : 0;
}

// Projects the signal's place onto the line from the last rear axle to the first front axle. A
// negative result lies behind the whole train, while a signal beside it does not count as behind.
// A zero length is turned away before the division.
bool TAutoDriver::behind_the_train(basic_event const &event) const
{
    if (LastVehicle == nullptr || FirstVehicle == nullptr) {
        return false;
    }
    auto const heading = FirstVehicle->AxleFront.Position - LastVehicle->AxleRear.Position;
    double const length = glm::length(heading);
    if (length <= 0.0) {
        return false;
    }
    return glm::dot(event.input_location() - LastVehicle->AxleRear.Position, heading / length) < 0.0;
}

// distance goes in as the search limit and comes out as the way from the front axle to the start
// of the returned track. From 30 on a track of 100, across one of 50, that is 70 + 50 = 120. sense
// may come back reversed. The front axle must be on a track.
TTrack *TAutoDriver::FindSignalAhead(double &distance, int &sense, TDynamicObject const *vehicle,
                                     basic_event *&found)
{
    found = nullptr;
    auto *track = vehicle->AxleFront.Track;
    double const limit = distance;
    double const position = vehicle->AxleFront.Distance;
    double room = sense > 0 ? track_length(track) - position : position;
    distance = 0.0;
    // room times sense limits the test to the part of the track ahead of the vehicle. With no room
    // left the product is 0 and another vehicle anywhere on the track counts.
    if (track->SpeedLimit() == 0.0 || TrackOccupiedWithin(vehicle, track, room * sense)) {
        return track;
    }
    if ((found = TrackSignalEvent(sense, track, vehicle)) != nullptr) {
        return track;
    }
    double walked = 0.0;
    // The limit is tested before a track is entered, so one that begins within it is searched in
    // full.
    for (int step = 0; walked < limit && step < walk_limit; ++step) {
        TTrack *next = sense > 0 ? track->NextTrack : track->PreviousTrack;
        if (next == nullptr || next == track) {
            break;
        }
        int const connection = sense > 0 ? track->NextConnection : track->PreviousConnection;
        // joined end to end (or start to start) turns the sense round
        if ((sense > 0 && connection == 1) || (sense < 0 && connection == 0)) {
            sense = -sense;
        }
        walked += room;
        track = next;
        room = track_length(track);
        // A closed or occupied track ends the search with no signal, even if one stands further
        // on.
        if (track->SpeedLimit() == 0.0 || TrackOccupiedWithin(vehicle, track, 0.0)) {
            break;
        }
        if ((found = TrackSignalEvent(sense, track, vehicle)) != nullptr) {
            break;
        }
    }
    distance = walked;
    return track;
}

basic_event *TAutoDriver::TrackSignalEvent(int sense, TTrack const *track, TDynamicObject const *vehicle) const
{
    if (track == nullptr || vehicle == nullptr) {
        return nullptr;
    }
    int const direction = vehicle->Direction == 0 ? -1 : 1;
    // Each track keeps one event list per direction, and the vehicle's own facing is combined with
    // the search sense to choose between them.
    auto const &events = sense * direction > 0 ? track->Event2 : track->Event1;
    // the vehicle's heading: from its rear axle to its front axle
    glm::dvec3 const heading = vehicle->AxleFront.Position - vehicle->AxleRear.Position;
    for (auto const &entry : events) {
        auto *event = entry.event;
        if (event == nullptr || event->ignored || dynamic_cast<getvalues_event *>(event) == nullptr) {
            continue;
        }
        // Only the sign matters, so the heading is not normalised. The first event in list order
        // that is level with the front axle or ahead of it is taken, not necessarily the nearest.
        if (glm::dot(event->input_location() - vehicle->AxleFront.Position, heading) >= 0.0) {
            return event;
        }
    }
    return nullptr;
}
