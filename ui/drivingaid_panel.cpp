// The driving-aid panel's lines: throttle and direction, brakes and pressures, the alerter and cab-signal markers and the stop state.
#include "ui/drivingaid_panel.h"

#include <cmath>
#include <limits>

#include "cab/driver_cab.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

// Compared with the grade's size, so climbs and descents use the same threshold.
constexpr double grade_shown_from = 0.25;      // %
constexpr double coming_limit_reach = 10000.0; // m
constexpr double obstacle_shown_within = 75.0; // m

// -1 is no limit: the larger of any two.
int smaller_limit(int a, int b) {
    // Treating -1 as the largest int lets min choose the real limit: -1 and 60 give 60. Two -1
    // values would give that largest int, which is why the callers test for equal values first.
    int const no_limit = std::numeric_limits<int>::max();
    return std::min(a == -1 ? no_limit : a, b == -1 ? no_limit : b);
}

// Active speed control replaces the direction letter, whatever the reverser's position.
char direction_letter(TVehiclePhysics const &occupied) {
    if (occupied.SpeedCtrlActive) {
        return 'T';
    }
    if (occupied.ReverserPos > 0) {
        return 'D';
    }
    return occupied.ReverserPos == 0 ? 'N' : 'R';
}

} // namespace

// A closed panel does no work and keeps its old lines. An open one clears them first, so it goes
// blank when the player has no cab, or the vehicle has no driver or physics.
void drivingaid_panel::update() {
    if (!is_open) {
        return;
    }
    text_lines.clear();
    auto const *cab = simulation::player_cab;
    auto const *vehicle = cab != nullptr ? cab->Vehicle() : nullptr;
    if (vehicle == nullptr || vehicle->Driver == nullptr || vehicle->Physics == nullptr) {
        return;
    }
    auto const &driver = *vehicle->Driver;
    auto const &occupied = *vehicle->Physics;
    // Throttle positions come from the driver's powered vehicle, or from the occupied one if there
    // is none. Speed limits and stop states come from the controlling driver, or from the
    // vehicle's own.
    sources const in{*cab, *vehicle, occupied, driver.PowerMover != nullptr ? *driver.PowerMover : occupied,
                     vehicle->ControllingDriver != nullptr ? *vehicle->ControllingDriver : driver};
    auto const colour = global_settings().uitextcolor;
    text_lines.push_back({throttle_line(in), colour});
    text_lines.push_back({brakes_line(in), colour});
    text_lines.push_back({markers_line(in), colour});
}

std::string drivingaid_panel::throttle_line(sources const &in) {
    int first = in.controlling.MainCtrlPos;
    int second = in.controlling.ScndCtrlPos;
    // With this control type the first figure is the demand in percent: 0.5 gives 50. Negative
    // demand, which brakes_line shows as braking, reads 0 here. The second figure becomes the main
    // controller position.
    if (in.occupied.EIMCtrlType > 0) {
        first = saturated_int(in.occupied.EimDemand * 100.4);
        if (first < 1) {
            first = 0;
        }
        second = in.controlling.MainCtrlPos;
    }
    std::string const speed = expand ? speed_text(in) : std::string();
    return format("Throttle: %3d+%d %c%s", first, second, direction_letter(in.occupied), speed.c_str());
}

std::string drivingaid_panel::brakes_line(sources const &in) {
    // With an integrated brake, negative demand is the braking effort: -0.35 shows as 35.0, and
    // positive demand as 0. Otherwise the train brake handle's position is shown.
    double const train_brake =
        in.occupied.IntegratedBrake ? std::max(-in.occupied.EimDemand * 100.0, 0.0) : in.occupied.BrakeHandlePosReal;
    std::string pressure;
    if (expand) {
        // Pressures are multiplied by 100 to give kPa, so 5.0 prints as 500.00.
        pressure = format(" Pressure: %.2f kPa (train pipe: %.2f kPa)", in.occupied.BrakeCylinderPressure * 100.0,
                          in.occupied.BrakePipePressure * 100.0);
    }
    return format("Brakes: %5.1f+%-2.0f%c%s", train_brake, in.occupied.IndependentBrakePos * 10.0,
                  in.occupied.WheelSlip ? '!' : ' ', pressure.c_str());
}

std::string drivingaid_panel::markers_line(sources const &in) {
    auto &translations = global_translation_table();
    auto const &safety = in.occupied.SafetySystem;
    // The text blinks, as it needs a positive blink phase besides the timeout. The blank has the
    // width of the untranslated marker, so what follows does not jump.
    char const *alerter = safety.AlerterTimedOut() && in.cab.alerter_blink_phase > 0.0
                              ? translations.lookup_cstr("!ALERTER! ")
                              : "          ";
    char const *cab_signal = safety.WarningLampLit() ? translations.lookup_cstr("!SHP!") : "     ";
    std::string const stop = expand ? stop_text(in.reference) : std::string();
    return std::string(alerter) + cab_signal + "  " + stop;
}

std::string drivingaid_panel::speed_text(sources const &in) {
    int const limit = saturated_int(in.reference.VelDesired());
    std::string const coming = new_limit_text(in.reference, limit);
    std::string const grade = grade_text(in.vehicle);
    // The speed is shown without a sign and rounded down, so 59.9 reads 59.
    return format(" Speed: %d km/h (limit %d km/h%s)%s", saturated_int(std::floor(std::abs(in.occupied.SpeedKmh))),
                  limit, coming.c_str(), grade.c_str());
}

// Starts from the current limit, looks for a change at the last limit's end or at the next speed
// point, and returns nothing if the result equals the current limit.
std::string drivingaid_panel::new_limit_text(TAutoDriver const &driver, int limit) {
    if (limit == 0) {
        return {};
    }
    int speed = limit;
    // The huge start distance means no change found; it exceeds the reach tested below and so
    // yields no text.
    double distance = std::numeric_limits<double>::max();
    int order_speed = saturated_int(driver.shunt_velocity);
    // Train and banking orders use the train's speed, where a value not above zero means no limit
    // (-1); other orders use the shunting speed.
    if ((driver.CurrentOrder() & (driver_order::obey_train | driver_order::bank)) != 0) {
        order_speed = driver.TrainSpeed() > 0.0 ? saturated_int(driver.TrainSpeed()) : -1;
    }
    double const last_limit_distance = driver.LastLimitDistance();
    if (last_limit_distance > 0.0) {
        int const last = saturated_int(driver.VelLimitLast());
        speed = order_speed == last ? order_speed : smaller_limit(order_speed, last);
        distance = last_limit_distance;
    }
    int const next_speed = saturated_int(driver.VelNext());
    int const next = order_speed == next_speed ? order_speed : smaller_limit(order_speed, next_speed);
    double const next_distance = driver.ActualProximityDist();
    if (next < speed) {
        // A lower speed ahead counts if it is below the current limit or lies beyond the last
        // limit's end. With limit 100, no earlier change and 60 at 1500 m, the text is "new limit:
        // 60 km/h in 1.5 km".
        if (limit > next || next_distance > distance) {
            speed = next;
            distance = next_distance;
        }
    } else if (last_limit_distance < 0.0) {
        // With no last limit pending, a higher speed ahead is announced too, such as 80 after the
        // present 40.
        speed = next;
        distance = next_distance;
    }
    // a change at the obstacle's distance is the vehicle ahead, not a limit
    if (distance >= coming_limit_reach || next_distance == std::abs(static_cast<double>(driver.ObstacleDistance()))) {
        // Setting the speed back to the limit is how a change is dropped: the next test then
        // returns an empty text.
        speed = limit;
    }
    if (speed == limit) {
        return {};
    }
    return format(", new limit: %d km/h in %.1f km", speed, distance * 0.001);
}

std::string drivingaid_panel::grade_text(TDynamicObject const &vehicle) {
    // The front axis's vertical part times 100, with the sign reversed unless Direction is 1:
    // 0.006 gives 0.6 or -0.6.
    double const grade = vehicle.AxisFront.y * 100.0 * (vehicle.Direction == 1 ? 1.0 : -1.0);
    // Written as a negated comparison so that a NaN grade also returns no text.
    if (!(std::abs(grade) >= grade_shown_from)) {
        return {};
    }
    return format(" Grade: %.1f%%", grade);
}

// Loading takes precedence over an obstacle, so only one message appears at a time.
std::string drivingaid_panel::stop_text(TAutoDriver const &driver) {
    int const loading = saturated_int(static_cast<float>(driver.exchange_time_left));
    if (loading > 0) {
        return format(" Loading/unloading in progress (%d s left)", loading);
    }
    double const obstacle = std::abs(static_cast<double>(driver.ObstacleDistance()));
    // The distance is compared by size, and exactly 75 m still shows the message.
    if (obstacle <= obstacle_shown_within) {
        return format(" Another vehicle ahead (distance: %.1f m)", obstacle);
    }
    return {};
}
