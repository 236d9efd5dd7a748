// The motion step of a vehicle: forces, integration, couplers, collisions, derailments, load.
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "application/data_tables.h"
#include "core/logs.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/pneumatics.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr double gravity = 9.81;
constexpr double pi = std::numbers::pi;
// A vehicle or a neighbour moving, accelerating or driven has a reason to be evaluated.
constexpr double still_speed_kmh = 0.0001;
constexpr double still_acceleration = 0.0001;
constexpr double sleep_after = 5.0; // s awake without a reason
// bar; joined pipes closer than this count as balanced
constexpr double balanced_pipes = 1e-4;

// +1 for zero, as the slip and derailment rules count it.
double sign_of(double value) {
    return value >= 0.0 ? 1.0 : -1.0;
}

bool is_derailed(TVehiclePhysics const &vehicle) {
    return (vehicle.Damage & damage::derailed) != 0;
}

bool is_rail_vehicle(TVehiclePhysics const &vehicle) {
    return (vehicle.Category & vehicle_category::rail_bit) != 0;
}

// A TypeOverride of 0 means no override, so the coupler's own CType then applies.
int coupler_type_in_force(TCouplerState const &coupler) {
    return coupler.TypeOverride != 0 ? coupler.TypeOverride : coupler.CType;
}

// The neighbour's physics and its end facing us; null for no neighbour or a bad end index.
TVehiclePhysics *neighbour_physics(TVehiclePhysics const &vehicle, int side, int &facing_end) {
    // The side is used as an index unchecked, so callers must pass 0 or 1.
    auto const &neighbour = vehicle.Neighbours[side];
    if (neighbour.Vehicle == nullptr || neighbour.Vehicle->Physics == nullptr || neighbour.VehicleEnd < 0 ||
        neighbour.VehicleEnd > 1) {
        return nullptr;
    }
    // Written only on success, which is why callers set their end variable beforehand and test the
    // returned pointer first.
    facing_end = neighbour.VehicleEnd;
    return neighbour.Vehicle->Physics.get();
}

// The speed is an argument because a neighbour's SpeedKmh may be stale; update_awake derives it
// from the neighbour's Velocity instead.
bool has_own_reason_to_move(TVehiclePhysics const &vehicle, double speed_kmh) {
    return vehicle.ActiveCab != 0 || speed_kmh > still_speed_kmh ||
           std::abs(vehicle.AccelLongitudinal) > still_acceleration;
}

// Any hose value other than the pneumatic bit reads the main pipe, here and in pipe_of, so pass
// one of the two hose bits and never a combined mask.
double pipe_pressure_of(TVehiclePhysics const &vehicle, int hose) {
    return hose == coupling::pneumatic ? vehicle.BrakePipePressure : vehicle.MainPipePressure;
}

TReservoir const *pipe_of(TVehiclePhysics const &vehicle, int hose) {
    return hose == coupling::pneumatic ? vehicle.BrakePipe.get() : vehicle.MainPipe.get();
}

// Air handed over by a neighbour and not yet taken in, or a joined pipe at another pressure.
bool air_moving_in(TVehiclePhysics const &vehicle, int hose) {
    auto const *pipe = pipe_of(vehicle, hose);
    if (pipe == nullptr) {
        return false;
    }
    // a trickle below the balance (a leak's share) stays pending, so that a parked train sleeps
    if (std::abs(pipe->PendingFlow) > balanced_pipes * std::max(pipe->Capacity, 0.0)) {
        return true;
    }
    double const own = pipe_pressure_of(vehicle, hose);
    for (auto const &coupler : vehicle.Couplers) {
        auto const *partner = coupler.Partner;
        // A partner without this pipe is passed over; otherwise its pressure reading could differ
        // for good and keep the vehicle awake.
        if (partner != nullptr && (coupler.CouplingBits & hose) != 0 && pipe_of(*partner, hose) != nullptr
            && std::abs(pipe_pressure_of(*partner, hose) - own) > balanced_pipes) {
            return true;
        }
    }
    return false;
}

// A sleeping vehicle is not stepped: air its neighbours hand into its pipes would pile up
// unapplied, and a command queued for it would never run.
bool has_work_pending(TVehiclePhysics const &vehicle) {
    return !vehicle.PendingCommand.empty() || air_moving_in(vehicle, coupling::pneumatic)
           || air_moving_in(vehicle, coupling::main_hose);
}

// The sleep test; returns whether the vehicle is awake after it. The vehicle layer wakes a car for
// a load exchange by setting Awake and keeps it awake by holding IdleTime at 0 while it is pending.
bool update_awake(TVehiclePhysics &vehicle) {
    // EvaluateForces adds to IdleTime on each awake step, and here it restarts only on the change
    // from asleep to awake. A woken car therefore stays up for at least 5 s even if the reason
    // vanishes at once. The ezt and dmu types never sleep.
    bool reason = has_own_reason_to_move(vehicle, vehicle.SpeedKmh) || vehicle.IdleTime < sleep_after ||
                  vehicle.Type == train_type::ezt || vehicle.Type == train_type::dmu || has_work_pending(vehicle);
    for (int side = 0; side < 2 && !reason; ++side) {
        int end = 0;
        auto const *neighbour = neighbour_physics(vehicle, side, end);
        // the neighbour's own speed field may not be evaluated yet in this step
        reason = neighbour != nullptr && has_own_reason_to_move(*neighbour, std::abs(neighbour->Velocity) * 3.6);
    }
    if (reason != vehicle.Awake) {
        vehicle.Awake = reason;
        if (reason) {
            vehicle.IdleTime = 0.0;
        }
    }
    return vehicle.Awake;
}

double running_resistance(TVehiclePhysics const &vehicle) {
    // Below 0.01 m/s the starting resistance applies, above it the rolling one.
    double const base = std::abs(vehicle.Velocity) > 0.01 ? vehicle.ResistanceRolling : vehicle.ResistanceStarting;
    double resistance = vehicle.ResistanceQuadratic * vehicle.Velocity * vehicle.Velocity + base;
    if (is_derailed(vehicle)) {
        // The huge factor makes the resistance outweigh any realistic traction, so the stop rule
        // in integrate_velocity holds a derailed vehicle as soon as its velocity reaches or
        // crosses zero.
        resistance *= 1e20;
    }
    return resistance;
}

// Wheel revolutions follow the speed, except while the wheels slip: then the slip may damage them.
void update_wheel_revs(TVehiclePhysics &vehicle) {
    // Without a wheel diameter the division below is impossible, so the wheels count as standing
    // and never slipping.
    if (vehicle.D <= 0.f) {
        vehicle.WheelRevs = 0.0;
        vehicle.WheelSlip = false;
        return;
    }
    // Revolutions per second, signed like the velocity: 10 m/s on 1.0 m wheels gives about 3.18.
    double const revs = vehicle.Velocity / (vehicle.D * pi);
    if (!vehicle.WheelSlip) {
        vehicle.WheelRevs = revs;
        return;
    }
    // In forward travel a positive slip means the wheels turn too slowly for the speed, a negative
    // one that they spin too fast. Each sign has its own damage bit, and the event is raised only
    // when that bit is new.
    double const slip = revs - vehicle.WheelRevs;
    if (slip > 0.5 && random_over_limit(slip, 0.5, 0.001) && change_flags(vehicle.Damage, damage::wheel_wear)) {
        vehicle.EventFlag = true;
    }
    if (slip < -0.5 && random_over_limit(-slip, 0.5, 0.001) && change_flags(vehicle.Damage, damage::thin_wheel)) {
        vehicle.EventFlag = true;
    }
}

// The force goes into ResistingForce and not BrakeForce, so apply_adhesion does not limit it by
// the grip of the wheels. It must run after running_resistance has been assigned, or that
// assignment would wipe it.
void add_magnetic_track_brake(TVehiclePhysics &vehicle) {
    if ((vehicle.BM & 0x80) != 0 && vehicle.BrakePipePressure < 3.0 && vehicle.SpeedKmh > 45.0 &&
        (vehicle.BrakeDelayMode & 8) != 0) {
        vehicle.ResistingForce += vehicle.TBF;
    }
}

void update_supply_voltage(TVehiclePhysics &vehicle, double dt) {
    if (vehicle.EngineType == engine_type::electric_series_motor) {
        vehicle.NotchTimer += dt;
        double const voltage = vehicle.LineBreakerClosed ? vehicle.TractionVoltage() : 0.0;
        // The voltage carries the sign of the direction: from TravelDirection with a cab active,
        // otherwise from the reverser. An open line breaker gives 0 in either case.
        vehicle.SupplyVoltage = voltage * (vehicle.ActiveCab != 0 ? vehicle.TravelDirection : vehicle.ReverserPos);
        return;
    }
    vehicle.SupplyVoltage = 0.0;
    if (vehicle.PWR > 1.0) {
        vehicle.SupplyVoltage = std::max(vehicle.CouplerLineVoltage(), vehicle.PantographVoltage);
    }
}

// New revolutions of slipping wheels under the excess force n.
double slipping_revs(TVehiclePhysics const &vehicle, double n, double g, double dt) {
    // The excess force acts at the rim with half the diameter as its lever, and AIM divides the
    // result, so callers must make sure that AIM is above zero.
    double const revs = vehicle.WheelRevs;
    // Standing wheels pushed against the direction of travel stay blocked instead of starting to
    // turn backwards.
    if (revs == 0.0 && g * n < 0.0) {
        return 0.0;
    }
    double const next = revs + n * vehicle.D / (2.0 * vehicle.AIM) * dt;
    // Wheels that the force slows through zero within one step stop there: 0.2 with a change of
    // -0.5 gives 0 and not -0.3.
    if (next * revs < 0.0 && n * revs < 0.0) {
        return 0.0;
    }
    return next;
}

// Wheel slip: detection, then the force the rails actually transmit while the wheels slip.
// Without an axle inertia (or wheels) the slip cannot be integrated, so it never starts.
void apply_adhesion(TVehiclePhysics &vehicle, double dt) {
    if (vehicle.AIM <= 0.0 || vehicle.D <= 0.f) {
        vehicle.WheelSlip = false;
        return;
    }
    double const g = vehicle.Velocity >= 0.0 ? 1.0 : -1.0;
    // The net force the wheels ask of the rail. Braking counts against the direction of travel g.
    double const h = vehicle.TractionForce - g * vehicle.BrakeForce;
    double const adhesion = vehicle.AdhesionCoefficient(vehicle.TrackParams.Friction);
    // The flag stays set over later steps until the rim speed meets the vehicle speed again or the
    // vehicle and its wheels both stand. With an adhesion of 0.2 and a Weight of 800 kN, slip
    // starts above 160 kN.
    if (vehicle.SpeedKmh > 0.1 && std::abs(h) > adhesion * vehicle.Weight) {
        vehicle.WheelSlip = true;
    }
    if (vehicle.Velocity == 0.0 && vehicle.WheelRevs == 0.0) {
        // Blocked wheels under a vehicle at a stand do not slide. The sign rule below counts 0
        // as forward on both sides, so it would never see this slide end and would push the
        // vehicle forward with the full adhesion force.
        vehicle.WheelSlip = false;
    }
    if (!vehicle.WheelSlip) {
        return;
    }
    double const rim = pi * vehicle.D;
    // +1 while the rim runs faster than the vehicle, so the rail drives the vehicle forward and
    // holds the wheels back; -1 the other way round.
    double const m = sign_of(vehicle.WheelRevs * rim - vehicle.Velocity);
    // What is left of the demanded force after the rail's reaction speeds up or slows the wheels.
    double const n = h - adhesion * m * vehicle.Weight;
    double const k = slipping_revs(vehicle, n, g, dt);
    double const direction = sign_of(k * rim - vehicle.Velocity);
    // The rim speed has crossed the vehicle speed within this step, so the wheels grip again.
    // WheelRevs is left alone, since update_wheel_revs sets it from the velocity on the next step.
    if (direction * m < 0.0) {
        vehicle.WheelSlip = false;
        return;
    }
    double const f = adhesion * direction * vehicle.Weight;
    // The three branches reach the same result by different means: afterwards TractionForce minus
    // g times BrakeForce equals f. With f at 160 kN, no braking and 200 kN demanded in forward
    // travel, the traction is cut to 160 kN.
    if (g * f > 0.0) {
        vehicle.TractionForce = f + g * vehicle.BrakeForce;
    } else if (g * vehicle.TractionForce > 0.0) {
        // The rail force opposes the travel although traction still drives, so the traction stays
        // and the brake force is set to make up the difference.
        vehicle.BrakeForce = g * vehicle.TractionForce - g * f;
    } else {
        double const q = h != 0.0 ? f / h : 1.0;
        vehicle.TractionForce *= q;
        vehicle.BrakeForce *= q;
    }
    if (std::abs(vehicle.WheelRevs) < 0.1 && vehicle.NAxles > 0) {
        // blocked wheels sliding over the rail grow a flat
        vehicle.WheelFlat = std::sqrt(std::abs(f) / vehicle.NAxles * vehicle.SpeedKmh * 0.000002 +
                                      vehicle.WheelFlat * vehicle.WheelFlat);
    }
    // Stored last, because the test for blocked wheels above needs the revolutions from before
    // this step.
    vehicle.WheelRevs = k;
}

// Runs after apply_adhesion, because a pull or push through the couplers does not pass through the
// wheels and must not count towards slip.
void add_coupler_forces(TVehiclePhysics &vehicle, double dt) {
    for (int side = 0; side < 2; ++side) {
        vehicle.Couplers[side].Force = vehicle.CouplerForce(side, dt); // 0 without a neighbour
        vehicle.TractionForce += vehicle.Couplers[side].Force;
    }
}

// Track categories the vehicle needs: every bit of its own category.
bool track_fits_category(TVehiclePhysics const &vehicle) {
    return (vehicle.TrackParams.Category & vehicle.Category) == vehicle.Category;
}

void update_body_offsets(TVehiclePhysics &vehicle) {
    if (vehicle.Category == vehicle_category::ship) {
        double const area = vehicle.L * vehicle.W;
        // The offset is proportional to the mass over the area: a TotalMass of 500000 on an area
        // of 250 gives 2.0. A zero area gives 0 instead of a division by zero.
        vehicle.BodyOffsetVertical = area > 0.0 ? vehicle.TotalMass / (area * 1000.0) : 0.0;
        return;
    }
    if (is_rail_vehicle(vehicle) && (vehicle.TrackParams.Category & vehicle_category::rail_bit) != 0 &&
        is_derailed(vehicle)) {
        // The side follows the sign of the curve radius. A radius of 0, which the overturn and
        // gauge tests leave behind, counts as positive and gives +0.2.
        vehicle.BodyOffsetLateral = 0.2 * sign_of(vehicle.TrackShape.Radius);
        vehicle.BodyOffsetVertical = -0.2;
    }
}

// Steps 1 to 3 of the two-step integration, shared by the full and the short step: the new
// acceleration, the lateral acceleration and the velocity with the stop rule. Returns Vold.
double integrate_velocity(TVehiclePhysics &vehicle, double dt) {
    double const v_old = vehicle.Velocity;
    double const a_old = vehicle.AccelLongitudinal;
    // Averages the fresh acceleration with the last one, which damps jumps in the force: from 0
    // with force over mass at 1.0 it gives 0.5. ResultantForce must already hold this step's value
    // from EvaluateForces.
    double a_new = vehicle.TotalMass > 0.0 ? vehicle.ResultantForce / vehicle.TotalMass * 0.5 + a_old * 0.5 : 0.0;
    // A derailed vehicle brakes at a constant 1 g whatever the forces are. At a stand the sign
    // counts as forward, and the stop rule below then cancels the resulting backward velocity.
    if (is_derailed(vehicle)) {
        a_new = -gravity * sign_of(v_old);
    }
    vehicle.AccelLongitudinal = a_new;

    double const cant_term = vehicle.Tw > 0.f ? gravity * vehicle.TrackShape.Cant / vehicle.Tw : 0.0;
    double const radius = vehicle.TrackShape.Radius;
    // Both terms are signed, so cant can offset the curve. A radius within 0.01 of zero stands for
    // straight track and leaves only the cant term. The velocity used is still the one from before
    // this step.
    vehicle.AccelLateral =
        std::abs(radius) > 0.01 ? vehicle.Velocity * vehicle.Velocity / radius + cant_term : cant_term;

    // Extrapolates from two accelerations: with 0.5 now, 0 before and dt of 0.1 the velocity grows
    // by 0.075.
    vehicle.Velocity = v_old + (3.0 * a_new - a_old) * dt / 2.0;
    // ResistingForce and TractionForce are the totals left by EvaluateForces, the first with the
    // brakes and the second with grade and couplers. A stand also meets the first condition, as
    // the product is then 0, so a vehicle starts only when its drive reaches the resistance.
    if (vehicle.Velocity * v_old <= 0.0 && std::abs(vehicle.ResistingForce) > std::abs(vehicle.TractionForce)) {
        // stops instead of reversing; a held vehicle has no acceleration left, or it could never sleep
        vehicle.Velocity = 0.0;
        vehicle.AccelLongitudinal = 0.0;
    }
    return v_old;
}

void update_velocity_acceleration(TVehiclePhysics &vehicle, double v_old, double dt) {
    if (dt > 0.0) {
        // The weight of the new value grows with the step: 0.3 at a dt of 0.1, and from a third of
        // a second on the old value is dropped altogether.
        double const k = std::clamp(3.0 * dt, 0.0, 1.0);
        vehicle.AccelFromVelocity = (vehicle.Velocity - v_old) / dt * k + (1.0 - k) * vehicle.AccelFromVelocity;
    }
    // Halves on each full step and snaps to 0 once below 0.01, so that it does not linger as a
    // tiny remainder.
    vehicle.AccelVertical = std::abs(vehicle.AccelVertical) < 0.01 ? 0.0 : vehicle.AccelVertical * 0.5;
}

// Derails the vehicle when the bit is new; the caller then records its own cause.
bool derail_newly(TVehiclePhysics &vehicle) {
    // Since only the first derailment passes, later tests cannot overwrite the recorded cause or
    // open the main switch a second time.
    if (!change_flags(vehicle.Damage, damage::derailed)) {
        return false;
    }
    vehicle.EventFlag = true;
    return true;
}

void test_overturn_and_gauge(TVehiclePhysics &vehicle) {
    auto const &track = vehicle.TrackParams;
    bool const destroyed = (track.Damage & 0x80) != 0;
    // the magnitude: a curve to either side can overturn the vehicle
    double const lateral = std::abs(vehicle.AccelLateral) / gravity * (track.Damage != 0 ? 1.1 : 1.0);
    bool const overturns = vehicle.H > 0.0 && random_over_limit(lateral, vehicle.Tw / vehicle.H, 1.0);
    if ((overturns || destroyed) && derail_newly(vehicle)) {
        // StepMotion no longer copies the track shape once the vehicle is derailed, so this zero
        // lasts and the following steps see straight track.
        vehicle.TrackShape.Radius = 0.0;
        vehicle.SwitchMain(false);
        vehicle.DerailCause = destroyed ? derail_cause::destroyed_track : derail_cause::overturned;
    }
    // The limit is a tenth of Tw, so 1.4 tolerates a difference of 0.14 to either side.
    if (random_over_limit(std::abs(track.Width - vehicle.Tw), vehicle.Tw / 10.0, 1.0) && derail_newly(vehicle)) {
        vehicle.TrackShape.Radius = 0.0;
        vehicle.SetMainSwitch(false, 0);
        vehicle.DerailCause = derail_cause::gauge;
    }
}

// Unlike the overturn and gauge tests, StepMotion runs this one for vehicles that are not rail
// vehicles too.
void test_track_category(TVehiclePhysics &vehicle) {
    if (!track_fits_category(vehicle) && derail_newly(vehicle)) {
        vehicle.SwitchMain(false);
        vehicle.DerailCause = derail_cause::track_category;
    }
}

void stop_derailed_below_walking_pace(TVehiclePhysics &vehicle) {
    if (is_derailed(vehicle) && std::abs(vehicle.Velocity) * 3.6 < 1.0) {
        vehicle.Velocity = 0.0;
        // Cleared along with the velocity, as a remaining acceleration would count as a reason to
        // stay awake.
        vehicle.AccelLongitudinal = 0.0;
    }
}

void run_collision_checks(TVehiclePhysics &vehicle, double dt) {
    for (int side = 0; side < 2; ++side) {
        // CouplerForce sets the flag while the forces are evaluated, so this acts on the latest
        // evaluation. Side 1 already sees the velocity that a collision on side 0 left behind.
        if (vehicle.Couplers[side].CollisionCheck) {
            vehicle.CheckCollision(side, dt);
        }
    }
}

// The end of both steps: the distance of the step, the odometer, and the systems step.
double finish_step(TVehiclePhysics &vehicle, double dt) {
    double distance = vehicle.StepDistance;
    // The returned distance takes the sign of the active cab and is 0 without one, while the
    // odometer still counts the distance actually integrated.
    if (vehicle.EngineType == engine_type::wheels_driven) {
        distance *= vehicle.ActiveCab;
    }
    vehicle.Odometer += std::abs(vehicle.StepDistance) / 1000.0;
    // StepMotion and StepMotionShort integrate only when they find 0 here, so without this reset
    // the next call would reuse the old distance.
    vehicle.StepDistance = 0.0;
    vehicle.StepSystems(dt);
    return distance;
}

void log_collision(TVehiclePhysics const &vehicle, TVehiclePhysics const &other, double speed_kmh) {
    write_log_str("Bad driving: " + vehicle.Name + " and " + other.Name + " collided with velocity " +
                      to_string_fixed(speed_kmh, 0) + " km/h",
                  log_types::generic);
}

// Closing speed in km/h of two vehicles along their own headings.
double closing_speed_kmh(TVehiclePhysics const &a, double va, TVehiclePhysics const &b, double vb) {
    // The speeds are subtracted as vectors. Two vehicles on the same heading give the plain
    // difference, while two at 5 m/s on opposite headings give 10 m/s, which is 36 km/h.
    double const dx = va * std::cos(a.Rotation.z) - vb * std::cos(b.Rotation.z);
    double const dy = va * std::sin(a.Rotation.z) - vb * std::sin(b.Rotation.z);
    return std::hypot(dx, dy) * 3.6;
}

// The consequences of a contact with "crashdamage" on: buffers crushed, collision, derailments.
void collision_damage(TVehiclePhysics &vehicle, TVehiclePhysics &other, int side, double force, double va,
                      double vb) {
    auto const &coupler = vehicle.Couplers[side];
    // Buffers break only when fully compressed and under a force well beyond the coupler's limit.
    if (coupler.Elongation <= -coupler.DmaxB && random_over_limit(std::abs(force), (coupler.FmaxC + 1.0) * 5.0, 0.002)) {
        vehicle.CheckCouplerBreak(side);
    }
    // A coupled pair is merely jolting, not colliding, unless the other vehicle has derailed.
    // CheckCouplerBreak above may have just cleared the bits, and then the contact does count as a
    // collision.
    if (coupler.CouplingBits != 0 && !is_derailed(other)) {
        return;
    }
    double const r = closing_speed_kmh(vehicle, va, other, vb);
    if (r <= 15.0) {
        return;
    }
    if (!(is_derailed(vehicle) && is_derailed(other))) {
        log_collision(vehicle, other, r);
    }
    // The threshold scales with the mass ratio, so the lighter vehicle leaves the track first.
    // With 20 t against 80 t it is 3.75 km/h for the light one, already passed by the 15 km/h test
    // above, and 60 km/h for the heavy one.
    if (other.TotalMass > 0.0 && r > vehicle.TotalMass / other.TotalMass * 15.0) {
        vehicle.CheckDerailment(derail_cause::collision);
    }
    if (vehicle.TotalMass > 0.0 && r > other.TotalMass / vehicle.TotalMass * 15.0) {
        other.CheckDerailment(derail_cause::collision);
    }
}

double hand_brake_share(TVehiclePhysics const &vehicle) {
    // Linear in the position: 10 gives half of MBF and 20 the whole.
    return vehicle.HandBrakePos / 20.0 * vehicle.MBF;
}

double local_brake_share(TVehiclePhysics const &vehicle) {
    // The hand brake takes precedence; its share and the demand of the local brake are never added
    // together.
    if (vehicle.ManualBrake || vehicle.LocalBrake == 1) {
        return hand_brake_share(vehicle);
    }
    if (vehicle.LocalBrake == 3) {
        return vehicle.LocalBrakeDemand() * vehicle.MBF;
    }
    return 0.0;
}

void update_rigging_force(TVehiclePhysics &vehicle) {
    double const e =
        (vehicle.BrakeCylinderPressure * vehicle.PistonAreaFactor - vehicle.BCS) * vehicle.BCM - vehicle.BSA;
    // Models friction in the rigging: the force stays put inside a band around e and is dragged
    // along only at its edges. With BRE of 0.9 and e rising to 10 the force is 9; it holds at 9
    // until e falls below about 8.2, and at e of 5 it is 5.5.
    if (vehicle.RiggingForce < vehicle.BRE * e) {
        vehicle.RiggingForce = vehicle.BRE * e;
    } else if (vehicle.RiggingForce > (2.0 - vehicle.BRE) * e) {
        vehicle.RiggingForce = (2.0 - vehicle.BRE) * e;
    }
}

// The cylinder pressure in force for the block force: load weighing, a load setting or MaxBP.
double block_brake_pressure(TVehiclePhysics const &vehicle) {
    if (vehicle.MaxBPMass > 2.0) {
        double const span = vehicle.MaxBPMass - vehicle.M;
        // Interpolates with the load: halfway between M and MaxBPMass, a TareMaxBP of 2 and a
        // MaxBP of 4 give 3. Heavier vehicles stay at MaxBP, and a span that is not positive
        // counts as fully loaded.
        double const ratio = span > 0.0 ? std::min(1.0, (vehicle.TotalMass - vehicle.M) / span) : 1.0;
        return vehicle.TareMaxBP + (vehicle.MaxBP - vehicle.TareMaxBP) * ratio;
    }
    if (vehicle.TareMaxBP > 0.1) {
        // Indexed by LoadFlag from 0 to 4, so the order of the entries matters; any other flag
        // falls back to MaxBP.
        double const rows[] = {vehicle.MaxLBP, vehicle.TareMaxBP, vehicle.MedMaxBP, vehicle.MaxBP, vehicle.MaxASBP};
        return vehicle.LoadFlag >= 0 && vehicle.LoadFlag <= 4 ? rows[vehicle.LoadFlag] : vehicle.MaxBP;
    }
    return vehicle.MaxBP;
}

double adjusted_block_pressure(TVehiclePhysics const &vehicle, double p, double speed) {
    if (vehicle.DynamicBrake == 8) {
        // Draws p towards 1.5 as speed rises, reaching it at 50 km/h: a p of 1.0 becomes 1.25 at
        // 25 km/h.
        p += (1.5 - p) * std::min(1.0, vehicle.SpeedKmh * 0.02);
    }
    // Strips the 0x80 bit, which add_magnetic_track_brake tests separately, and keeps the material
    // number below it.
    int const material = vehicle.BM % 128;
    bool const block_material = material < 9 || material > 12 || material == 11;
    if ((vehicle.BrakeDelayMode & brake_delay::R) != 0 && block_material && vehicle.PWR < 1.0 && speed < 40.0) {
        p *= 0.5;
    }
    if (vehicle.Type == train_type::dmu && speed < 30.0) {
        // The result may drop below zero here; BlockBrakeForce limits the block force to zero
        // afterwards.
        p -= 0.3;
    }
    return p;
}

TVehiclePhysics *coupled_partner(TVehiclePhysics const &vehicle, int side) {
    auto const &coupler = vehicle.Couplers[side];
    // The bits decide, not the pointer: CheckCouplerBreak clears the bits but leaves Partner set.
    return coupler.CouplingBits != 0 ? coupler.Partner : nullptr;
}

double frontal_area(TVehiclePhysics const &vehicle) {
    double area = vehicle.H * vehicle.W;
    if (auto const *ahead = coupled_partner(vehicle, vehicle.Velocity >= 0.0 ? 0 : 1)) {
        // the vehicle in front shields most of this one's face
        area -= 0.85 * ahead->W * ahead->H;
    }
    return std::max(area, 0.0);
}

bool set_pantograph_state(TVehiclePhysics &vehicle, double amount) {
    if (vehicle.EnginePowerSource.SourceType != power_source_kind::current_collector) {
        return false;
    }
    // The amount carries bits, not a quantity. It is clamped first because converting a double
    // outside the range of int is undefined.
    int const bits = static_cast<int>(std::clamp(amount, -1.0e9, 1.0e9));
    if ((bits & 4) != 0) {
        vehicle.PantographOrder = -1;
    }
    if (vehicle.EnginePowerSource.CollectorParameters.CollectorsNo > 0) {
        // Read after bit 4 may have changed PantographOrder, so that order already applies to this
        // request: 5 raises Pantographs[1]. The bits only request raising, and a cleared bit
        // lowers nothing.
        int const first = vehicle.PantographOrder == 1 ? 0 : 1;
        if ((bits & 1) != 0) {
            vehicle.Pantographs[first].RaiseRequest = true;
        }
        if ((bits & 2) != 0) {
            vehicle.Pantographs[1 - first].RaiseRequest = true;
        }
    }
    return true;
}

// Sound bits of the couplings that changed: coupler, brake hose, main hose, control, gangway, heating.
int coupling_change_sounds(int changed) {
    int sounds = 0;
    if ((changed & coupling::mechanical) != 0) {
        sounds |= coupler_sound::coupler;
    }
    if ((changed & coupling::pneumatic) != 0) {
        sounds |= coupler_sound::brake_hose;
    }
    if ((changed & coupling::main_hose) != 0) {
        sounds |= coupler_sound::main_hose;
    }
    if ((changed & coupling::control) != 0) {
        sounds |= coupler_sound::control;
    }
    if ((changed & coupling::gangway) != 0) {
        sounds |= coupler_sound::gangway;
    }
    if ((changed & coupling::heating) != 0) {
        sounds |= coupler_sound::heating;
    }
    return sounds;
}

double horizontal_distance(glm::dvec3 const &a, glm::dvec3 const &b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

void coupler_sounds(TVehiclePhysics const &vehicle, TCouplerState &coupler, double e, double w) {
    // Still the value from the previous force evaluation, which is why CouplerForce calls this
    // before it resets Elongation.
    double const previous = coupler.Elongation;
    if (e < 0.0 && previous > e && w < -0.1 && coupler.TypeOverride == 0) {
        coupler.SoundBits |= coupler_sound::buffer;
        if (std::abs(w) > 5.0) {
            coupler.SoundBits |= coupler_sound::loud;
        }
    } else if (coupler.CouplingBits != 0 && e > 0.001 && previous <= 0.001 && std::abs(w) > 0.005 &&
               vehicle.SpeedKmh > 1.0) {
        coupler.SoundBits |= coupler_sound::stretch;
        if (std::abs(w) > 0.035) {
            coupler.SoundBits |= coupler_sound::loud;
        }
    }
}

void try_automatic_coupling(TVehiclePhysics &vehicle, int side, TVehiclePhysics &other, int end) {
    auto &own = vehicle.Couplers[side];
    auto &theirs = other.Couplers[end];
    // CouplerForce arms an uncoupled end only once the gap has exceeded 0.05, and both ends are
    // disarmed after coupling here. Two vehicles uncoupled while still touching therefore do not
    // join again at once.
    if (coupler_type_in_force(own) != coupler_type::automatic ||
        coupler_type_in_force(theirs) != coupler_type::automatic || own.CouplingBits != 0 || !own.AutoCoupleReady ||
        !theirs.AutoCoupleReady) {
        return;
    }
    // Only connections offered by both couplers are made, and the control line only between equal
    // control types. If nothing remains, CoupleTo refuses and both ends stay armed.
    int bits = own.AutomaticFlag & theirs.AutomaticFlag;
    if (own.ControlType != theirs.ControlType) {
        bits &= ~coupling::control;
    }
    if (vehicle.CoupleTo(side, end, &other, bits, false, true)) {
        vehicle.CouplerSoundFlags |= 0x100;
        own.AutoCoupleReady = false;
        theirs.AutoCoupleReady = false;
    }
}

void count_coupler_overload(TVehiclePhysics &vehicle, int side, double force, double dt) {
    auto &coupler = vehicle.Couplers[side];
    if (std::abs(force) <= coupler.FmaxC) {
        coupler.OverloadTime = 0.f;
        return;
    }
    coupler.OverloadTime += static_cast<float>(dt);
    // The chance grows with the time under overload and scales with the step: after 2 s and with
    // dt of 0.01 it is 0.002 per step, or about 0.2 per second. A single step at or below FmaxC
    // starts the count again.
    if (global_settings().crashdamage && coupler.OverloadTime > 1.f &&
        random_uniform_sim(0.0, 1.0) < coupler.OverloadTime * 0.1 * dt) {
        vehicle.CheckCouplerBreak(side);
    }
}

} // namespace

void TVehiclePhysics::EvaluateForces(double dt) {
    // Comes first, because the sleep test and several of the steps below read SpeedKmh.
    SpeedKmh = std::abs(Velocity) * 3.6;
    if (!update_awake(*this)) {
        return;
    }
    ResistingForce = running_resistance(*this);
    // Kept from before both places that change the wheels, update_wheel_revs and apply_adhesion,
    // so WheelRevsRate covers the whole step. It compares magnitudes, so spinning up in reverse is
    // positive as well.
    double const revs_before = WheelRevs;
    update_wheel_revs(*this);
    add_magnetic_track_brake(*this);
    IdleTime += dt;
    update_supply_voltage(*this, dt);
    // Needs the supply voltage set just before.
    TractionForce = PWR > 0.0 ? TractiveEffort(dt) : 0.0;
    BrakeForce = ComputeBrakeForce();
    apply_adhesion(*this, dt);
    WheelRevsRate = dt > 0.0 ? (std::abs(WheelRevs) - std::abs(revs_before)) / dt : 0.0;
    add_coupler_forces(*this, dt);

    double const g = Velocity >= 0.0 ? 1.0 : -1.0;
    double const t = Weight * TrackShape.Grade + TractionForce;
    // Resistance and brakes act against the velocity. At a stand they count as acting backwards,
    // and the stop rule in integrate_velocity keeps them from moving the vehicle.
    ResultantForce = t - g * (BrakeForce + ResistingForce);
    // From here on the two fields hold the totals that integrate_velocity compares when it decides
    // whether the vehicle stops.
    ResistingForce = BrakeForce + ResistingForce;
    TractionForce = t;
}

double TVehiclePhysics::AdhesionCoefficient(double friction) const {
    double const rim = WheelRevs * pi * D;
    // The first 0.25 m/s between vehicle and rim is free of loss. Beyond it grip fades: without
    // sand, 0.33 m/s more leaves 0.625 of it. It also falls with rim speed, from twice the
    // friction at a stand to 1.5 times at 14 m/s.
    double const slip = std::max(0.0, std::abs(Velocity - rim) - 0.25);
    double const sand = Sanding ? 1.25 : 1.0;
    return (sand - slip / (slip + 0.33) * 0.75) * (std::abs(rim) + 28.0) * friction / (std::abs(rim) + 14.0);
}

double TVehiclePhysics::StepMotion(double dt, double dt_safety, TTrackShape const &shape, TTrackParams const &params,
                                   TTractionParams const &wire, glm::dvec3 const &position,
                                   glm::dvec3 const &rotation) {
    // A derailed vehicle keeps the last track and wire it had, including a radius set to zero by
    // the derailment.
    if (!is_derailed(*this)) {
        TrackShape = shape;
        TrackParams = params;
        WireParams = wire;
    }
    update_body_offsets(*this);
    Position = position;
    Rotation = rotation;
    // A distance already present is used as it stands: integration, derailment tests and
    // collisions are skipped, and finish_step consumes it.
    if (StepDistance == 0.0) {
        double const v_old = integrate_velocity(*this, dt);
        update_velocity_acceleration(*this, v_old, dt);
        // Must follow the integration, which provides the lateral acceleration being tested.
        if (is_rail_vehicle(*this)) {
            test_overturn_and_gauge(*this);
        }
        test_track_category(*this);
        stop_derailed_below_walking_pace(*this);
        // Extrapolates like the velocity does: 9.9 rising to 10 m/s over 0.1 s gives 1.005 m. It
        // precedes the collision checks, so a velocity exchanged in a collision shows in the
        // distance only from the next step.
        StepDistance = (3.0 * Velocity - v_old) * dt / 2.0;
        run_collision_checks(*this, dt);
    }
    double const distance = finish_step(*this, dt);
    StepSafetySystem(dt_safety);
    return distance;
}

// The cheap form of StepMotion: it shares the integration, collision checks and systems step but
// leaves out the wire, the body offsets, the smoothed acceleration, the overturn, gauge and
// category tests and the safety system.
double TVehiclePhysics::StepMotionShort(double dt, TTrackShape const &shape, TTrackParams const &params,
                                        glm::dvec3 const &position, glm::dvec3 const &rotation) {
    if (!is_derailed(*this)) {
        TrackShape = shape;
        TrackParams = params;
    }
    Position = position;
    Rotation = rotation;
    if (StepDistance == 0.0) {
        double const v_old = integrate_velocity(*this, dt);
        AccelVertical = 0.0;
        stop_derailed_below_walking_pace(*this);
        StepDistance = (3.0 * Velocity - v_old) * dt / 2.0;
        run_collision_checks(*this, dt);
    }
    return finish_step(*this, dt);
}

void TVehiclePhysics::CheckCollision(int side, double dt) {
    int u = 0;
    auto *other = neighbour_physics(*this, side, u);
    if (other == nullptr || dt <= 0.0) {
        return;
    }
    // the neighbour's velocity along this vehicle's axis
    double const s = u == side ? -1.0 : 1.0;
    double const va = Velocity;
    double const vb = other->Velocity;
    bool const uncoupled = Couplers[side].CouplingBits == 0;
    double const beta = (Couplers[side].beta + other->Couplers[u].beta) / 2.0;
    double own = va;
    double theirs = s * vb;
    // collision_velocities expects the rear vehicle of the pair first. A neighbour at side 0
    // stands ahead, so this vehicle is the rear one; at side 1 the roles swap. Both velocities are
    // on this vehicle's axis.
    double const momentum = side == 0
                                ? collision_velocities(own, theirs, TotalMass, other->TotalMass, beta, uncoupled)
                                : collision_velocities(theirs, own, other->TotalMass, TotalMass, beta, uncoupled);
    // the second vehicle of a contact finds the pair already separating: one report per contact
    if (momentum != 0.0 && global_settings().crashdamage) {
        // Runs before the new velocities are stored, because a derailment in it slows a vehicle
        // and marks it as derailed, and the tests below then leave that velocity alone.
        collision_damage(*this, *other, side, momentum / dt, va, vb);
    }
    // The exchanged velocities stand as they are: adding the jump to AccelLongitudinal would make
    // the two-step integration apply half of it once more over the following steps.
    if (!is_derailed(*this)) {
        Velocity = own;
    }
    if (!is_derailed(*other)) {
        // Multiplying by s again turns the velocity back to the neighbour's own axis.
        other->Velocity = s * theirs;
    }
}

double collision_velocities(double &velocity1, double &velocity2, double mass1, double mass2, double damping,
                            bool uncoupled) {
    double const p = velocity1;
    double const q = velocity2;
    double const total = mass1 + mass2;
    // An uncoupled pair already moving apart is left unchanged and reports no momentum. A coupled
    // pair is exchanged in either direction, since its coupler also stops it from separating.
    if ((p < q && uncoupled) || !(total > 0.0)) {
        return 0.0;
    }
    double const keep = std::max(0.0, 1.0 - damping);
    double const p_elastic = ((mass1 - mass2) * p + 2.0 * mass2 * q) / total;
    double const q_elastic = ((mass2 - mass1) * q + 2.0 * mass1 * p) / total;
    // Damping takes a share of the kinetic energy, so the velocities shrink by its square root.
    // With equal masses of 1000, 2 m/s against 0 and damping of 0.19, the results are 0 and 1.8,
    // and 1620 is returned.
    double const scale = std::sqrt(keep);
    velocity1 = scale * p_elastic;
    velocity2 = scale * q_elastic;
    return (q_elastic - p_elastic) * mass1 * keep;
}

double TVehiclePhysics::CouplerForce(int side, double dt) {
    int u = 0;
    auto *other = neighbour_physics(*this, side, u);
    if (other == nullptr) {
        return 0.0;
    }
    // Equal end numbers mean the vehicles stand turned to each other, so the neighbour's velocity
    // and moves change sign on this vehicle's axis.
    double const s = u == side ? -1.0 : 1.0;
    auto &own = Couplers[side];
    auto &theirs = other->Couplers[u];
    bool const coupled = own.CouplingBits != 0;
    // the pending moves are those of the sub-steps since the gap was last measured
    double const moved = side == 0 ? s * other->PendingMove - PendingMove : PendingMove - s * other->PendingMove;
    // Positive when the coupler is stretched or a gap is open, negative when the buffers are
    // pressed.
    double const e = 10.0 * moved + Neighbours[side].Distance;
    double const w = Velocity - s * other->Velocity;

    // Must come before Elongation is reset below, as it compares the new value with the previous
    // one.
    coupler_sounds(*this, own, e, w);
    own.CollisionCheck = false;
    own.Elongation = 0.0;
    if (!coupled) {
        if (e > 0.05) {
            own.AutoCoupleReady = true;
        }
        if (e >= 0.0) {
            return 0.0;
        }
    }
    double const lower = own.TypeOverride != 0 ? 0.0 : -own.DmaxB;
    // With a type override the buffers have no travel, so the lower limit is 0. The inner minimum
    // keeps the limits in order, which std::clamp requires.
    own.Elongation = std::clamp(e, std::min(lower, own.DmaxC), own.DmaxC);
    double const m = coupled ? (own.FmaxC + own.FmaxB + theirs.FmaxC + theirs.FmaxB) / 2.0 : own.FmaxC + own.FmaxB;
    double const l = coupled ? (own.beta + theirs.beta) / 2.0 : own.beta;
    // Damping force in proportion to the relative speed; it is subtracted in both branches so that
    // it opposes the relative motion.
    double const d = m * 0.1 * w * l;
    double const overshoot = std::abs(e) - std::abs(own.Elongation);
    double const c = side == 0 ? -1.0 : 1.0;
    double force = 0.0;
    if (e > 0.0) {
        // The sign c makes a stretched coupler pull towards the neighbour: forward at side 0,
        // backward at side 1. With kC of 1000 on both sides and 0.02 of stretch the spring gives
        // 20. Within the travel it is softened by l, and beyond it the full value applies.
        double const spring = -(theirs.kC + own.kC) * own.Elongation * 0.5 * c;
        force = (overshoot > 0.0 ? spring : spring * l) - d;
        if (e > own.DmaxC + theirs.DmaxC) {
            own.CollisionCheck = true;
        }
        count_coupler_overload(*this, side, force, dt);
    } else if (e < 0.0) {
        double const spring = -(theirs.kB + own.kB) * own.Elongation * 0.5 * c;
        force = (overshoot <= 0.0 ? spring * l : spring) - d;
        // With a type override at either end only the shorter buffer travel counts, otherwise both
        // add up before the contact becomes a collision.
        double const travel = own.TypeOverride != 0 || theirs.TypeOverride != 0 ? std::min(own.DmaxB, theirs.DmaxB)
                                                                               : own.DmaxB + theirs.DmaxB;
        if (-e > travel) {
            own.CollisionCheck = true;
        }
        if (-e >= std::min(0.01, travel)) {
            try_automatic_coupling(*this, side, *other, u);
        }
    }
    // Reads the bits afresh instead of using coupled, because an overload may have broken the
    // coupler above or the automatic coupling may have just joined it.
    if (own.CouplingBits != 0) {
        theirs.Force = -force;
    }
    return force;
}

double TVehiclePhysics::ComputeBrakeForce() {
    double b = local_brake_share(*this);
    if (SpringBrakeFitted && SpringBrakeCylinder != nullptr) {
        // The spring brake works in reverse: full pressure releases it, and each drop below MinFP
        // adds force.
        b += std::max(0.0, MinFP - SpringBrakeCylinder->Pressure()) * SpringBrakeMBF;
    }
    update_rigging_force(*this);
    int const blocks = NBpA * NAxles;
    if (blocks > 0) {
        // Spreads the total over the blocks, since the friction coefficient depends on the force
        // per block; the return multiplies it back up. A rigging force at or below zero means the
        // cylinder does not press and is left out.
        b = static_cast<double>(BCN) / blocks * (RiggingForce > 0.0 ? b + RiggingForce : b);
    }
    if ((BrakeSystem == 1 || BrakeSystem == 2) && Brake != nullptr) {
        b *= Brake->FrictionCoefficient(SpeedKmh, b);
    }
    BrakeForcePerBlock = b * 1000.0;
    return std::max(NBpA, 1) * NAxles * b * 1000.0;
}

double TVehiclePhysics::LocalBrakeDemand() const {
    if (BrakeHandle != 15) {
        return IndependentBrakePos;
    }
    // the EN57 handle drives the local brake electrically, only in the EP operating modes
    return BrakeOpMode >= 4 && TrainHandle != nullptr ? TrainHandle->GetEDBrakeDemand(BrakeHandlePosReal) : 0.0;
}

// Works out the force for a given pressure and speed from scratch, without the local or spring
// brake and without touching RiggingForce, so a query does not disturb the state of the rigging.
double TVehiclePhysics::BlockBrakeForce(double relative_pressure, double speed_kmh) {
    double const pressure = block_brake_pressure(*this);
    double const p = adjusted_block_pressure(*this, relative_pressure, speed_kmh);
    int const n = NBpA < 2 ? 1 : NBpA;
    if (n * NAxles <= 0 || Brake == nullptr) {
        return 0.0;
    }
    double const piston = (pressure * p * PistonAreaFactor - BCS) * BCM;
    // below the return spring the cylinder gives no force, never a pushing one
    double const block = std::max(0.0, (piston - BSA) * BRE * BCN / (n * NAxles));
    return n * NAxles * Brake->FrictionCoefficient(speed_kmh, block) * block * 1000.0;
}

void TVehiclePhysics::ComputeResistanceCoefficients() {
    // TotalMass must be current, so after a change of load MassWithLoad has to run before this.
    Weight = TotalMass * gravity;
    // Worn thin wheels raise the resistance: by 1.0 per thousand of Weight when starting and by
    // 0.5 when rolling.
    double const t = (Damage & damage::thin_wheel) != 0 ? 2.0 : 0.0;
    double e = (BearingType == 1 ? 0.015 : 0.05) + t / 200.0;
    if (NPoweredAxles > 0) {
        e += 0.025;
    }
    RollingFriction = (Velocity * Velocity * e / 10.0 + t) * Weight / 1000.0;
    ResistanceQuadratic = frontal_area(*this) * Cx + Weight * e / 10000.0;
    double const radius = std::abs(TrackShape.Radius);
    // A radius of 0 is straight track and adds nothing. Tw of 1.4 on a 350 m curve gives 2.0,
    // which doubles the basic rolling share of 2.0 per thousand.
    double const curve = is_rail_vehicle(*this) && radius > 0.0 ? Tw * 500.0 / radius : 0.0;
    ResistanceStarting = (t * 0.5 + curve + 2.5) * Weight * 0.001;
    ResistanceRolling = (curve + 2.0 + t * 0.25) * Weight * 0.001;
}

double TVehiclePhysics::MassWithLoad() {
    TotalMass = M + Mred;
    if (LoadAmount == 0.f) {
        return 0.0;
    }
    double unit = 1000.0;
    // The comparison needs exactly this spelling. Any other unit looks up the weight of one piece
    // by load name, and a name missing from the table counts 1000 per piece: 20 pieces listed at
    // 50 add 1000 to TotalMass.
    if (to_lower_copy(LoadQ) != "tonns") {
        auto const &table = load_weight_table();
        auto const found = table.find(LoadName);
        if (found != table.end()) {
            unit = found->second;
        }
    }
    TotalMass += unit * LoadAmount;
    return unit;
}

bool TVehiclePhysics::SetLoad(std::string const &name, double amount) {
    // This name is not a load but a pantograph command, so it is handled before any load field is
    // touched.
    if (name == "pantstate") {
        return set_pantograph_state(*this, amount);
    }
    if (name.empty()) {
        LoadChanged = !LoadName.empty();
        LoadName.clear();
        LoadOffset = 0.f;
        LoadAmount = 0.f;
        return true;
    }
    // A different load is accepted only once the vehicle is empty; topping up the same one is
    // allowed.
    if (LoadAmount > 0.f && name != LoadName) {
        return false;
    }
    auto const accepted = std::find_if(
        LoadAccepted.begin(), LoadAccepted.end(), [&name](TLoadType const &load) { return load.Name == name; });
    if (accepted == LoadAccepted.end()) {
        return false;
    }
    LoadChanged = name != LoadName;
    LoadName = name;
    LoadOffset = accepted->MinOffset;
    // Limited to 0 up to MaxLoad without an error, so a successful return does not mean that the
    // whole amount was loaded.
    LoadAmount = static_cast<float>(std::clamp(amount, 0.0, std::max(0.0, static_cast<double>(MaxLoad))));
    MassWithLoad();
    return true;
}

bool TVehiclePhysics::CoupleTo(int side, int other_side, TVehiclePhysics *other, int bits, bool forced,
                               bool with_sound) {
    if (other == nullptr || bits == 0 || side < 0 || side > 1) {
        return false;
    }
    auto &own = Couplers[side];
    // An other_side of 2 stands for the partner end already recorded, which suits a change to an
    // existing coupling.
    int const end = other_side == 2 ? own.PartnerEnd : other_side;
    if (end < 0 || end > 1) {
        return false;
    }
    auto &theirs = other->Couplers[end];
    if (!forced) {
        // Distance between the coupler heads: centres 20.5 m apart, two vehicles of 20 m and
        // couplers of 0.2 m leave 0.1 m, which is too far. A forced coupling skips this and the
        // type check.
        double const gap = horizontal_distance(Position, other->Position) - L / 2.0 - other->L / 2.0 -
                           own.CouplerLength - theirs.CouplerLength;
        int const type = coupler_type_in_force(own);
        if (gap > 0.01 || type == coupler_type::none || type != coupler_type_in_force(theirs)) {
            return false;
        }
    }
    if (own.CouplingBits == 0) {
        own.InitiatedCoupling = true;
        theirs.InitiatedCoupling = false;
    }
    // Taken before the bits are overwritten, so only connections that differ from the old coupling
    // make a sound.
    int const changed = own.CouplingBits ^ bits;
    own.Partner = other;
    own.CouplingBits = bits;
    own.PartnerEnd = end;
    // Both couplers must always mirror each other, because CheckCouplerBreak finds the far side
    // through Partner and PartnerEnd.
    theirs.Partner = this;
    theirs.CouplingBits = bits;
    theirs.PartnerEnd = side;
    if (with_sound && changed != 0) {
        own.SoundBits |= coupling_change_sounds(changed);
    }
    return true;
}

double TVehiclePhysics::GapTo(TVehiclePhysics const &other) const {
    // Measured between the bodies, without the coupler lengths that CoupleTo subtracts; it turns
    // negative when they overlap.
    return horizontal_distance(Position, other.Position) - (L + other.L) / 2.0;
}

void TVehiclePhysics::CheckDerailment(int cause) {
    // Has an effect only once per vehicle, so a second collision neither slows it again nor
    // replaces the cause.
    if (!change_flags(Damage, damage::derailed)) {
        return;
    }
    DerailCause = cause;
    EventFlag = true;
    SwitchMain(false);
    AccelLongitudinal *= 0.65;
    Velocity *= 0.65;
    if (std::abs(Velocity) * 3.6 < 5.0) {
        WheelRevs = 0.0;
        WheelSlip = false;
    }
    write_log_str("Bad driving: " + Name + " derailed", log_types::generic);
}

void TVehiclePhysics::CheckCouplerBreak(int side) {
    auto &coupler = Couplers[side];
    // Articulated joints never break, whatever the load.
    if (coupler_type_in_force(coupler) == coupler_type::articulated) {
        return;
    }
    // The event is raised only for the first break, but the coupling is released each time.
    if (change_flags(Damage, damage::coupler_broken)) {
        EventFlag = true;
    }
    // Must be read before the bits are cleared below, or a torn hose would go unnoticed.
    if ((coupler.CouplingBits & coupling::pneumatic) != 0) {
        HoseTornFlag = true;
    }
    // the partner's coupler joined to this one, which is its far end when it stands turned
    if (coupler.Partner != nullptr && coupler.PartnerEnd >= 0 && coupler.PartnerEnd <= 1) {
        coupler.Partner->Couplers[coupler.PartnerEnd].CouplingBits = 0;
    }
    coupler.CouplingBits = 0;
    write_log_str("Bad driving: " + Name + " broke a coupler", log_types::generic);
}
