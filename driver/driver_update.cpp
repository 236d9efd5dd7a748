// The driver's update loop: clocks, the decision step, the consist sample and the engine release.
#include "driver/auto_driver.h"

#include <algorithm>
#include <cmath>

#include "application/application.h"
#include "core/driver_command_reason.h"
#include "core/random.h"
#include "core/scenario_time.h"
#include "core/settings.h"
#include "driver/consist_walk.h"
#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "vehicle/obstacle_info.h"

namespace {

constexpr int driving_orders = 0x1e0; // Shunt, Loose_shunt, Obey_train, Bank
// km/h above which a unit runs on its trailing pantograph alone
constexpr double two_pantographs_top_speed = 60.0;
// s a standing train waits before it raises its leading pantograph again
constexpr double long_stand = 45.0;

bool is_road(TVehiclePhysics const *mover) { return mover != nullptr && (mover->Category & 2) != 0; }

// A null mover reads as 0 km/h, so callers treat a missing vehicle as standing instead of checking
// for it first.
double speed_kmh(TVehiclePhysics const *mover) { return mover != nullptr ? mover->SpeedKmh : 0.0; }

// Velocity in km/h, signed as the vehicle moves along its own axis.
double signed_kmh(TVehiclePhysics const &mover) { return mover.Velocity * 3.6; }

} // namespace

// Clocks advance on each call, but decisions run only once enough time has collected in
// reaction_clock. At most one decision step runs per call, however large dt is; the surplus stays
// in the clock for later calls.
void TAutoDriver::Update(double dt)
{
    if (!Primary() || !simulation_started) {
        return;
    }
    advance_clocks(dt);
    PhysicsLogStep(dt);
    // The cap means a reaction_time above 2 s still gives a step every 2 s. r is fixed before the
    // step, so a reaction_time changed inside decision_step counts from the next call on.
    double const r = std::min(reaction_time, 2.0);
    if (reaction_clock < r) {
        return;
    }
    // Subtracting r instead of zeroing keeps the average pace. With r = 0.5 and frames of 0.2 s,
    // the third frame reaches 0.6, the step runs and 0.1 s is carried over.
    reaction_clock -= r;
    decision_step(r);
}

// Elapsed times count up and the two countdowns count down, with no clamp at zero, so readers
// compare against thresholds and must accept negative values.
void TAutoDriver::advance_clocks(double dt)
{
    stop_wait_clock += dt;
    hint_countdown -= dt;
    orders_wait_time += dt;
    action_clock += dt;
    reaction_clock += dt;
    horn_countdown -= dt;
    brake_clock += dt;
    release_clock += dt;
    announcement_clock += dt;
    pantograph_timer += dt;
    // Time is added only while the handle is away from position 2 of its table; the value is held,
    // not cleared, when the handle is back there.
    if (Mover != nullptr && Mover->TrainHandle != nullptr &&
        Mover->BrakeHandlePosReal != Mover->TrainHandle->PositionTable(2)) {
        brake_handle_clock += dt;
    }
    // Standing time counts only under a driving order. Any movement or other order sets it back to
    // zero, so UpdatePantographs sees one unbroken stand.
    if (speed_kmh(Mover) < 0.05 && (CurrentOrder() & driving_orders) != 0) {
        standing_clock += dt;
    } else {
        standing_clock = 0.0;
    }
}

// The order matters: SampleConsist sets the BrakeDeceleration that measure_braking_distance needs,
// and that in turn sets the scan_range used by TableCheck, scan_obstacle and ChooseSpeed. The null
// check here also covers helpers such as scan_obstacle and order_steps, which use Mover unchecked.
void TAutoDriver::decision_step(double r)
{
    if (Mover == nullptr) {
        return;
    }
    UpdateHints();
    SampleConsist();
    measure_braking_distance();
    SetOrderDistances();
    if ((Flags & driver_flag::route_scan) != 0) {
        TableCheck(scan_range);
    }
    scan_obstacle();
    safety_and_radio_steps(r);
    // SampleConsist may have cleared engine_ready earlier in this same step, so a tripped main
    // switch already skips this block.
    if (engine_ready) {
        engine_ready_steps(r);
    }
    UpdateBrakeAndController();
    take_pending_command();
    order_steps();
    StepOrder();
    ChooseSpeed(scan_range);
    // Tested again rather than remembered, because order_steps may have run PrepareEngine since
    // the first test.
    if (engine_ready) {
        StepControls();
    }
    UpdateControls();
}

void TAutoDriver::measure_braking_distance()
{
    if (Mover == nullptr) {
        return;
    }
    // Rounding up and the floor of 2 km/h keep the distance above zero for a standing train.
    double v = std::max(std::ceil(speed_kmh(Mover)), 2.0);
    double d = v * brake_gain * (v + 40.0);
    if (consist_mass > 1000000.0) {
        d *= 2.0;
    }
    if ((Mover->Category & 1) != 0 && BrakeDeceleration < -0.05) {
        // This is v²/(2a) with v in km/h, as 25.92 is 2 · 3.6². At 60 km/h and -0.5 m/s² it gives
        // 3600 / 25.92 / 0.5, about 278 m. It replaces the rough estimate above, including the
        // doubling for a heavy consist, and the -0.05 limit keeps the divisor away from zero.
        d = v * v / 25.92 / -BrakeDeceleration;
    }
    if (Mover->BrakeDelayMode == 1) {
        d += 2.0 * v;
    }
    if (v > 15.0 && PowerMover != nullptr && PowerMover->EngineType == 4 && PowerMover->Type == 1) {
        d += 10.0;
    }
    braking_distance = d;
    // The range never drops below 750 m. A braking distance of 278 m gives 678 and is lifted to
    // 750, while 772 m gives 1172.
    scan_range = std::max(speed_kmh(Mover) > 1.0 ? d + 400.0 : 30.0 * brake_start_offset, 750.0);
}

void TAutoDriver::scan_obstacle()
{
    // Results are reset first, so every early return below leaves "nothing found": no vehicle,
    // code -1 and a distance of 10000.
    obstacle_vehicle = nullptr;
    obstacle_code = -1;
    obstacle_distance = 10000.f;
    double const own = signed_kmh(*Mover);
    // Motion against TravelDirection makes the product negative and moves the search to the last
    // vehicle. The cast drops fractions, so below 1 km/h the product is 0 and the first vehicle is
    // used.
    auto *end_vehicle = TravelDirection * static_cast<int>(own) < 0 ? LastVehicle : FirstVehicle;
    if (end_vehicle == nullptr) {
        end_vehicle = Vehicle;
    }
    if (end_vehicle == nullptr || end_vehicle->Physics == nullptr) {
        return;
    }
    auto const &end_physics = *end_vehicle->Physics;
    bool const same_orientation = end_vehicle->Direction == Vehicle->Direction;
    bool forwards = false;
    // Above 0.5 m/s the end vehicle's real motion decides which of its ends to search from,
    // whatever direction was ordered.
    if (std::abs(end_physics.Velocity) > 0.5) {
        forwards = end_physics.Velocity > 0.0;
    } else {
        forwards = (same_orientation && TravelDirection >= 0) || (!same_orientation && TravelDirection > 0);
    }
    // Road vehicles look at most 250 m ahead and others 1000 m, even when scan_range is longer.
    double const range = std::min(scan_range, is_road(Mover) ? 250.0 : 1000.0);
    // end 0 lies ahead along the vehicle's own axis
    auto const found = end_vehicle->FindObstacle(forwards ? 0 : 1, range);
    if (!found.Found || found.Vehicle == nullptr) {
        return;
    }
    obstacle_vehicle = found.Vehicle;
    obstacle_code = found.VehicleEnd;
    obstacle_distance = static_cast<float>(found.Distance);
    // At close range the distance from the search is replaced by the gap computed between the two
    // vehicles' physics.
    if (found.Distance < (is_road(Mover) ? 50.0 : 100.0) && found.Vehicle->Physics != nullptr) {
        obstacle_distance = static_cast<float>(end_physics.GapTo(*found.Vehicle->Physics));
    }
}

// Runs whether or not the engine is ready, unlike engine_ready_steps, which shares radio_timer
// with it.
void TAutoDriver::safety_and_radio_steps(double r)
{
    auto &safety = Mover->SafetySystem;
    if (safety.AcknowledgeRequired()) {
        if (PowerMover != nullptr && PowerMover->Type != 1 && Mover->ReverserPos == 0) {
            SetHint(54);
        }
        SetHint(79);
        if (brake_wanted == 0.0 && wanted_acceleration > 0.0 && safety.EmergencyPending()) {
            SetHint(52);
        }
    }
    // The timer grows by the step length r, not by frame time, since this runs once per decision
    // step. With r = 0.5 it takes eleven steps from zero to pass 5 s.
    if (safety.HasRadioStop() && speed_kmh(Mover) < 0.01 && Mover->RadioOn) {
        radio_timer += r;
        if (radio_timer > 5.0) {
            SetHint(3);
        }
    }
}

void TAutoDriver::engine_ready_steps(double r)
{
    if (!Mover->RadioOn && !Mover->SafetySystem.HasRadioStop()) {
        // Capping at 5 bounds the wait however far the timer ran up. With r = 0.5 it falls from 5
        // to 0 in ten steps, to -0.5 in the eleventh, and the twelfth gives hint 2. The timer then
        // stays negative, so the hint repeats while the radio is off.
        radio_timer = std::min(radio_timer, 5.0);
        if (radio_timer < 0.0) {
            SetHint(2);
            // The caller enters only with engine_ready set, so this matters only if SetHint itself
            // changed it.
            if (!engine_ready) {
                return;
            }
        } else {
            radio_timer -= r;
        }
    }
    if (PowerMover != nullptr) {
        // The cases exclude one another: wheel slip hides the overload check, and overload hides
        // the sanding one. The current is compared by magnitude, so with OverloadCurrent 400 a
        // MotorCurrent of -310 also counts; an OverloadCurrent of 0 turns the check off.
        if (PowerMover->WheelSlip) {
            SetHint(60);
            SetHint(83);
            SetHint(85);
            SetHint(91);
            ++slip_events;
        } else if (std::abs(PowerMover->MotorCurrent) > 0.75 * PowerMover->OverloadCurrent &&
                   PowerMover->OverloadCurrent > 0) {
            SetHint(60);
        } else if (PowerMover->SandButtonOn) {
            SetHint(61);
        }
    }
    // Moving faster than 1 km/h ends the departure: the horn mark is cleared and departure_armed
    // is set for later use.
    if (speed_kmh(Mover) > 1.0) {
        Flags &= ~driver_flag::horn_given;
        Flags |= driver_flag::departure_armed;
    }
    // The horn sounds once per request, when the brakes are off and the controller has left
    // neutral. Clearing start_horn is what stops the next step from repeating it.
    if ((Flags & driver_flag::start_horn) != 0 && brakes_released && engine_ready && PowerMover != nullptr &&
        PowerMover->MainCtrlPos > PowerMover->MainCtrlNeutralPosition()) {
        horn_countdown = 0.3;
        SetHint(73, 1.f);
        Flags &= ~driver_flag::start_horn;
        Flags |= driver_flag::horn_given;
    }
    UpdatePantographs();
    // A zero or negative action_clock postpones lights and doors; advance_clocks brings it back
    // above zero.
    if (action_clock > 0.0) {
        UpdateLights();
        CloseDoorsWhenMoving();
        UpdateCompartmentLights();
    }
}

// Relies on doors_open as gathered by SampleConsist in the same decision step.
void TAutoDriver::CloseDoorsWhenMoving()
{
    if (!doors_open[0] && !doors_open[1]) {
        return;
    }
    bool power_applied = false;
    // For a human driver, applied power is enough to close the doors before the train moves. Under
    // AIControlled only speed counts.
    if (!AIControlled && PowerMover != nullptr) {
        power_applied = PowerMover->EngineType == engine_type::diesel_engine ? ControllerRow(*PowerMover).R > 0.0
                                                                             : PowerMover->MainCtrlPowerPosition() > 0;
    }
    if (speed_kmh(Mover) > 1.0 || power_applied) {
        OperateDoors(false, 3);
    }
}

void TAutoDriver::UpdateCompartmentLights()
{
    if (Mover->CompartmentLightsStart != start_mode::manual) {
        return;
    }
    bool const lit = Mover->CompartmentLightsOn;
    // With a light value of 0.38, lit lamps stay on because 0.38 < 0.4, and unlit ones stay off
    // because 0.38 is not below 0.35.
    double const light = global_settings().light_level * light_factor_mean;
    // a wider band while lit keeps the lights from flickering at dusk
    bool const dark = light < (lit ? 0.4 : 0.35);
    if (dark != lit) {
        SetHint(dark ? 75 : 76);
    }
}

// The vehicle gets the first chance through RunPendingCommand, and the driver handles only what
// that call turns down.
void TAutoDriver::take_pending_command()
{
    if (Mover->PendingCommand.empty() || Mover->RunPendingCommand()) {
        return;
    }
    // The command and its values are copied first because the pending slot is cleared before they
    // are used.
    std::string const command = Mover->PendingCommand;
    double const value1 = Mover->PendingValue1;
    double const value2 = Mover->PendingValue2;
    glm::dvec3 const original = Mover->PendingLocation;
    // The axes are reordered and x is negated for HandleCommand: (10, 20, 3) becomes (-10, 3, 20).
    // The untouched original goes back to the vehicle's queue below.
    glm::dvec3 const scene{-original.x, original.z, original.y};
    Mover->PendingCommand.clear();
    if (!HandleCommand(command, value1, value2, &scene, static_cast<int>(driver_command_reason::command))) {
        Mover->QueueExternalCommand(command, value1, value2, original);
        Mover->PendingCommand.clear(); // offered once; the vehicle did not know it either
    }
}

void TAutoDriver::order_steps()
{
    int const order = CurrentOrder();
    if (order == driver_order::wait_for_orders && !engine_ready && Mover->OccupiedCab != 0) {
        OrderPush(driver_order::prepare_engine);
    }
    // The order is read again, so a preparation pushed just above can begin in this same step.
    if (CurrentOrder() == driver_order::prepare_engine) {
        if (PrepareEngine()) {
            JumpToNextOrder();
        }
    } else if ((CurrentOrder() & 0x1fc) != 0 && !engine_ready) {
        // Under these orders preparation is retried every step until engine_ready returns, which
        // is how the driver recovers after sample_vehicles withdraws it. The order itself stays in
        // place.
        PrepareEngine();
    }
}

void TAutoDriver::SampleConsist()
{
    if (Mover == nullptr) {
        return;
    }
    sample_cab();
    double const velocity = speed_kmh(Mover);
    double const vmax = Mover->Vmax;
    // the tables have 20 entries: entry i - 1 holds step i
    int i = vmax > 0.0 ? static_cast<int>(std::clamp(velocity / vmax * 20.0, 1.0, 20.0)) : 1;
    brake_threshold = brake_force_table_low[static_cast<std::size_t>(i - 1)];
    brake_delay = brake_force_table_high[static_cast<std::size_t>(i - 1)];
    if (PowerMover != nullptr && (PowerMover->Type == 1 || PowerMover->Type == 512)) {
        // The weight grows with speed: one half up to about 33 km/h, 0.6 at 40 km/h, and 1 from
        // about 67 km/h, where only deceleration_limit counts.
        double const e = std::clamp(velocity * 0.015, 0.5, 1.0);
        BrakeDeceleration = e * deceleration_limit - (1.0 - e) * brake_threshold;
    } else {
        BrakeDeceleration = deceleration_limit;
    }
    sample_vehicles();
}

void TAutoDriver::sample_cab()
{
    if (Mover->ActiveCab == 0 && Mover->OccupiedCab != 0) {
        SetHint(102);
    } else if (!Mover->CabActivated &&
               (Mover->ActiveCab == -Mover->OccupiedCab || Mover->PWR <= 0.0 || Mover->OccupiedCab == 0)) {
        SetHint(103);
    }
}

// Gathers the whole consist into shared state. The totals and flags are reset first, because the
// loop only raises maxima, adds sums or flips flags one way.
void TAutoDriver::sample_vehicles()
{
    brakes_released = true;
    brake_cylinder_max = 0.0;
    if (Mover->BrakeSystem == 2 && Mover->CompressorSpeed <= 0.0) {
        buffer_compression = Mover->BrakeCylinderPressure > 2.0;
    } else {
        buffer_compression = Mover->CompressorTankPressure < std::max(Mover->MinCP, 3.9) + 0.1;
    }
    doors_open.fill(false);
    passenger_doors_open = false;
    double light_sum = 0.0;
    double grade_force = 0.0;
    double weighted_accel = 0.0;
    double mass = 0.0;
    auto const vehicles = consist_from_end(FirstVehicle != nullptr ? FirstVehicle : Vehicle);
    for (auto *vehicle : vehicles) {
        auto *physics = vehicle->Physics.get();
        if (physics == nullptr) {
            continue;
        }
        double p = physics->BrakeCylinderPressure;
        brake_cylinder_max = std::max(brake_cylinder_max, p);
        bool const moving = physics->SpeedKmh > 0.05;
        // A moving vehicle is judged by its brake force and a standing one by cylinder pressure.
        // One braked vehicle is enough to clear the flag for the consist.
        if (brakes_released && ((moving && physics->BrakeForce > 10000.0) || (!moving && p > 0.4))) {
            brakes_released = false;
        }
        bool const may_release = AIControlled || (global_settings().ai_trainman && !moving && PowerMover != nullptr &&
                                                  (PowerMover->Type == 1 || PowerMover->Type == 512));
        // The releaser goes on at a pressure of 0.4 or more and off only below 0.1, so it does not
        // chatter between the two.
        if (p >= 0.4 && brake_wanted == 0.0 && may_release && physics->Brake != nullptr) {
            physics->SetBrakeReleaser(1);
        } else if (p < 0.1 && physics->Brake != nullptr && physics->Brake->ReleaserActive()) {
            physics->SetBrakeReleaser(0);
        }
        // Values from a vehicle turned the other way are negated so that all sums share the axis
        // of Vehicle. With 80 t on a grade of 0.01 and a reversed 40 t reading -0.01, both add up:
        // 800 + 400 = 1200.
        int const sign = vehicle->Direction == Vehicle->Direction ? 1 : -1;
        grade_force += physics->TrackShape.Grade * physics->TotalMass * sign;
        weighted_accel += physics->AccelLongitudinal * physics->TotalMass * sign;
        mass += physics->TotalMass;
        for (int side = 0; side < 2; ++side) {
            if (physics->Doors[static_cast<std::size_t>(side)].IsOpen) {
                doors_open[static_cast<std::size_t>(side)] = true;
                passenger_doors_open = true;
            }
        }
        light_sum += vehicle->AmbientFactor > 0.f ? vehicle->AmbientFactor : 1.0;
    }
    light_factor_mean = vehicles.empty() ? 1.0 : light_sum / static_cast<double>(vehicles.size());
    // The mass-weighted grade becomes an acceleration along the travel direction. 1200 over 120000
    // kg is 0.01, or about -0.098 m/s² with TravelDirection 1. With no direction set the result is
    // 0.
    grade_deceleration = mass > 0.0 ? -9.81 * grade_force / mass * TravelDirection : 0.0;
    if (speed_kmh(Mover) > 0.05 && mass > 0.0) {
        consist_acceleration = weighted_accel / mass * (TravelDirection != 0 ? TravelDirection : 1);
    } else {
        // At a stand, the pull of the slope takes the place of the measured acceleration.
        consist_acceleration = grade_deceleration;
    }
    // These must be cleared before UpdateConsistState, the only call between here and the test of
    // main_switch_off below, so a fault lasts only as long as it is found again.
    main_switch_off = false;
    converter_relay_tripped = false;
    traction_blocked = false;
    compressor_fitted = compressor_wanted = compressor_on = false;
    converter_fitted = converter_wanted = converter_on = false;
    UpdateConsistState(Vehicle, TravelDirection);
    // On a slope that holds the train back, a residual pressure below 0.8 still counts as
    // released, so a start is not held up. A standing vehicle at 0.6 passes this way once the
    // diesel engines have spun up.
    if (!brakes_released && grade_deceleration < -0.05 && brake_cylinder_max < 0.8) {
        brakes_released = DieselEnginesAboveIdle();
    }
    if (main_switch_off || converter_relay_tripped) {
        engine_ready = false;
    }
}

// True means no engine objects to releasing the brakes, so drives other than the two diesel kinds
// pass at once.
bool TAutoDriver::DieselEnginesAboveIdle() const
{
    if (PowerMover == nullptr || (PowerMover->EngineType != engine_type::diesel_engine &&
                                  PowerMover->EngineType != engine_type::diesel_electric)) {
        return true;
    }
    for (auto *vehicle : consist_from_end(FirstVehicle != nullptr ? FirstVehicle : Vehicle)) {
        auto const *physics = vehicle->Physics.get();
        // Moving vehicles and those whose engine is stopped have no say.
        if (physics == nullptr || physics->SpeedKmh > 1.0 || physics->EngineSpeed <= 0.0) {
            continue;
        }
        // The diesel-electric idle is divided by 60 to match EngineSpeed. An idle of 600 per
        // minute gives 10, so the engine must turn faster than 8.
        double const idle = physics->EngineType == engine_type::diesel_electric
                                ? physics->IdleRevsPerMinute() / 60.0
                                : physics->nmin;
        // the engine still spins up: it cannot hold a train on the grade yet
        if (physics->EngineSpeed <= 0.8 * idle) {
            return false;
        }
    }
    return true;
}

// The short reaction time needs both reaction_mode 1 and the obey_train order. It makes Update
// decide every 0.2 s instead of every 0.5 s.
void TAutoDriver::SetReactionParameters()
{
    bool const fast = reaction_mode == 1 && CurrentOrder() == driver_order::obey_train;
    bool const road = is_road(Mover);
    reaction_time = fast ? 0.2 : 0.5;
    if (fast) {
        stop_wait = road ? 1.0 : 61.0;
        accel_bound = road ? 3.0 : 9.81;
    } else {
        stop_wait = road ? 3.0 : 65.0;
        accel_bound = road ? 2.0 : 0.85;
    }
}

// Meant to be called until it returns true: each call gives the shutdown hints again and then
// checks whether they have taken effect. A moving train is refused before anything is changed.
bool TAutoDriver::ReleaseEngine()
{
    if (Mover == nullptr || speed_kmh(Mover) > 0.05) {
        return false;
    }
    // Clearing the clock and lengthening the reaction time puts the next decision step a full 2 s
    // away.
    reaction_clock = 0.0;
    reaction_time = 2.0;
    SetHint(100);
    // The limit is on acceleration, so 0.01 m/s² means practically level track, where the gentler
    // holding routine is enough.
    if (std::abs(grade_deceleration) < 0.01) {
        HoldStandingTrain();
    } else {
        SetHint(53);
    }
    for (int id : {50, 57, 66, 68, 78, 27, 20, 25, 16, 18}) {
        SetHint(id);
    }
    // Evaluated after the hints above, so an engine they have already stopped lets the remaining
    // steps run in this same call.
    bool const engine_running = PowerMover != nullptr && PowerMover->EngineSpeed > 0.0 &&
                                (PowerMover->EngineType == 5 || PowerMover->EngineType == 7);
    if (!engine_running) {
        if (PowerMover != nullptr && (PowerMover->EngineType == 5 || PowerMover->EngineType == 7)) {
            SetHint(39);
            SetHint(43);
            SetHint(8);
            SetHint(6);
        }
        SetHint(98);
        SetHint(32);
        if (Mover->HandBrakePos >= 0 && Mover->ManualBrake) {
            SetHint(34);
        }
        SetHint(3);
        SetHint(1);
    }
    // All three must be settled before the state below changes; until then engine_ready and the
    // orders stay as they were.
    if (Mover->ReverserPos != 0 || engine_running || Mover->CabActivated) {
        return false;
    }
    engine_ready = false;
    stop_reason = 1;
    // SetAIControl tests for state 4: enabling control then skips the preparation, and disabling
    // it resets the state to 0.
    vehicle_state = 4;
    OrderNext(driver_order::wait_for_orders);
    // Without this flag decision_step no longer calls TableCheck, so the cleared table is not
    // refilled from there.
    Flags &= ~driver_flag::route_scan;
    TableClear();
    return true;
}

void TAutoDriver::HoldStandingTrain()
{
    if (Mover == nullptr || Mover->TrainHandle == nullptr) {
        return;
    }
    // The real handle position is continuous, so it is matched with a tolerance of 0.2 rather than
    // for equality.
    if (std::abs(Mover->BrakeHandlePosReal - Mover->TrainHandle->PositionTable(handle_position::running)) < 0.2) {
        SetHint(89);
    } else {
        SetHint(52);
    }
}

void TAutoDriver::UpdatePantographs()
{
    if (UnitMover == nullptr || UnitMover->EnginePowerSource.SourceType != 5) {
        return;
    }
    auto const &unit = *UnitMover;
    bool const any_up = unit.Pantographs[0].Raised || unit.Pantographs[1].Raised;
    if (unit.CompressorTankPressure > 4.3 && !any_up) {
        SetHint(hint_pantograph_valve_primary);
    }
    track_pantograph_pressure(unit);
    // A TravelDirection of 0 counts as forward, which makes pantograph A the leading one.
    bool const forward = TravelDirection >= 0;
    double const speed = speed_kmh(Mover);
    if (speed > 0.05) {
        // This case goes first and returns, so nothing below can raise a pantograph again in the
        // same step.
        if (overhead_values[1] > 0.0) {
            SetHint(hint_master_neutral);
            SetHint(hint_pantograph_a_down);
            SetHint(hint_pantograph_b_down);
            return;
        }
        // A negative timer is the pause set by track_pantograph_pressure; raising waits until
        // advance_clocks has brought it back to zero.
        if (pantograph_timer >= 0.0) {
            // the leading one is wanted only for the start, as at the preparation
            raise_pantograph(hint_pantograph_a_up, forward ? 5.f : 0.f);
            raise_pantograph(hint_pantograph_b_up, forward ? 0.f : 5.f);
        }
        bool const both_up = unit.Pantographs[0].Raised && unit.Pantographs[1].Raised;
        if (speed > two_pantographs_top_speed && both_up && unit.EnginePowerSource.CollectorParameters.CollectorsNo >= 2) {
            SetHint(forward ? hint_pantograph_a_down : hint_pantograph_b_down);
        }
        return;
    }
    bool const traction_off = PowerMover == nullptr || PowerMover->MainCtrlNoPower();
    // The leading pantograph comes up only with the controller giving no power, or with no power
    // unit at all.
    if (standing_clock > long_stand && traction_off) {
        raise_pantograph(forward ? hint_pantograph_a_up : hint_pantograph_b_up, 5.f);
    }
}

void TAutoDriver::track_pantograph_pressure(TVehiclePhysics const &unit)
{
    double const pressure = unit.PantographPressure;
    // A negative mean marks that no sample exists yet, so the first reading is taken whole. After
    // that each reading weighs a tenth: a mean of 5.0 and a reading of 4.0 give 4.9, so a brief
    // dip does not trigger the pause.
    pantograph_pressure_mean =
        pantograph_pressure_mean < 0.0 ? pressure : 0.9 * pantograph_pressure_mean + 0.1 * pressure;
    if (pantograph_pressure_mean < unit.EnginePowerSource.CollectorParameters.MinPress && pantograph_timer >= 2.0) {
        // The pause lasts 2 to 12 s, drawn at random. The timer must then climb to 2 before
        // another can start, which leaves time for raising.
        pantograph_timer = -2.0 - random_uniform_sim(0.0, 10.0);
    }
}

// Asks first whether the hint is already fulfilled, so it is not given again at every decision
// step.
void TAutoDriver::raise_pantograph(int hint, float value)
{
    if (!HintDone(hint, value)) {
        SetHint(hint, value);
    }
}

void TAutoDriver::UpdateLights()
{
    if (Mover == nullptr) {
        return;
    }
    if ((Mover->Category & 1) != 0) {
        if ((CurrentOrder() & driver_order::obey_train) != 0) {
            apply_requested_lights();
        } else if ((CurrentOrder() & 0x68) != 0) {
            SetHint(97);
        }
    } else if ((Mover->Category & 2) != 0) {
        SetLightsBothEnds(17, 34);
    }
}

void TAutoDriver::apply_requested_lights()
{
    int const front = requested_lights[0];
    int const rear = requested_lights[1];
    if (front == -1) {
        SetHint(94);
    } else if (front == 22) {
        // Any front code other than -1 and 22 is set on the vehicle only under AIControlled.
        SetHint(95);
    } else if (AIControlled && FirstVehicle != nullptr) {
        FirstVehicle->SetLights(front, -1);
    }
    if (rear == -1) {
        SetHint(96);
    } else if (LastVehicle != nullptr) {
        LastVehicle->SetLights(-1, rear);
    }
}

// Returns the seconds left to departure, negative once it has passed, and keeps the late flag in
// step with the sign. Seconds enter as a fraction of the minute: 14 min 30 s is passed as 14.5.
double TAutoDriver::CheckLateness()
{
    double const minutes = scenario_clock::minute + scenario_clock::second / 60.0;
    double const left = timetable.SecondsToDeparture(scenario_clock::hour, minutes);
    if (left < 0.0) {
        Flags |= driver_flag::late;
    } else {
        Flags &= ~driver_flag::late;
    }
    return left;
}

void TAutoDriver::PlayAnnouncement(int kind)
{
    // Recorded even when quiet, so last_announcement tells what was due, not what was heard.
    last_announcement = kind;
    if (quiet) {
        return;
    }
    for (auto *vehicle : consist_from_end(FirstVehicle != nullptr ? FirstVehicle : Vehicle)) {
        vehicle->PlayAnnouncement(kind, true);
    }
}

// Brake system 2 is kept only if every coupling in use carries bit 4; any other system is returned
// unchanged, and 0 means there is no vehicle.
int TAutoDriver::ConsistBrakeKind() const
{
    if (Mover == nullptr) {
        return 0;
    }
    if (Mover->BrakeSystem != 2) {
        return Mover->BrakeSystem;
    }
    auto const vehicles = consist_from_end(Vehicle);
    if (vehicles.size() <= 1) {
        return 2;
    }
    for (auto *vehicle : vehicles) {
        auto const *physics = vehicle->Physics.get();
        for (auto const &coupler : physics->Couplers) {
            // a neighbour without control lines to a braked vehicle needs the pneumatic handle
            if (coupler.CouplingBits != 0 && (coupler.CouplingBits & 4) == 0) {
                return 1;
            }
        }
    }
    return 2;
}

// Does nothing when the state already matches, unless forced. A forced call repeats the whole
// switch.
void TAutoDriver::SetAIControl(bool enable, bool force)
{
    if (enable == AIControlled && !force) {
        return;
    }
    if (enable) {
        AIControlled = true;
        if (Vehicle != nullptr) {
            Vehicle->AIMark = true;
        }
        if (Mover != nullptr) {
            Mover->ActivateCab(true);
        }
        TableClear();
        // The direction is forgotten together with the scan table, so nothing chosen under the
        // previous control carries over.
        TravelDirection = 0;
        if (vehicle_state == 4) {
            return;
        }
        if (CurrentOrder() != driver_order::wait_for_orders) {
            PrepareEngine();
        } else {
            OrderPush(driver_order::prepare_engine);
            // With these lights showing, the speed decides: below 1 km/h the train is told to stay
            // put, while a moving one has the flag removed. Without the lights the flag is left as
            // it was.
            if (Vehicle != nullptr && Mover != nullptr && Vehicle->TestLights(Mover->ActiveCab > 0 ? 0 : 1, 0x15)) {
                if (speed_kmh(Mover) < 1.0) {
                    Flags |= driver_flag::stop_here;
                } else {
                    Flags &= ~driver_flag::stop_here;
                }
            }
        }
    } else {
        AIControlled = false;
        if (Vehicle != nullptr) {
            Vehicle->AIMark = false;
        }
        if (vehicle_state == 4) {
            vehicle_state = 0;
        }
        // An ordinary handover ends here; only a forced one goes on to check the consist again.
        if (!force) {
            return;
        }
    }
    CheckConsist(0);
}
