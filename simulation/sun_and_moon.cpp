// The sun's and the moon's positions, directions, irradiance and the moon's phase.
#include "simulation/sun_and_moon.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/settings.h"
#include "simulation/scenario_clock.h"

namespace {

// The position code keeps these constants; the irradiance and direction code uses pi/180.
constexpr double to_radians = 0.0174532925;
constexpr double to_degrees = 57.295779513;
constexpr double exact_radians = 0.017453292519943295;
constexpr float exact_radians_f = 0.017453292f;

double sin_deg(double degrees) { return std::sin(degrees * to_radians); }
double cos_deg(double degrees) { return std::cos(degrees * to_radians); }

// Wraps hours into one day. The truncated quotient keeps the sign of its input, so the remainder
// of a negative value is negative and needs the extra 24: 50 becomes 2, and -1.5 becomes 22.5.
double wrap24(double hours)
{
    double const wrapped = hours - std::trunc(hours / 24.0) * 24.0;
    return wrapped < 0.0 ? wrapped + 24.0 : wrapped;
}

constexpr double moon_eccentricity = 0.0549;
constexpr double moon_semi_major_axis = 60.2666; // Earth radii
constexpr double moon_inclination = 5.1454;
// The eccentric-anomaly refinement stops at this step or after this many passes.
constexpr double anomaly_tolerance = 0.005;
constexpr int anomaly_passes = 50;

// Half of the 29.53-day cycle that compute_phase scales to, so phase_light_factor peaks here and
// falls evenly on both sides.
constexpr float full_moon = 14.765f;

} // namespace

namespace sky_math {

double norm(double degrees)
{
    double const wrapped = degrees - std::trunc(degrees / 360.0) * 360.0;
    return wrapped < 0.0 ? wrapped + 360.0 : wrapped;
}

double refraction(double elevation, double temperature, double pressure)
{
    if (elevation > 85.0) {
        return 0.0;
    }
    double const t = std::tan(elevation * to_radians);
    double arcseconds = 0.0;
    if (elevation >= 5.0) {
        arcseconds = 58.1 / t - 0.07 / (t * t * t) + 0.000086 / std::pow(t, 5);
    } else if (elevation >= -0.575) {
        arcseconds = 1735.0 + elevation * (-518.2 + elevation * (103.4 + elevation * (-12.79 + elevation * 0.711)));
    } else {
        arcseconds = -20.774 / t;
    }
    return arcseconds * pressure * 283.0 / ((temperature + 273.0) * 1013.0) / 3600.0;
}

// Without the clamp, a cosine slightly above 1 would make acos return NaN, which would then spread
// through the elevation into the direction vector.
double zenith_from_cosine(double cos_z) { return std::acos(std::clamp(cos_z, -1.0, 1.0)) * to_degrees; }

} // namespace sky_math

// Call this before the first position update: until then time_zone is 0 and local time is taken as
// universal time.
double sky_body::set_time_zone()
{
    time_zone = -scenario_clock::zone_bias;
    return scenario_clock::zone_bias;
}

void sky_body::set_fixed_time(int hour, int minute, int second)
{
    // The parts are resolved one by one in day_number, so hour 12 with minute -1 means noon plus
    // the clock's running minutes.
    fixed_hour = std::clamp(hour, -1, 23);
    fixed_minute = std::clamp(minute, -1, 59);
    fixed_second = std::clamp(second, -1, 59);
}

double sky_body::day_number()
{
    int const h = fixed_hour >= 0 ? fixed_hour : scenario_clock::hour;
    int const mi = fixed_minute >= 0 ? fixed_minute : scenario_clock::minute;
    int const s = fixed_second >= 0 ? fixed_second : scenario_clock::second;
    double const local_hours = mi / 60.0 + h + s / 3600.0;
    // Left unwrapped on purpose: 0.5 local hours in zone 1 give -0.5, and finish_position wraps
    // only the final sidereal sum.
    universal_time = local_hours - time_zone;
    // The day formula relies on integer division dropping fractions, so these must stay ints. For
    // 1 January 2000 it gives 734000 - 3500 + 30 + 1 - 730530 = 1, to which the fraction of the
    // day is added.
    int const y = scenario_clock::year;
    int const mo = scenario_clock::month;
    int const d = scenario_clock::day;
    // the local hours, not UT, enter the day number: part of the model's stated accuracy
    return 367 * y - (7 * (y + (mo + 9) / 12)) / 4 + (275 * mo) / 9 + d - 730530 + local_hours / 24.0;
}

// Needs the universal time stored by day_number, the caller's right ascension and declination, and
// the temperature already read, because refraction depends on it.
void sky_body::finish_position(double day)
{
    // the day number is 0 at 0 h on 31 December 1999; the sidereal constant counts from noon, 1 January 2000
    sidereal_time = wrap24(6.697375 + 0.0657098242 * (day - 1.5) + universal_time);
    local_sidereal_time = sky_math::norm(sidereal_time * 15.0 + longitude);
    // Both angles lie within 0..360, so their difference is off by one turn at most and a single
    // correction is enough: 10 - 350 = -340 becomes 20.
    hour_angle = local_sidereal_time - right_ascension;
    if (hour_angle < -180.0) {
        hour_angle += 360.0;
    } else if (hour_angle > 180.0) {
        hour_angle -= 360.0;
    }
    double const cos_z = cos_deg(latitude) * cos_deg(declination) * cos_deg(hour_angle) +
                         sin_deg(latitude) * sin_deg(declination);
    zenith = sky_math::zenith_from_cosine(cos_z);
    true_elevation = 90.0 - zenith;
    apparent_elevation = true_elevation + sky_math::refraction(true_elevation, temperature, pressure);
    apparent_zenith = 90.0 - apparent_elevation;
}

// Uses the refracted elevation, so it must follow finish_position. At hour angle 0 and elevation
// 30 the vector is about (0, 0.5, -0.87), due south; a positive hour angle, past the meridian,
// turns it west.
void sky_body::compute_direction()
{
    float const el = static_cast<float>(apparent_elevation) * exact_radians_f;
    float const h = static_cast<float>(hour_angle) * exact_radians_f;
    glm::vec3 const v{std::cos(el) * std::sin(h), std::sin(el), -std::cos(el) * std::cos(h)};
    direction_vector = glm::normalize(v);
}

// Reads the apparent zenith left by the last position update, so that has to run first. On day 1
// the eccentricity factor is about 1.035; with an apparent zenith of 60 degrees the result is 1367
// * 1.035 * 0.5 / 1399, about 0.51.
float sky_body::relative_irradiance()
{
    day_angle = (scenario_clock::day_of_year - 1) * 360.0 / 365.0;
    double const g = day_angle * exact_radians;
    eccentricity_factor = 1.00011 + 0.034221 * std::cos(g) + 0.00128 * std::sin(g) + 0.000719 * std::cos(2.0 * g) +
                          0.000077 * std::sin(2.0 * g);
    cos_apparent_zenith = std::cos(apparent_zenith * exact_radians);
    // At or below the apparent horizon both values are zeroed, so a set body gives no light rather
    // than a negative amount.
    if (cos_apparent_zenith > 0.0) {
        normal_irradiance = 1367.0 * eccentricity_factor;
        horizontal_irradiance = normal_irradiance * cos_apparent_zenith;
    } else {
        normal_irradiance = 0.0;
        horizontal_irradiance = 0.0;
    }
    return static_cast<float>(horizontal_irradiance / 1399.0);
}

void sky_body::read_temperature()
{
    float const setting = global_settings().scenario_weather_temperature;
    temperature = std::isfinite(setting) ? setting : 15.0;
}

// The order matters: the position needs the temperature for refraction, and the direction needs
// the finished position.
void sky_sun::update()
{
    read_temperature();
    compute_position();
    compute_direction();
}

void sky_sun::compute_position()
{
    // Comes first because it also stores the universal time that finish_position reads.
    double const d = day_number();
    perihelion = 282.9404 + 4.70935e-5 * d;
    double const e = 0.016709 - 1.151e-9 * d;
    mean_anomaly = sky_math::norm(356.047 + 0.9856002585 * d);
    obliquity = 23.4393 - 3.563e-7 * d;
    mean_longitude = sky_math::norm(perihelion + mean_anomaly);

    // one step, no iteration: the orbit is nearly round
    double const anomaly =
        mean_anomaly + to_degrees * e * sin_deg(mean_anomaly) * (1.0 + e * cos_deg(mean_anomaly));
    // Coordinates in the orbit's plane with the sun at the origin, in units of the semi-major
    // axis. At perihelion the anomaly is 0, so x = 1 - e, about 0.983, and y = 0.
    double const x = cos_deg(anomaly) - e;
    double const y = std::sqrt(1.0 - e * e) * sin_deg(anomaly);
    distance = std::sqrt(x * x + y * y);
    true_anomaly = std::atan2(y, x) * to_degrees;
    true_longitude = sky_math::norm(true_anomaly + perihelion);

    // Turns ecliptic longitude into equatorial coordinates, taking the ecliptic latitude as zero.
    // At longitude 90 the declination equals the obliquity, about 23.4 degrees.
    declination = std::asin(sin_deg(obliquity) * sin_deg(true_longitude)) * to_degrees;
    right_ascension = sky_math::norm(
        std::atan2(cos_deg(obliquity) * sin_deg(true_longitude), cos_deg(true_longitude)) * to_degrees);
    finish_position(d);
}

float sky_sun::irradiance() { return relative_irradiance(); }

// Also computes the phase, so later update(false) calls have one to work with.
double sky_moon::set_time_zone()
{
    double const bias = sky_body::set_time_zone();
    compute_phase();
    return bias;
}

void sky_moon::update(bool with_phase)
{
    read_temperature();
    compute_position();
    if (with_phase) {
        compute_phase();
    }
    compute_direction();
}

void sky_moon::compute_position()
{
    double const d = day_number();
    double const e = moon_eccentricity;
    obliquity = sky_math::norm(23.4393 - 3.563e-7 * d);
    double const node = sky_math::norm(125.1228 - 0.0529538083 * d);
    perihelion = sky_math::norm(318.0634 + 0.1643573223 * d);
    mean_anomaly = sky_math::norm(115.3654 + 13.0649929509 * d);
    double const m = mean_anomaly;

    // The moon's orbit is too eccentric for the sun's single step, so that step only supplies the
    // starting value for Newton's method. The divisor below stays above 0.94, so it cannot reach
    // zero.
    double e0 = m + to_degrees * e * sin_deg(m) * (1.0 + e * cos_deg(m));
    double e1 = e0;
    for (int pass = 0; pass < anomaly_passes; ++pass) {
        e1 = e0 - (e0 - to_degrees * e * sin_deg(e0) - m) / (1.0 - e * cos_deg(e0));
        double const step = std::abs(e0 - e1);
        e0 = e1;
        if (step <= anomaly_tolerance) {
            break;
        }
    }

    double const x = moon_semi_major_axis * (cos_deg(e1) - e);
    // The number under the root is 1 - 0.0549 * 0.0549; change it together with moon_eccentricity.
    double const y = moon_semi_major_axis * sin_deg(e1) * std::sqrt(0.99698599);
    double const r = std::sqrt(x * x + y * y);
    true_anomaly = sky_math::norm(std::atan2(y, x) * to_degrees);

    double const argument = true_anomaly + perihelion;
    // Rotates the orbital position by the inclination and the node into ecliptic axes, still in
    // Earth radii.
    double const xe = r * (cos_deg(node) * cos_deg(argument) - sin_deg(node) * sin_deg(argument) * cos_deg(moon_inclination));
    double const ye = r * (sin_deg(node) * cos_deg(argument) + cos_deg(node) * sin_deg(argument) * cos_deg(moon_inclination));
    double const ze = r * sin_deg(argument) * sin_deg(moon_inclination);
    double longitude_ecliptic = sky_math::norm(std::atan2(ye, xe) * to_degrees);
    distance = std::sqrt(xe * xe + ye * ye + ze * ze);

    // The sun's longitude is worked out again here from the same day number, so the moon does not
    // depend on a sky_sun having been updated.
    double const sun_anomaly = sky_math::norm(356.047 + 0.9856002585 * d);
    double const sun_longitude = sky_math::norm(sky_math::norm(282.9404 + 4.70935e-5 * d) + sun_anomaly);
    mean_longitude = sky_math::norm(node + perihelion + m);
    // The angle from the sun to the moon by mean longitudes: 0 at new moon, 180 at full moon.
    double const elongation = sky_math::norm(mean_longitude - sun_longitude);

    // the largest perturbations only; the ecliptic latitude is left out
    longitude_ecliptic += -1.274 * sin_deg(m - 2.0 * elongation) + 0.658 * sin_deg(2.0 * elongation) -
                          0.186 * sin_deg(sun_anomaly);
    true_longitude = longitude_ecliptic;
    declination = std::asin(sin_deg(obliquity) * sin_deg(true_longitude)) * to_degrees;
    right_ascension = sky_math::norm(
        std::atan2(cos_deg(obliquity) * sin_deg(true_longitude), cos_deg(true_longitude)) * to_degrees);
    finish_position(d);
}

void sky_moon::compute_phase()
{
    if (scenario_clock::month == 5 && scenario_clock::day == 4) {
        phase = 50.f; // the renderer shows its own picture that day
        return;
    }
    // Counts lunar cycles from a reference day and keeps only the fraction. Ten days past it, x is
    // about 0.339 and the phase about 10; earlier days work too, since floor rounds downwards.
    float x = (static_cast<float>(scenario_clock::julian_day()) - 2451550.f) / 29.530588f;
    x -= std::floor(x);
    if (x < 0.f) {
        x += 1.f;
    }
    phase = x * 29.53f;
}

// A triangle over the cycle: phase 0 gives 0, 7.38 gives 0.075 and 14.765 gives the full 0.15.
float sky_moon::phase_light_factor() const { return (1.f - std::abs(phase - full_moon) / full_moon) * 0.15f; }

float sky_moon::irradiance() { return phase_light_factor() * relative_irradiance(); }
