// The wind's random drift; every draw is the simulation engine's, so lockstep peers agree.
#include "simulation/environment_wind.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/random.h"

namespace {

// Lets the wind's heading and speed drift at random rates and derives a world vector from them.
// init draws the starting state, and advance moves it on by one step, drawing new rates when the
// countdown runs out.
float draw(double low, double high) { return static_cast<float>(random_uniform_sim(low, high)); }

float wrap360(float degrees)
{
    // Whole turns are cut off towards zero: 725 becomes 5, while -10 stays negative and becomes
    // 350 below.
    float const wrapped = degrees - std::trunc(degrees / 360.f) * 360.f;
    return wrapped < 0.f ? wrapped + 360.f : wrapped;
}

} // namespace

void environment_wind::init()
{
    // Draws come from a shared sequence, so changing their order changes every later value.
    azimuth = draw(0.0, 360.0);
    azimuth_rate = draw(-5.0, 5.0);
    speed = draw(-2.0, 4.0);
    speed_rate = draw(-1.0, 1.0);
    time_to_change = draw(5.0, 20.0);
    vector = glm::vec3{0.f};
}

void environment_wind::advance(double dt)
{
    // Returning before any draw keeps a standing clock from using up random numbers.
    if (dt == 0.0 || !std::isfinite(dt)) {
        return;
    }
    float const step = static_cast<float>(dt);
    time_to_change -= step;
    if (time_to_change < 0.f) {
        time_to_change = draw(5.0, 15.0);
        speed_rate = draw(-0.2, 0.2);
        // a turn of the wind is rare
        azimuth_rate = random_uniform_sim(0.0, 1.0) < 0.05 ? draw(-5.0, 5.0) : 0.f;
    }
    azimuth = wrap360(azimuth + step * azimuth_rate);
    speed = std::clamp(speed + step * speed_rate, -2.f, 4.f);
    float const strength = std::max(speed, 0.f);
    float const heading = azimuth * (std::numbers::pi_v<float> / 180.f);
    // Heading 0 points along +z and 90 along -x.
    vector = {-std::sin(heading) * strength, std::cos(std::numbers::pi_v<float> / 2.f) * strength,
              std::cos(heading) * strength};
}
