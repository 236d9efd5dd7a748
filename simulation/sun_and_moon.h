// sky_sun and sky_moon: where the sun and the moon stand for the scenario clock, seen from the fixed observer.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

// The formulas both bodies share, in degrees.
namespace sky_math {

// x - trunc(x / 360) * 360, plus 360 when negative.
double norm(double degrees);
// Refraction in degrees for a true elevation, scaled for the air's temperature (C) and pressure (hPa).
double refraction(double elevation, double temperature, double pressure);
// The zenith angle of a cosine; a cosine pushed beyond +-1 by rounding counts as +-1.
double zenith_from_cosine(double cos_z);

} // namespace sky_math

// What the sun and the moon both keep; the sun's fields, which the moon reuses.
class sky_body {
public:
    // time zone = -(clock zone bias); returns the bias.
    double set_time_zone();
    // Each part clamped to -1..23, -1..59, -1..59; -1 follows the clock.
    void set_fixed_time(int hour, int minute, int second);
    // Apparent elevation, degrees.
    float elevation() const { return static_cast<float>(apparent_elevation); }
    glm::vec3 const &direction() const { return direction_vector; }

    double day_angle = 0.0;
    double perihelion = 0.0;      // argument of perihelion (perigee for the moon), degrees
    double mean_longitude = 0.0;  // degrees
    double mean_anomaly = 0.0;    // degrees
    double true_anomaly = 0.0;    // degrees
    double true_longitude = 0.0;  // degrees; the moon's is the perturbed one, not wrapped
    double obliquity = 0.0;
    double declination = 0.0;
    double right_ascension = 0.0; // 0..360
    double hour_angle = 0.0;      // -180..180
    double zenith = 0.0;          // true
    double apparent_zenith = 0.0;
    double cos_apparent_zenith = 0.0;
    double true_elevation = 0.0;
    double apparent_elevation = 0.0;
    double distance = 0.0;        // AU for the sun, Earth radii for the moon
    double eccentricity_factor = 0.0;
    double horizontal_irradiance = 0.0; // W/m2
    double normal_irradiance = 0.0;     // W/m2
    // The observer stays here whatever the settings say.
    double latitude = 52.0;
    double longitude = 19.0; // east positive
    std::int32_t fixed_hour = -1;
    std::int32_t fixed_minute = -1;
    std::int32_t fixed_second = -1;
    double universal_time = 0.0; // hours
    double time_zone = 0.0;      // hours subtracted from local time
    double sidereal_time = 0.0;  // Greenwich mean, hours 0..24
    double local_sidereal_time = 0.0; // degrees
    double temperature = 15.0;   // C
    double pressure = 1013.0;    // hPa
    glm::vec3 direction_vector{0.f};

protected:
    // Local hours of the clock or the fixed time; stores the universal time and returns the day number.
    double day_number();
    // Hour angle, zenith, elevation and refraction from right ascension and declination.
    void finish_position(double day);
    // Unit vector from the apparent elevation and the hour angle: +Y up, -Z south, +X west.
    void compute_direction();
    // The horizontal irradiance over 1399 for the clock's day of year and the apparent zenith.
    float relative_irradiance();
    // The air temperature from the settings (15 when not finite).
    void read_temperature();
};

class sky_sun : public sky_body {
public:
    // Temperature, position, direction.
    void update();
    void compute_position();
    float irradiance();
};

class sky_moon : public sky_body {
public:
    // As the sun's, then the phase.
    double set_time_zone();
    void update(bool with_phase);
    void compute_position();
    void compute_phase();
    // The phase's share of full-moon light, times 0.15; negative on 4 May.
    float phase_light_factor() const;
    float irradiance();

    float phase = 0.f; // days since new moon, 0..29.53; 50 on 4 May
};
