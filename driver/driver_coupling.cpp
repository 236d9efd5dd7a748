// The driver's order steps: coupling, uncoupling, direction changes and the reverser.
#include "driver/auto_driver.h"

#include <cmath>

#include "core/logs.h"
#include "core/settings.h"
#include "driver/consist_walk.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

// Carries out the driver's current order in small steps: StepOrder picks a routine by the order
// code, and the routines that can finish move on to the next order themselves. Coupling and
// uncoupling are spread over many calls, so their progress lives in members such as Flags,
// coupling_target, uncouple_count and the saved direction. Uncoupling reverses wanted_direction,
// gives hints and then waits for TravelDirection to agree before it goes on. The reverser routines
// at the end act on Mover directly and finish within one call.
double speed_kmh(TVehiclePhysics const *mover) { return mover != nullptr ? mover->SpeedKmh : 0.0; }

} // namespace

void TAutoDriver::StepOrder()
{
    int const order = CurrentOrder();
    // The change_direction bit can ride on top of another order, so it is masked off before the
    // code is compared and is tested separately at the end.
    int const kind = order & ~driver_order::change_direction;
    if (kind == driver_order::release_engine) {
        if (ReleaseEngine()) {
            JumpToNextOrder();
        }
    } else if (kind == driver_order::disconnect) {
        StepUncoupling();
    } else if (kind == driver_order::loose_shunt) {
        release_cut_off_wagons();
    } else if (kind == driver_order::obey_train) {
        station_announcements();
    } else if (kind == driver_order::jump_to_first_order) {
        // Index 0 goes to 1 and 1 goes to 2, while 2 and above go back to 1, so the jump does not
        // return to entry 0.
        order_index = order_index < 2 ? order_index + 1 : 1;
        OrderLog("Jump_to_first_order", true);
    }
    // Once the coupling flag is set, StepCoupling keeps running whatever the order is, because it
    // still has to finish and clear the flag.
    if (kind == driver_order::connect || (Flags & driver_flag::coupling) != 0) {
        StepCoupling();
    }
    // The order is read again instead of using kind, since a step above may already have moved on
    // to the next order.
    if ((CurrentOrder() & driver_order::change_direction) != 0) {
        step_direction_change();
    }
}

void TAutoDriver::release_cut_off_wagons()
{
    // Acts when the driver wants to pull away but stands below 1 km/h with a vehicle less than 1
    // ahead. Brakes still applied in those wagons would hold up the push.
    if (!AIControlled || obstacle_vehicle == nullptr || obstacle_distance >= 1.f || wanted_acceleration <= 0.1 ||
        speed_kmh(Mover) >= 1.0) {
        return;
    }
    for (auto *vehicle : consist_from_end(obstacle_vehicle)) {
        auto *physics = vehicle->Physics.get();
        if (physics != nullptr && physics->BrakeCylinderPressure > 0.2) {
            physics->SetBrakeHandlePosition(0.0);
            physics->SetBrakeReleaser(1);
        }
    }
}

void TAutoDriver::station_announcements()
{
    if (Mover == nullptr) {
        return;
    }
    // Despite its name, announcement_time is an odometer reading: the announcement falls due once
    // the odometer has passed it. Zero means that none is waiting, so it is cleared first and
    // fires once.
    if (announcement_time > 0.0 && announcement_time < Mover->Odometer) {
        announcement_time = 0.0;
        if (arrival_announcement_pending) {
            PlayAnnouncement(3);
            arrival_announcement_pending = false;
        }
    }
    // Both flags are dropped and the clock is set to -5 even when the sound is empty or already
    // playing, so a skipped announcement is not tried again.
    if ((Flags & driver_flag::announcement_pending) != 0 && stop_wait_clock < 0.0) {
        Flags &= ~(driver_flag::announcement_pending | driver_flag::doors_reopened);
        if (!announcement_sound.is_playing() && !announcement_sound.empty()) {
            announcement_sound.play(0);
        }
        announcement_clock = -5.0;
    }
}

void TAutoDriver::step_direction_change()
{
    // The speed helper gives 0 for a null Mover, so the pointer needs its own test before it is
    // dereferenced.
    if (AIControlled && speed_kmh(Mover) < 0.05 && Mover != nullptr) {
        TakeDirection(wanted_direction, *Mover);
    }
    // This is checked again after TakeDirection, as the direction may not have changed yet. The
    // order then stays current and the next call retries. A human driver waits here in the same
    // way until he has reversed.
    if (speed_kmh(Mover) >= 0.05 || wanted_direction != TravelDirection) {
        return;
    }
    last_signal_velocities = {-1.0, -1.0};
    PrepareEngine();
    JumpToNextOrder();
    int const next = CurrentOrder();
    bool const manoeuvre = next == driver_order::connect || next == driver_order::shunt ||
                           next == driver_order::loose_shunt;
    // The new order is compared whole, with its change_direction bit. If it is a plain manoeuvre
    // and stop_here is not set, the driver gets the shunting speed at once.
    if (manoeuvre && (Flags & driver_flag::stop_here) == 0) {
        Flags &= ~driver_flag::departure_armed;
        SetVelocity(shunt_velocity, shunt_velocity, 0);
    }
}

void TAutoDriver::StepCoupling()
{
    // First phase: within a distance of 20 the leading vehicle and its end are fixed and the flag
    // is raised. The coupling itself waits for a later call, so the target stays the same from
    // then on.
    if ((Flags & driver_flag::coupling) == 0) {
        auto *front = FirstVehicle != nullptr ? FirstVehicle : Vehicle;
        if (obstacle_distance <= 20.f && coupling_target == nullptr && front != nullptr && front->Physics != nullptr) {
            coupling_target = front;
            coupling_target_side = leading_end(*front);
            Flags |= driver_flag::coupling;
        }
        return;
    }
    if (coupling_target == nullptr || coupling_target->Physics == nullptr) {
        return;
    }
    auto &physics = *coupling_target->Physics;
    auto &coupler = physics.Couplers[static_cast<std::size_t>(coupling_target_side)];
    auto const &neighbour = physics.Neighbours[static_cast<std::size_t>(coupling_target_side)];
    // A neighbour closer than 10 is looked at, but the coupling is made below 2. In between, later
    // calls try again.
    if (coupler.CouplingBits != coupling_flags_wanted && neighbour.Vehicle != nullptr && neighbour.Distance < 10.f) {
        auto *other = neighbour.Vehicle->Physics.get();
        int const other_end = neighbour.VehicleEnd;
        bool const other_automatic =
            other != nullptr && other_end >= 0 && other->Couplers[static_cast<std::size_t>(other_end)].CType == 5;
        // A coupler of type 5 on the other vehicle against a different type on ours gives hint 80
        // instead of an attempt to couple.
        if (coupler.CType != 5 && other_automatic) {
            SetHint(80);
        } else if ((AIControlled || global_settings().ai_trainman) && neighbour.Distance < 2.f && other != nullptr) {
            physics.CoupleTo(coupling_target_side, other_end, other, coupling_flags_wanted, false, true);
        }
    }
    // coupler is a reference, so this sees the result of CoupleTo in the same call, and also a
    // coupling made by hand. The target and wanted bits are cleared before the jump, leaving the
    // next coupling a fresh start.
    if (coupler.CouplingBits == coupling_flags_wanted) {
        CheckConsist(8);
        Flags &= ~driver_flag::coupling;
        coupling_flags_wanted = 0;
        coupling_target = nullptr;
        JumpToNextOrder();
    }
}

// Reads front.Physics without a test; StepCoupling checks it before calling. If exactly one end is
// uncoupled, that end leads. Otherwise the travel direction decides: with TravelDirection 1 and a
// front vehicle facing the other way from Vehicle, sense is -1 and end 1 leads.
int TAutoDriver::leading_end(TDynamicObject const &front) const
{
    auto const &couplers = front.Physics->Couplers;
    bool const free0 = couplers[0].CouplingBits == 0;
    bool const free1 = couplers[1].CouplingBits == 0;
    if (free0 != free1) {
        return free0 ? 0 : 1; // the end away from the rest of the consist
    }
    // a vehicle alone: end 0 leads along its own axis
    int const sense = &front == Vehicle ? TravelDirection : (front.Direction == Vehicle->Direction ? 1 : -1) * TravelDirection;
    return sense >= 0 ? 0 : 1;
}

void TAutoDriver::StepUncoupling()
{
    // A negative count means the cutting phase is over, whether something was uncoupled or nothing
    // was found. What remains is to restore the direction.
    if (uncouple_count < 0) {
        finish_uncoupling();
        return;
    }
    if (!AIControlled && Vehicle != nullptr) {
        auto const coupled = consist_from_end(Vehicle);
        // Vehicles 0 to uncouple_count stay with the driver. With a count of 2 that is three
        // vehicles, so a consist of three or fewer has nothing left to cut and the player has
        // already done the work.
        if (static_cast<int>(coupled.size()) <= uncouple_count + 1) {
            uncouple_count = -2;
            return;
        }
    }
    if (TravelDirection != wanted_direction) {
        SetHint(50);
        SetHint(56);
    }
    std::string const prefix = "Uncoupling [" + VehicleName() + "]: ";
    // Set once the reversal has been asked for. The cut is tried on each call from the moment the
    // driver really faces the other way.
    if ((Flags & driver_flag::buffer_move) != 0) {
        if (TravelDirection == wanted_direction) {
            uncouple_behind(prefix);
        }
        return;
    }
    // Saved once, before wanted_direction is reversed. Saving on a later call could store the
    // reversed direction, and the train would not turn back afterwards.
    if (!direction_saved) {
        saved_direction = TravelDirection;
        direction_saved = true;
    }
    // Until buffer_compression is true, each call just repeats the hint for the consist brakes.
    if (buffer_compression) {
        write_log_str(prefix + "direction change", log_types::generic);
        wanted_direction = -TravelDirection;
        Flags |= driver_flag::buffer_move;
    } else {
        write_log_str(prefix + "applying consist brakes...", log_types::generic);
        SetHint(53);
    }
}

void TAutoDriver::uncouple_behind(std::string const &prefix)
{
    write_log_str(prefix + "actuating and compressing buffers...", log_types::generic);
    SetHint(90);
    SetHint(101);
    bool const front = Mover != nullptr && Mover->OccupiedCab >= 0;
    write_log_str(prefix + "from " + (front ? "front" : "rear"), log_types::generic);
    auto const vehicles = consist_from_end(Vehicle);
    auto const index = static_cast<std::size_t>(uncouple_count);
    // With a count of 2 the last kept vehicle is index 2 and the first cut one is index 3, so at
    // least four are needed. Setting -2 ends the order without a cut.
    if (Vehicle == nullptr || vehicles.size() <= index + 1) {
        write_log_str(prefix + "didn't find anything to disconnect", log_types::generic);
        uncouple_count = -2;
        return;
    }
    // The kept vehicles get their brakes released so that they can press against the part left
    // behind.
    for (std::size_t i = 0; i <= index; ++i) {
        if (vehicles[i]->Physics != nullptr) {
            vehicles[i]->Physics->SetBrakeReleaser(1);
        }
    }
    auto *last_kept = vehicles[index];
    auto *first_cut = vehicles[index + 1];
    int end = -1;
    // The end to open is found by looking for the neighbour itself, since a vehicle may stand
    // either way round in the consist.
    for (int side = 0; side < 2; ++side) {
        auto const &neighbour = last_kept->Physics->Neighbours[static_cast<std::size_t>(side)];
        if (neighbour.Vehicle == first_cut) {
            end = side;
        }
    }
    if (end < 0) {
        write_log_str(prefix + "didn't find anything to disconnect", log_types::generic);
        uncouple_count = -2;
        return;
    }
    if (AIControlled || global_settings().ai_trainman) {
        last_kept->Uncouple(end);
    }
    // Read back instead of assumed: if the coupler is still connected, uncouple_count is unchanged
    // and the next call tries again.
    if (last_kept->Physics->Couplers[static_cast<std::size_t>(end)].CouplingBits == 0) {
        write_log_str(prefix + "uncoupled", log_types::generic);
        uncouple_count = -2;
        CheckConsist(16);
        if (last_kept->CouplerAdapters[static_cast<std::size_t>(end)] != nullptr) {
            SetHint(81, static_cast<float>(end));
        }
    }
}

void TAutoDriver::finish_uncoupling()
{
    // Done once: with direction_saved cleared, the later calls that wait for the second reversal
    // leave wanted_direction alone.
    if (direction_saved) {
        wanted_direction = saved_direction;
        direction_saved = false;
    }
    if (TravelDirection != wanted_direction) {
        write_log_str("Uncoupling [" + VehicleName() + "]: second direction change", log_types::generic);
        SetHint(50);
        SetHint(56);
        return;
    }
    Flags &= ~driver_flag::buffer_move;
    JumpToNextOrder(true);
    TableClear();
    Flags &= ~driver_flag::departure_armed;
}

// Steps towards 0 from either side, at most 8 steps each way, and stops at the first refusal. The
// result tells whether the reverser moved, not whether it reached neutral.
bool TAutoDriver::ReverserToNeutral()
{
    if (Mover == nullptr) {
        return false;
    }
    bool moved = false;
    for (int step = 0; step < 8 && Mover->ReverserPos > 0 && Mover->ReverserBackward(); ++step) {
        moved = true;
    }
    for (int step = 0; step < 8 && Mover->ReverserPos < 0 && Mover->ReverserForward(); ++step) {
        moved = true;
    }
    return moved;
}

bool TAutoDriver::SyncReverser()
{
    if (Mover == nullptr) {
        return false;
    }
    int const r = Mover->ReverserPos;
    bool result = false;
    // Runs the reverser three steps away from its position r, then back to r below. From r = 1 it
    // goes backward first and then forward, so movements are made although it ends where it began.
    for (int step = 0; step < 3; ++step) {
        result = r >= 0 ? Mover->ReverserBackward() : Mover->ReverserForward();
    }
    for (int step = 0; step < 8 && Mover->ReverserPos != r; ++step) {
        result = Mover->ReverserPos < r ? Mover->ReverserForward() : Mover->ReverserBackward();
        if (!result) {
            break;
        }
    }
    // This extra forward step replaces the earlier result, so the return value then speaks for
    // this step alone.
    if (PowerMover != nullptr && PowerMover->Type == 1 && PowerMover->EngineType != 4 &&
        PowerMover->MainCtrlPos == PowerMover->DirChangeMaxPos && r > 0) {
        result = Mover->ReverserForward();
    }
    return result;
}
