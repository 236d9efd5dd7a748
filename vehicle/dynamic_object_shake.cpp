// TDynamicObject's cab view shake: the viewer's head on a spring, excited by the engine, hunting, joints and kicks.
#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "core/random.h"
#include "core/settings.h"
#include "physics/physics_types.h"
#include "vehicle/dynamic_object.h"

namespace {

// The engine's shudder along x, for the diesels only.
double engine_excitation(TVehiclePhysics const &mover, std::array<float, 5> const &spring, double dt)
{
    double const n = mover.EngineSpeed;
    bool const diesel =
        mover.EngineType == engine_type::diesel_engine || mover.EngineType == engine_type::diesel_electric;
    if (!diesel || n == 0.0) {
        return 0.0;
    }
    // The shudder fades in above [1] with slope [2] and out above [3] with slope [4]. With 5, 0.5,
    // 8 and 0.25, a speed of 6 gives 0.5, 10 gives 1 * (1 - 0.5) = 0.5, and 12 gives none.
    double const h = std::max((n - spring[1]) * spring[2], 0.0);
    double const q = std::clamp((n - spring[3]) * spring[4], 0.0, 1.0);
    return std::sin(4.0 * mover.RotationAngle) * dt * spring[0] * std::min(h, 1.0) * (1.0 - q);
}

// Share of the hunting from its start speed [2] to its full speed [3]; a step at [2] when [3] is not above it.
double hunting_strength(std::array<float, 4> const &spring, double v)
{
    double const from = spring[2];
    double const to = spring[3];
    // Also keeps the division below from a zero or negative span. From 100 to 160, a speed of 130
    // gives 0.5.
    if (!(to > from)) {
        return v >= from ? 1.0 : 0.0;
    }
    return std::clamp((v - from) / (to - from), 0.0, 1.0);
}

double wrap_degrees(double angle)
{
    // fmod keeps the sign of its argument, so -30 stays -30 and needs the added turn to become
    // 330.
    double const wrapped = std::fmod(angle, 360.0);
    return wrapped < 0.0 ? wrapped + 360.0 : wrapped;
}

} // namespace

void TDynamicObject::UpdateViewShake(double dt)
{
    // The decay share is capped at 1, so a frame longer than a second lands on 0 instead of
    // overshooting to the other side.
    if (!CabViewActive || Physics == nullptr) {
        // outside the cab the head settles back
        ViewShake -= std::min(dt, 1.0) * ViewShake;
        return;
    }
    auto const &mover = *Physics;
    double v = mover.SpeedKmh;
    glm::dvec3 excitation{engine_excitation(mover, EngineSpringParams, dt), 0.0, 0.0};
    if (HuntingSpringParams[2] > 0.f && mover.HuntingEnabled) {
        // The phase advances with speed and is stored between frames, so a change of speed alters
        // the rhythm without a jump in the sine.
        HuntingPhase = static_cast<float>(wrap_degrees(HuntingSpringParams[1] * 4.0 * dt * v + HuntingPhase));
        double const k = hunting_strength(HuntingSpringParams, v);
        excitation.x += std::sin(glm::radians(static_cast<double>(HuntingPhase))) * dt * HuntingSpringParams[0] * k;
        HuntingActive = k > 0.025;
    }
    // Placed before the joint terms, so that only the engine and hunting shares are dropped; the
    // jolts below can still move x.
    if (free_fly) {
        excitation.x = 0.0;
    }
    v = std::min(v, 150.0);
    auto const &jolts = mover.JoltAccumulators;
    if (v > 0.5) {
        excitation.x -= dt * jolts[2] * 5.0;
        excitation.y = -dt * jolts[3];
        excitation.z = -dt * jolts[1] * 1.25;
    }
    glm::dvec3 force = 1.25 * MechSpring.force(excitation, ViewShake);
    // cosmetic kicks above 25 km/h
    if (random_uniform(0.0, v) > 25.0) {
        double const o = 2.0 * v;
        double const rz = random_uniform(0.0, o);
        double const ry = random_uniform(0.0, o);
        double const rx = random_uniform(0.0, o);
        // Cancels the speed in the draws, which span -v to v once centred: each kick lies within
        // 0.15625 times its ShakeParams factor at any speed.
        double const scale = 1.25 / (4.0 * o);
        glm::dvec3 const kick{(rx - v) * scale * ShakeParams[3], (ry - v) * scale * ShakeParams[4],
                              (rz - v) * scale * ShakeParams[5]};
        force += MechSpring.force(kick, ViewShake);
    }
    double const t = ShakeParams[3] + ShakeParams[4] + ShakeParams[5];
    // With the three factors summing to 1, each call halves the velocity and takes off 0.00425 of
    // the force.
    ShakeVelocity -= (0.85 * force + 100.0 * ShakeVelocity) * t / 200.0;
    ViewShake += ShakeVelocity * dt;
    if (std::abs(ViewShake.y) > std::abs(ShakeParams[6])) {
        ShakeVelocity.y = -ShakeVelocity.y;
    }
}

void TDynamicObject::ViewShakeAngles(double &roll_angle, double &pitch_angle) const
{
    // The angles follow the head's velocity, not its displacement; atan keeps them below a quarter
    // turn, in radians.
    roll_angle = std::atan(ShakeVelocity.x * ShakeParams[0]);
    pitch_angle = std::atan(ShakeVelocity.z * ShakeParams[2]);
}

void TDynamicObject::SetViewerOffset(glm::dvec3 const &offset) { ViewerOffset = offset; }
