// The driver's speed choice and its traction and brake actions.
#include "driver/auto_driver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/settings.h"
#include "driver/consist_walk.h"
#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

// Works out how fast the driver wants to go and how hard he may accelerate or brake, then turns
// that into traction and brake hints. ChooseSpeed starts from the consist's limit and lets orders,
// the route table, obstacles, door times and the next speed limit adjust wanted_velocity and
// wanted_acceleration in turn. StepControls compares the result with the actual speed and
// acceleration. The steps pass their results on through members, so their order matters. Speeds
// are in km/h, a limit of -1 means none, and negative accelerations ask for braking.
constexpr int driving_orders = 0x1e0;

bool is_road(TVehiclePhysics const *mover) { return mover != nullptr && (mover->Category & 2) != 0; }
bool is_rail(TVehiclePhysics const *mover) { return mover != nullptr && (mover->Category & 1) != 0; }
double speed_kmh(TVehiclePhysics const *mover) { return mover != nullptr ? mover->SpeedKmh : 0.0; }
bool low_friction() { return global_settings().weather_friction < 1.f; }

// The valve kinds whose releaser and pipe refill the driver works.
bool releaser_valve(TVehiclePhysics const &mover)
{
    int const kind = mover.BrakeValve;
    return kind == 2 || kind == 3 || (kind >= 16 && kind <= 18);
}

// The lower of two limits where -1 means none.
double min_limit(double a, double b)
{
    // A plain std::min would let the missing limit win: min_limit(-1, 40) gives 40, and two
    // missing limits stay negative.
    if (a < 0.0) {
        return b;
    }
    if (b < 0.0) {
        return a;
    }
    return std::min(a, b);
}

} // namespace

// The first matching bit decides for a combined order. Bank matches no branch and keeps the
// distances that were set before.
void TAutoDriver::SetOrderDistances()
{
    int const n = vehicle_count;
    int const order = CurrentOrder();
    double const v = speed_kmh(Mover);
    bool const coupling = (Flags & driver_flag::coupling) != 0;
    if ((order & driver_order::connect) != 0) {
        // While coupling, the approach distance is -1, so a remaining distance of 0 still does not
        // count as too close and the train can run up to contact.
        set_distances(coupling ? -1.0 : 2.0, coupling ? 0.0 : 5.0, coupling ? 1.0 : 2.0, coupling ? 0.5 : 1.0);
    } else if ((order & driver_order::disconnect) != 0) {
        set_distances(1.0, 10.0, 1.0, 0.5);
    } else if ((order & driver_order::shunt) != 0) {
        // a torque converter creeps on: a hydraulic transmission needs more room
        bool const hydraulic = PowerMover != nullptr && PowerMover->EngineType == engine_type::diesel_engine &&
                               PowerMover->IsTC;
        double const extra = (hydraulic ? 5.0 : 0.0) + (low_friction() && n > 1 ? 5.0 : 0.0);
        // Four vehicles on dry track without a torque converter get 9 and 14; a shunt velocity of
        // 25 gives a fade band of 2.5, and from 30 upwards it stays at 3.
        set_distances(std::min(n + 5.0, 25.0) + extra, std::min(n + 10.0, 50.0) + extra, 2.0,
                      std::min(shunt_velocity * 0.1, 3.0));
    } else if ((order & driver_order::loose_shunt) != 0) {
        set_distances(-1.0, 0.0, 2.0, 0.5);
    } else if ((order & driver_order::obey_train) != 0) {
        obey_train_distances(n, v);
    } else if ((order & driver_order::bank) == 0) {
        set_distances(5.0, 10.0, 2.0, 5.0);
    }
}

void TAutoDriver::set_distances(double approach, double slow_down, double margin, double fade)
{
    min_approach = approach;
    slow_down_distance = slow_down;
    overspeed_margin = margin;
    fade_band = fade;
}

void TAutoDriver::obey_train_distances(int n, double v)
{
    if (is_road(Mover)) {
        double const extra = low_friction() ? 0.75 : 0.0;
        set_distances(std::max(v * 0.2, 3.5) + extra, std::max(v * 0.375, 9.5) + extra, std::min(v * 0.1, 10.0), 2.0);
        return;
    }
    bool const late = (Flags & driver_flag::late) != 0;
    double approach = n < 5 ? 10.0 : std::min(n + 5.0, 15.0);
    double slow_down = std::clamp(n + 10.0, 15.0, 40.0);
    double extra = freight_train ? 10.0 : 0.0;
    if (low_friction() && n > 1) {
        extra += 5.0;
    }
    approach += extra;
    slow_down += extra;
    // Replaces the sum above, extras included, so a standing train has 50 whatever its length.
    if (v < 0.1) {
        slow_down = 50.0;
    }
    // At a wanted velocity of 70 both terms start from 3.5 and end at 4. A late train gets the
    // widest margin and the narrowest band, so it runs closer to the limit.
    double const margin = late ? 5.0 : std::clamp(std::ceil(wanted_velocity * 0.05), 2.0, 5.0);
    double const fade = late ? 1.0 : std::clamp(std::round(wanted_velocity * 0.05), 1.0, 5.0);
    set_distances(approach, slow_down, margin, fade);
}

// The lowest limit of the consist comes before the vehicle's own; -1 is returned when neither is
// known.
double TAutoDriver::consist_speed_limit() const
{
    if (lowest_vmax >= 0.0) {
        return lowest_vmax;
    }
    return Mover != nullptr && Mover->Vmax > 0.0 ? Mover->Vmax : -1.0;
}

void TAutoDriver::ChooseSpeed(double range)
{
    if (Mover == nullptr) {
        return;
    }
    SetReactionParameters();
    int const order = CurrentOrder();
    // Both wanted values start afresh on each call, so a limit that no longer applies does not
    // linger from the step before.
    wanted_velocity = consist_speed_limit();
    wanted_acceleration = accel_bound;
    if ((order & driver_order::obey_train) != 0 && timetable.timetable_speed > 0.0) {
        wanted_velocity = min_limit(wanted_velocity, timetable.timetable_speed);
    }
    next_velocity = -1.0;
    if ((order & (driver_order::obey_train | driver_order::bank)) == 0) {
        // Restarts the stop wait on each step outside obey_train and bank, so a wait from an
        // earlier order cannot run out here.
        stop_wait_clock = -stop_wait;
        if (shunt_velocity != 0.0) {
            stop_reason = 0;
            arm_departure_horn(shunt_velocity);
        }
        signal_velocity = next_velocity = shunt_velocity;
        wanted_velocity = min_limit(wanted_velocity, shunt_velocity);
    }
    if ((order & driver_order::disconnect) != 0) {
        disconnect_speeds();
    }
    target_velocities = {wanted_velocity, -1.0, -1.0};
    next_velocity_distance = range;
    // Without a route scan nothing is known of the way ahead, so the train is held. An
    // acceleration of -0.05 is low enough for ChooseTractionAction to treat it as braking.
    if ((Flags & driver_flag::route_scan) == 0) {
        wanted_velocity = 0.0;
        next_velocity = 0.0;
        wanted_acceleration = std::min(wanted_acceleration, -0.05);
        return;
    }
    walk_speed_table(range);
    CheckStopWait();
    // The order is read again because the commands given during the table walk may have changed it
    // since the start of this method.
    if ((CurrentOrder() & driver_order::release_engine) != 0) {
        SetVelocity(0.0, 0.0, 1);
    } else if ((CurrentOrder() & driver_order::change_direction) != 0) {
        SetVelocity(0.0, 0.0, 5);
    }
    // The obstacle step comes before the next-velocity step, which brakes for the target it sets.
    // LimitAcceleration needs the final wanted velocity, and the brake test comes after it so that
    // its demands are not overwritten by the limits.
    AdjustForObstacle();
    LimitVelocity();
    AdjustForNextVelocity(range);
    LimitAcceleration();
    StepRunningBrakeTest();
    smooth_acceleration();
    check_route_end();
}

// While a count is pending, the train moves at 2 if a buffer move is on and the direction is
// already right; otherwise it stops with reason 6. Once the count is negative, a buffer move still
// in progress is stopped.
void TAutoDriver::disconnect_speeds()
{
    if (uncouple_count >= 0) {
        if ((Flags & driver_flag::buffer_move) != 0 && wanted_direction == TravelDirection) {
            stop_wait_clock = -stop_wait;
            stop_reason = 0;
            arm_departure_horn(2.0);
            signal_velocity = 2.0;
        } else {
            signal_velocity = 0.0;
            stop_reason = 6;
        }
        next_velocity = 0.0;
    } else if ((Flags & driver_flag::buffer_move) != 0) {
        signal_velocity = 0.0;
        stop_reason = 6;
        next_velocity = 0.0;
    }
}

void TAutoDriver::walk_speed_table(double range)
{
    // The scan works on local values and the members are written at the end, so the repeated scan
    // for a new station can start from the same inputs.
    double velocity = wanted_velocity;
    double distance = next_velocity_distance;
    double next = next_velocity;
    double acceleration = wanted_acceleration;
    // The preparation switches the scan on after this step's upkeep: never walk a table that was
    // not traced the way the train goes, or the train sets off blind.
    if (traced_direction != TravelDirection) {
        TableCheck(range);
    }
    std::string const station = next_station_name;
    int code = TableScan(velocity, distance, next, acceleration);
    if (code != 1 && next_station_name != station) {
        // The walk matched the timetable to a stop point it then skipped as another station's:
        // weigh that point as the next station's now, before the train moves on it.
        velocity = wanted_velocity;
        distance = next_velocity_distance;
        next = next_velocity;
        acceleration = wanted_acceleration;
        code = TableScan(velocity, distance, next, acceleration);
    }
    // Code 1 asks for the table to be traced again; the second scan then decides.
    if (code == 1) {
        TableCheck(range);
        code = TableScan(velocity, distance, next, acceleration);
        if (next != 0.0 && (Flags & driver_flag::timetable_start_moving) != 0) {
            signal_velocity = -1.0;
        }
    }
    wanted_velocity = velocity;
    next_velocity_distance = distance;
    next_velocity = next;
    wanted_acceleration = acceleration;
    // Order 0 passes this test too, as it has no bit outside the mask.
    bool const driving = (CurrentOrder() & ~driving_orders) == 0;
    // The absolute value lets -1, no limit, through along with real speeds, and holds back 0 and
    // anything below 1.
    if (code == 2 && driving && std::abs(signal_velocity) >= 1.0) {
        HandleCommand("SetVelocity", signal_velocity, next_velocity, nullptr, 8);
    } else if (code == 5) {
        if (!driving && coupling_flags_wanted != 0) {
            SetVelocity(signal_velocity, next_velocity, 0);
        } else if (driving) {
            HandleCommand("ShuntVelocity", signal_velocity, next_velocity, nullptr, 8);
        }
    }
}

void TAutoDriver::smooth_acceleration()
{
    double a = wanted_acceleration;
    // Traction is eased in while braking is passed on at once: from rest, a steady demand of 0.5
    // gives 0.1 and then 0.18. A braking demand leaves the stored value untouched.
    if (a > -0.05) {
        a = 0.2 * a + 0.8 * smoothed_acceleration;
        smoothed_acceleration = a;
    }
    // Applied after the filter, which could otherwise leave a small positive value while the train
    // is meant to stand.
    if (wanted_velocity == 0.0) {
        a = std::min(a, -0.05);
    }
    double const bound = is_road(Mover) ? 2.0 : 0.9;
    wanted_acceleration = std::clamp(std::min(a, accel_bound), -bound, bound);
}

void TAutoDriver::check_route_end()
{
    int const order = CurrentOrder();
    if (next_velocity != 0.0 || (Flags & driver_flag::coupling) != 0) {
        return;
    }
    if (order != driver_order::wait_for_orders && (order & ~0x68) != 0) {
        return;
    }
    // Something to couple to stands before the end of the route, so the train goes on to it
    // instead of turning back.
    if ((order & driver_order::connect) != 0 && std::min(next_velocity_distance, 2000.0) > obstacle_distance) {
        return;
    }
    int const result = CheckRouteEnd(1000.0);
    if (result == 0) {
        return;
    }
    // The bit is added to the current entry rather than replacing it, so the order carries on
    // after the turn, when JumpToNextOrder strips the bit.
    orders[static_cast<std::size_t>(order_index)] |= driver_order::change_direction;
    wanted_direction = -TravelDirection;
    if (result == 12) {
        Flags |= driver_flag::stop_here;
    }
}

// Applies while the signal velocity is 0. When the wait has run out, a rail vehicle sets off at 20
// with the horn unless stop_here restarts the wait; a standing train also moves off when the next
// velocity has become positive.
void TAutoDriver::CheckStopWait()
{
    if ((CurrentOrder() & 0x1e8) == 0 || signal_velocity != 0.0 || Mover == nullptr) {
        return;
    }
    bool const driving = (CurrentOrder() & ~driving_orders) == 0;
    if (stop_wait_clock > 0.0 && Mover->DepartureSignalOn) {
        if (driving && (Flags & driver_flag::stop_here) != 0) {
            stop_wait_clock = -stop_wait;
        } else if (is_rail(Mover)) {
            SetHint(50);
            SetHint(TravelDirection >= 0 ? 54 : 55);
            SetVelocity(20.0, 20.0, 0);
            horn_countdown = 1.5;
        } else if (stop_reason == 7 && obstacle_distance > brake_start_offset) {
            SetVelocity(-1.0, -1.0, 0);
        }
    } else if (next_velocity > 0.0 && speed_kmh(Mover) < 1.0 &&
               (coupling_flags_wanted != 0 || (Flags & driver_flag::stop_here) == 0)) {
        SetVelocity(next_velocity, next_velocity, 2);
    }
}

void TAutoDriver::AdjustForObstacle()
{
    if (wanted_velocity < 0.0) {
        wanted_velocity = consist_speed_limit();
    }
    if (obstacle_vehicle == nullptr || obstacle_distance >= 5000.f || Mover == nullptr) {
        return;
    }
    double const b = TrackVelocity();
    double const d = obstacle_vehicle->Physics != nullptr ? std::abs(obstacle_vehicle->Physics->SpeedKmh) : 0.0;
    // A vehicle ahead that is at least 5 km/h faster is drawing away and is ignored: at 60, one
    // doing 65 sets no limit.
    if (d >= b + 5.0) {
        return;
    }
    double const distance = obstacle_distance;
    bool const road = is_road(Mover);
    int const order = CurrentOrder();
    next_velocity_distance = std::min(next_velocity_distance, distance);
    // Caps the speed well before braking is due: a rail vehicle 200 m behind a standing one is
    // held to 20, and behind one doing 35 it is held to 35.
    if (distance < (road ? 100.0 : 250.0)) {
        wanted_velocity = min_limit(wanted_velocity, std::max(road ? 40.0 : 20.0, d));
        if (wanted_velocity + overspeed_margin < b) {
            accel_bound = std::min(accel_bound, road ? -0.65 : -0.3);
        }
    }
    // With a slow-down distance of 30 and a braking distance of 200, this starts at less than 260
    // from the obstacle.
    if (distance - slow_down_distance - 1.15 * braking_distance < 0.0) {
        if (d < 10.0) {
            // Behind a standing vehicle this gives 20 beyond 100 m and 4 from there on.
            wanted_velocity = std::floor(
                min_limit(wanted_velocity, distance > 100.0 ? d + 20.0 : std::min(d + 4.0, 8.0)));
            if ((order & (driver_order::connect | driver_order::loose_shunt)) != 0) {
                // Coupling needs contact, so the target stays above 0: against a standing vehicle
                // the next velocity is 2 instead of a stop.
                accel_bound = std::min(accel_bound, 0.35);
                next_velocity = std::floor(std::min(d + 2.0, 8.0));
            } else {
                if (distance < min_approach) {
                    wanted_velocity = 0.0;
                }
                // The stop is aimed at the minimum approach distance by the next-velocity step; taking the
                // start distance off as well would halt a train tens of metres short, where the stop-wait
                // rule already counts the way as clear.
                next_velocity = 0.0;
            }
        } else if (distance < (road ? b / 2.0 + slow_down_distance : 2.0 * b + 2.0 * slow_down_distance)) {
            accel_bound = std::min(accel_bound, -0.9);
            // Aims 5 below the speed of the vehicle ahead, so the gap opens again: behind one
            // doing 40 the target is 35.
            next_velocity = min_limit(wanted_velocity, std::round(d) - 5.0);
            if (distance < (road ? slow_down_distance : 2.0 * slow_down_distance)) {
                wanted_velocity = next_velocity;
            }
        }
        reaction_time = speed_kmh(Mover) > 0.05 ? 0.1 : 2.0;
    } else if ((order & driver_order::connect) != 0) {
        wanted_velocity = min_limit(wanted_velocity, distance > 100.0 ? 20.0 : 4.0);
    }
}

void TAutoDriver::LimitVelocity()
{
    double const own_limit = Mover != nullptr ? Mover->Vmax : -1.0;
    // Negative entries mean no limit and are skipped.
    for (double const limit : {signal_velocity, own_limit, static_cast<double>(direction_change_velocity)}) {
        if (limit >= 0.0) {
            wanted_velocity = min_limit(wanted_velocity, limit);
        }
    }
    // A negative orders_wait_time holds the train. An exchange with 12 left is stored as -12, and
    // the test below then forces the wanted velocity to 0.
    if (orders_wait_time <= 0.0) {
        exchange_time_left = ConsistExchangeTime();
        OpenDoorsAtStop();
        if (exchange_time_left > 0.0 || speed_kmh(Mover) > 2.0) {
            orders_wait_time = -exchange_time_left;
        }
    }
    if (orders_wait_time < 0.0) {
        wanted_velocity = 0.0;
        SetHint(92);
        return;
    }
    bool const driving = (CurrentOrder() & ~driving_orders) == 0 && CurrentOrder() != 0;
    if ((driving && (Flags & driver_flag::stop_here) != 0 && speed_kmh(Mover) < 0.01 && signal_velocity == 0.0) ||
        CurrentOrder() == driver_order::wait_for_orders) {
        wanted_velocity = 0.0;
    }
}

// The slowest vehicle decides how long the train stands. Vehicles that still exchange but have no
// doors for it are noted in exchange_without_doors, which is worked out afresh on each call.
double TAutoDriver::ConsistExchangeTime()
{
    double longest = 0.0;
    exchange_without_doors = false;
    for (auto *vehicle : consist_from_end(FirstVehicle != nullptr ? FirstVehicle : Vehicle)) {
        double const left = vehicle->LoadExchangeTime();
        longest = std::max(longest, left);
        if (left > 0.0 && vehicle->ExchangeDoorCount() <= 0.f) {
            exchange_without_doors = true;
        }
    }
    return longest;
}

void TAutoDriver::OpenDoorsAtStop()
{
    int const orientation = Vehicle != nullptr ? 2 * Vehicle->Direction - 1 : 1;
    if (orientation != stop_orientation) {
        // the sides are the train's: a consist turned round opens the other ones
        door_side_code = (door_side_code & ~3) | ((door_side_code & 1) << 1) | ((door_side_code & 2) >> 1);
        // Remembered so that the sides are swapped once per turn: code 1 becomes 2, 3 stays 3, and
        // the higher bits are kept.
        stop_orientation = orientation;
    }
    bool const standing_at_stop = at_stop_point && speed_kmh(Mover) <= 1.0 && timetable.IsStop();
    if (!standing_at_stop || (door_side_code & 3) == 0 || (Flags & driver_flag::departure_pending) != 0) {
        return;
    }
    // Makes later steps return above, so the doors are not opened again until the flag is cleared.
    Flags |= driver_flag::departure_pending;
    RemoveHint(hint_doors_left_open);
    RemoveHint(hint_doors_right_open);
    for (int const side : {1, 2}) {
        if ((door_side_code & side) != 0) {
            OperateDoors(true, side);
        }
    }
}

void TAutoDriver::AdjustForNextVelocity(double range)
{
    double acc = wanted_velocity == 0.0 ? -0.01 : accel_bound;
    double const b = TrackVelocity();
    double const distance = next_velocity_distance;
    bool const road = is_road(Mover);
    int const order = CurrentOrder();
    // A next limit above the present speed needs no braking and is left for a later step.
    if (next_velocity >= 0.0 && distance <= range && next_velocity <= b) {
        double const next = next_velocity;
        if (b > 0.05 && distance <= min_approach) {
            if (next == 0.0) {
                wanted_velocity = 0.0;
            } else if (next + overspeed_margin >= b) {
                // A slight overspeed at the limit ends acceleration but does not call for the
                // brake.
                acc = std::min(acc, 0.0);
            }
            reaction_time = 0.1;
        } else if (distance < slow_down_distance && next == 0.0) {
            if (road) {
                wanted_velocity = min_limit(wanted_velocity, 5.0);
            } else if ((order & (driver_order::connect | driver_order::loose_shunt)) != 0 && obstacle_distance < 50.f) {
                wanted_velocity = std::max(5.0, wanted_velocity);
            } else {
                // within half the minimum approach the plain term would turn the braking positive
                double const room = std::max(distance + 0.1 - min_approach / 2.0, 0.1);
                // The factor 25.92 is 2 times 3.6 squared and turns km/h and metres into m/s². At
                // 36 km/h with a room of 50 m this is -1296 / 1296, or -1.0; the lower of that and
                // BrakeDeceleration is used.
                acc = std::min(BrakeDeceleration, (next * next - b * b) / (room * 25.92));
            }
        } else {
            acc = accel_bound;
            double const o = std::min(wanted_velocity, distance > 10.0 ? 10.0 : 5.0);
            if (o < b) {
                double const f = BrakingDistanceFactor(static_cast<float>(next));
                double const u = f * braking_distance;
                double const w = road ? u : std::max(u, (order & driver_order::connect) != 0 ? 25.0 : 100.0);
                // Decides whether braking has to start yet. For a stop with factor 1, a braking
                // distance of 300 and a slow-down distance of 30, a rail vehicle starts at 630.
                if (std::max(w, slow_down_distance) + u >= distance - slow_down_distance) {
                    double const room = std::max(std::max(distance - f * next, distance), 0.1);
                    acc = std::min(acc, (next * next - b * b) / (room * 25.92 + 0.1));
                }
            }
        }
    }
    acc = std::min(accel_bound, acc);
    if (b <= 0.05 && next_velocity > 0.0) {
        acc = accel_bound;
    }
    // A train that has stopped this near to its target stays there instead of creeping closer.
    bool const standing_close =
        b <= 0.05 && next_velocity == 0.0 && distance <= (road ? min_approach : slow_down_distance);
    if (standing_close || accel_bound <= 0.0) {
        wanted_velocity = 0.0;
    }
    wanted_acceleration = acc;
}

// Scales the braking distance for the target speed and the weather; a friction of 0.5 doubles the
// result, and a friction of 0 counts as 1.
float TAutoDriver::BrakingDistanceFactor(float velocity) const
{
    float const friction = global_settings().weather_friction;
    double const base = friction > 0.f ? 1.0 / friction : 1.0;
    if (velocity > 65.f) {
        return static_cast<float>(base);
    }
    if (velocity >= 5.f) {
        // Falls evenly from 3 at a target of 5 to 1 at 65, so a target of 35 gives 2.
        return static_cast<float>(base * (3.0 - 2.0 * (velocity - 5.0) / 60.0));
    }
    double const actual = speed_kmh(Mover);
    if (PowerMover != nullptr && PowerMover->Type == 512 && velocity == 0.f && actual < 40.0) {
        // The factor grows as the train slows: four vehicles give c = 3, so it is 1 at 40, 2 at 20
        // and 3 at standstill.
        double const c = std::clamp(vehicle_count * 0.5 + 1.0, 2.0, 4.0);
        return static_cast<float>(base * (c * (1.0 - actual / 40.0) + actual / 40.0));
    }
    double const pressure = Mover != nullptr ? Mover->BrakeCylinderPressure : 0.0;
    if (pressure > 0.2 && (freight_train || grade_deceleration > 0.025)) {
        double const e = std::clamp((pressure - 0.2) / 0.2, 0.0, 1.0);
        // Equals 1 + e, so a cylinder pressure of 0.3 gives 1.5 and anything from 0.4 upwards
        // gives 2.
        return static_cast<float>(base * (2.0 * e + 1.0 - e));
    }
    return static_cast<float>(base);
}

void TAutoDriver::LimitAcceleration()
{
    if (Mover == nullptr) {
        return;
    }
    double const a = wanted_velocity;
    double const b = TrackVelocity();
    double acc = wanted_acceleration;
    if (is_road(Mover)) {
        if (a == 0.0) {
            acc = std::min(acc, -0.9);
        } else if (a + overspeed_margin < b) {
            acc = std::min(acc, -0.5 * brake_threshold);
        }
        wanted_acceleration = acc;
        return;
    }
    if (a < b) {
        if (a == 0.0) {
            acc = std::min(acc, -0.85);
        } else if (a + overspeed_margin < b) {
            acc = std::min(acc, BrakeDeceleration - 0.05);
        } else {
            double const slow = std::max(slow_down_distance, 10.0);
            // A small overspeed is worked off gently over the slow-down distance: from 52 to 50
            // over 30 m asks for about -0.26.
            acc = std::min(acc, (a * a - b * b) / (25.92 * slow));
        }
    }
    if (grade_deceleration > 0.025) {
        acc = limit_on_grade(acc, a, b);
    }
    double const limit = coupler_limit(b);
    // The floor of 0.1 keeps a low coupler limit from stopping the train from moving off at all.
    acc = std::min(acc, std::min(accel_bound, std::max(0.1, limit)));
    if (a > b) {
        double e = 0.8 * brake_threshold;
        if (brakes_released && next_velocity <= b - 40.0) {
            e = -BrakeDeceleration;
        }
        double const factor = 1.2 * BrakingDistanceFactor(static_cast<float>(next_velocity));
        // Below the wanted velocity, a braking demand too weak to be worth a brake step is
        // softened to -0.05, so the driver does not brake early for a distant limit.
        if (factor > 0.0 && BrakeEffortFactor() * -acc < e / factor) {
            acc = std::max(acc, -0.05);
        }
    }
    wanted_acceleration = acc;
}

double TAutoDriver::limit_on_grade(double acc, double a, double b) const
{
    double const available = brake_threshold;
    // A forecast of the speed if the present acceleration goes on: at 50 km/h with a threshold of
    // 0.2 and an acceleration of 0.1 it is 52.4. Traction is still allowed when the wanted
    // velocity is at least that.
    double const f = (1.0 - available) * 30.0 * consist_acceleration + b;
    if (a >= f) {
        // Blends from accel_bound down to -0.05 as the reserve shrinks inside the fade band. With
        // a band of 4 and a reserve of 2, a bound of 0.5 gives 0.225.
        double const h = fade_band > 0.0 ? std::min(fade_band, a - f) / fade_band : 1.0;
        acc = std::min(acc, h * accel_bound - (1.0 - h) * 0.05);
    } else {
        double limit = BrakeDeceleration - 0.05;
        if (freight_train && available > 0.2) {
            limit -= std::min(0.15, available - 0.2);
        }
        acc = std::min(acc, limit);
    }
    if (a == 0.0) {
        acc = std::min(acc, -0.85);
    }
    if (speed_kmh(Mover) > 0.05) {
        // Below the wanted velocity b - a is negative and raises the result; the caller then caps
        // it with accel_bound.
        acc -= grade_deceleration + 0.15 * std::min(5.0, b - a);
    }
    return acc;
}

// Allows half the coupler's FmaxC per unit of consist mass. If some vehicles are unpowered, this
// is scaled with speed: a fifth up to 8 km/h, half at 20 and all of it from 40.
double TAutoDriver::coupler_limit(double b) const
{
    if (FirstVehicle == nullptr || FirstVehicle->Physics == nullptr || consist_mass <= 0.0) {
        return accel_bound;
    }
    auto const &coupler = FirstVehicle->Physics->Couplers[static_cast<std::size_t>(FirstVehicle->Direction > 0 ? 1 : 0)];
    double limit = 0.5 * coupler.FmaxC / consist_mass;
    if (powered_count < vehicle_count) {
        limit *= std::clamp(0.025 * b, 0.2, 1.0);
    }
    return limit;
}

void TAutoDriver::StepRunningBrakeTest()
{
    // State 5 means the test is done. The current order must be exactly obey_train, so under any
    // other order the state stays where it was.
    if (brake_test_state >= 5 || !is_rail(Mover) || CurrentOrder() != driver_order::obey_train || !AIControlled) {
        return;
    }
    double const v = TrackVelocity();
    double const t = run_time;
    switch (brake_test_state) {
    case 0:
        // Starts close to line speed: above 58 for a timetable speed of 80, or above 38 for one of
        // 40.
        if (Primary() && wanted_velocity > v && grade_deceleration >= 0.0 && wanted_acceleration >= 0.05 &&
            timetable.timetable_speed >= 10.0 && v > std::min(60.0, timetable.timetable_speed) - 2.0) {
            brake_test_start = t;
            brake_test_velocity = v;
            brake_test_state = 1;
        }
        break;
    case 1:
    case 2:
        // Just under the -0.05 at which smooth_acceleration starts to filter, so the demand
        // reaches the controls unchanged.
        wanted_acceleration = -0.06;
        wanted_velocity = brake_test_velocity;
        if (brake_test_state == 1 && t - brake_test_start > 1.0) {
            brake_test_mark = 1;
            Mover->SetEpBrakeControl(false);
            brake_test_state = 2;
        } else if (brake_test_state == 2 && t - brake_test_start > 2.0) {
            // The braking phase lasts until the train is 8 km/h slower than at this moment.
            brake_test_target = v - 8.0;
            brake_test_start = t;
            brake_test_velocity = v;
            brake_test_state = 3;
        }
        break;
    case 3:
        wanted_acceleration =
            std::min(1.21 * BrakeDeceleration, std::max(1.01 * BrakeDeceleration, -consist_acceleration));
        wanted_velocity = brake_test_velocity;
        if (v <= brake_test_target) {
            brake_test_braking_time = t - brake_test_start;
            brake_test_end_acceleration = consist_acceleration;
            brake_test_release_start = t;
            brake_test_state = 4;
        }
        break;
    default:
        if (brakes_released) {
            // The ep brake was switched off for the test and comes back for control kind 2 once
            // the brakes have released.
            if (brake_control_kind == 2) {
                Mover->SetEpBrakeControl(true);
            }
            brake_test_release_time = t - brake_test_release_start;
            brake_test_final_velocity = v;
            brake_test_mark = 0;
            brake_test_state = 5;
        }
        break;
    }
}

void TAutoDriver::StepControls()
{
    if (Mover == nullptr || PowerMover == nullptr) {
        return;
    }
    if (slip_events > 8) {
        SetReactionParameters();
    }
    if (action_clock >= 0.0) {
        if (PowerMover->MotorOverloadTripped) {
            SetHint(49);
            SetHint(23);
            ++slip_events;
        }
        if (!PowerMover->GroundRelayClosed) {
            SetHint(49);
            SetHint(22);
            ++slip_events;
        }
    }
    if (Mover->SafetySystem.HasRadioStop() && speed_kmh(Mover) > 0.05) {
        SetHint(49);
        return;
    }
    // While the wheels slip, no further traction or brake step is chosen.
    if (PowerMover->WheelSlip) {
        return;
    }
    if (brake_wanted == -2.0) {
        SetHint(52);
    }
    if (releaser_valve(*Mover) && brake_control_kind == 1) {
        StepBrakeReleaser(wanted_acceleration);
        // without air the handle cannot hold a brake step: release to recharge
        if (Mover->CompressorTankPressure < 5.0) {
            SetHint(52);
        }
    }
    ChooseTractionAction();
    ChooseBrakeAction();
}

void TAutoDriver::StepBrakeReleaser(double a)
{
    if ((speed_kmh(Mover) < 1.0 && action_clock < 0.0) || PowerMover->Type == 1 || PowerMover->Type == 512) {
        return;
    }
    auto &mover = *Mover;
    bool release = false;
    bool follow = true;
    // The releaser is wanted when no braking is asked for and the pipe is still below 3.0, or
    // during a buffer move with pressure left in the cylinder.
    if (a > -0.05 && mover.BrakePipePressure < 3.0) {
        release = true;
        if (mover.HandlePipeUnlockPos != -3.0) {
            SetHint(51);
            follow = brake_wanted == mover.HandlePipeUnlockPos;
        }
    }
    if ((Flags & driver_flag::buffer_move) != 0 && mover.BrakeCylinderPressure > 0.1) {
        release = true;
    }
    bool const working = mover.Brake != nullptr && mover.Brake->ReleaserActive();
    // A pipe above 5.2 ends the release even if it is still wanted.
    if (mover.BrakePipePressure > 5.2 || !release) {
        if (working) {
            SetHint(100);
        }
    } else {
        SetHint(49);
        if (!working && follow) {
            SetHint(99);
        }
    }
}

void TAutoDriver::ChooseTractionAction()
{
    double const a = wanted_acceleration;
    double const b = TrackVelocity();
    double const m = consist_acceleration;
    bool const buffer_move = (Flags & driver_flag::buffer_move) != 0;
    if (a > -0.05 && a > m && !buffer_move) {
        // A wanted velocity of 1 skips the fade band, since 1 less a band of 2 would be negative
        // and the train would not start. Otherwise a wanted 60 with a band of 3 adds traction
        // below 57.
        double const w = wanted_velocity == 1.0 ? wanted_velocity : wanted_velocity - fade_band;
        double const gap = is_road(Mover) ? min_approach : slow_down_distance;
        if (w > b && (next_velocity_distance > gap || next_velocity > b + 1.0) && action_clock >= 0.0 &&
            !passenger_doors_open) {
            if (Mover->SpringBrakeFitted) {
                SetHint(33);
            }
            if (Mover->DepartureSignalOn) {
                SetHint(64);
            }
            SetHint(84);
        }
    }
    if (!buffer_move) {
        if (a <= -0.05) {
            SetHint(49);
        } else if (b > wanted_velocity || (grade_deceleration < -0.01 && a < 0.0) ||
                   (grade_deceleration >= -0.01 && m > a + 10.05) || passenger_doors_open) {
            SetHint(83);
        }
    }
    if (PowerMover != nullptr && PowerMover->EngineType == engine_type::electric_series_motor) {
        double const d = heavy_train ? 0.35 : 0.4;
        double const lower = PowerMover->OverloadRelayHighSelected() ? PowerMover->IminHi : PowerMover->IminLo;
        double const upper = PowerMover->OverloadRelayHighSelected() ? PowerMover->ImaxHi : PowerMover->ImaxLo;
        // The limit lies between the relay's two values: with 300 and 500 and d = 0.4, hint 37 is
        // set up to a current of 380.
        if (upper > 0.0 && std::abs(PowerMover->MotorCurrent) <= (1.0 - d) * lower + d * upper) {
            SetHint(37);
        }
    }
    if (PowerMover != nullptr &&
        (PowerMover->EngineType == engine_type::electric_series_motor ||
         PowerMover->EngineType == engine_type::diesel_electric) &&
        !brakes_released && PowerMover->MainCtrlPowerPosition() > 1) {
        SetHint(49);
    }
    ShiftGears();
}

void TAutoDriver::ChooseBrakeAction()
{
    if ((Flags & driver_flag::buffer_move) != 0 || Mover == nullptr) {
        return;
    }
    double const a = wanted_acceleration;
    double const b = TrackVelocity();
    double const g = grade_deceleration;
    double const r = brake_delay;
    double const v = brake_threshold;
    double const m = consist_acceleration;
    int const order = CurrentOrder();
    bool const disconnect = (order & driver_order::disconnect) != 0;
    if (a > 0.0 && !disconnect) {
        SetHint(87);
    }
    if (PowerMover == nullptr || PowerMover->Type != 1 || brake_test_mark) {
        // The brake delay r leaves a dead band around the demand. On level track with a = -0.5 and
        // r = 0.2, hint 86 needs an actual acceleration above -0.3 and hint 85 one below about
        // -0.65; between them the brake is left alone. The brake clock spaces the steps unless the
        // demand is strong or no brake is set.
        if (((a < g - 0.1 && m > a + r) || (g < -0.05 && b < -0.1)) &&
            (brake_clock < 0.0 || a < g - 0.5 || brake_wanted <= 0.0)) {
            SetHint(86, 2.0f);
        }
        if (a < g - 0.05 && a - 0.51 * r - m > 0.05 && !disconnect && wanted_velocity > 0.0) {
            SetHint(85, 0.5f);
        }
        if (is_road(Mover) && wanted_velocity == 0.0 && b > 0.0 && min_approach >= next_velocity_distance &&
            Mover->BrakeCylinderPressure < 0.01) {
            SetHint(86);
        }
    } else {
        double c = BrakeDeceleration;
        if (g >= 0.025) {
            c = std::max(c, -0.2);
        }
        double const f = (std::min(12.0 * r + v, -deceleration_limit) > 1.1 * a && g < 0.025) ? 0.05 : 0.0;
        if (c > a && (m > a + f || brake_wanted < 0.0)) {
            SetHint(86);
        } else if (!disconnect) {
            if (m >= a - 0.05) {
                SetHint(88);
            } else if (brake_wanted >= 0.0 && wanted_velocity > 0.0) {
                SetHint(85);
            }
        }
    }
    // Applies to a standing train that is not meant to move; on nearly level track, and outside
    // the orders in the mask, it is then held.
    if (speed_kmh(Mover) < 0.05 && (wanted_velocity == 0.0 || a <= -0.05)) {
        if ((order & 0x1c) == 0 && std::abs(g) < 0.01) {
            HoldStandingTrain();
        }
        if ((order & driver_order::change_direction) != 0) {
            SetHint(90);
        }
    }
}

// Repeats single steps until DecreaseTraction reports no further change; the bound of 64 ends the
// loop if it keeps returning true.
void TAutoDriver::DecreaseTractionFully(bool to_zero)
{
    for (int step = 0; step < 64 && DecreaseTraction(to_zero); ++step) {
    }
}
