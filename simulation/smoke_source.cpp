// One smoke source's frame: spawning from the accumulator, ageing, renewing the faintest particles and the bounds.
#include "simulation/smoke_source.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/trigonometric.hpp>

#include "core/random.h"
#include "core/settings.h"
#include "physics/vehicle_physics.h"
#include "simulation/instance_placement.h"
#include "simulation/scene_environment.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace {

// Advances one smoke source by a frame. update first adds this frame's share of new particles to
// spawn_accumulator, where one whole unit pays for one spawn attempt, then ages the existing
// particles. Units left over replace dead particles, fill free places up to max_particles, and
// finally renew the faintest ones. A frame_step carries the constants of the frame and gathers the
// bounds that become the bounding sphere. Sources on a vehicle with physics also let the engine
// state shape emission, opacity and speed.
constexpr int diesel_electric = 7;

float fidelity() { return global_settings().gfx_smoke_fidelity; }

bool finite(float value) { return std::isfinite(value); }

} // namespace

// The argument order decides the odd cases: a NaN value comes out as min, and min wins if it
// exceeds max.
float smoke_modifier::clamp(float value) const { return std::max(min, std::min(value, max)); }

std::uint64_t smoke_particle_limit(float spawn_rate, smoke_modifier const &opacity_change, float fidelity)
{
    // Converting a negative, NaN or too large double to an integer is undefined, so those cases
    // are settled before the cast.
    auto const saturate = [](double value) -> std::uint64_t {
        if (!(value > 0.0)) {
            return 0; // negative or NaN
        }
        if (value >= 18446744073709551615.0) {
            return std::numeric_limits<std::uint64_t>::max();
        }
        return static_cast<std::uint64_t>(value);
    };
    auto const cap = saturate(std::trunc(static_cast<double>(fidelity) * 500.0));
    // Opacity that does not change sets no lifetime, so the cap alone applies.
    if (opacity_change.step == 0.f) {
        return cap;
    }
    double const quotient = static_cast<double>(spawn_rate) /
                            std::abs(static_cast<double>(opacity_change.step) / opacity_change.divisor_value());
    return std::min(saturate(std::trunc(quotient)), cap);
}

glm::dvec3 smoke_source::location() const
{
    if (owner_kind == vehicle && owner_vehicle != nullptr) {
        auto const &owner = *owner_vehicle;
        // The offset is in the vehicle's own axes (left, up, front), so the source follows it
        // through turns. Without a matching owner the offset is returned unchanged as the
        // position.
        return owner.Position + offset.x * owner.AxisLeft + offset.y * owner.AxisUp + offset.z * owner.AxisFront;
    }
    if (owner_kind == model && owner_model != nullptr) {
        return glm::dvec3(simulation::instance_matrix(*owner_model) * glm::dvec4(offset, 1.0));
    }
    return offset;
}

void smoke_source::spawn(smoke_particle &particle) const
{
    auto const inclination = glm::radians(random_uniform(initializer.min_inclination, initializer.max_inclination));
    auto const heading = glm::radians(random_uniform(-180.0, 180.0));
    auto const speed = random_uniform(initializer.min_velocity, initializer.max_velocity);
    // Inclination is measured from straight up: 0 sends the particle vertically, 90 degrees
    // horizontally along the random heading.
    particle.velocity = glm::vec3(-std::sin(heading) * std::sin(inclination) * speed, std::cos(inclination) * speed,
                                  std::cos(heading) * std::sin(inclination) * speed);
    particle.rotation = static_cast<float>(glm::radians(random_uniform(0.0, 360.0)));
    particle.size = static_cast<float>(random_uniform(initializer.min_size, initializer.max_size));
    auto const opacity = random_uniform(initializer.min_opacity, initializer.max_opacity);
    // accumulate multiplies the spawn rate by the same fidelity, so fidelity 2 gives twice the
    // particles at half the opacity.
    particle.opacity = static_cast<float>(opacity) / fidelity();
    particle.age = 0.f;
    particle.position = location();
    if (owner_kind != vehicle || owner_vehicle == nullptr || !owner_vehicle->Physics) {
        return;
    }
    auto const &physics = *owner_vehicle->Physics;
    particle.opacity *= static_cast<float>(physics.SmokeOpacityFactor);
    if (physics.EngineType == diesel_electric) {
        // Scales the whole velocity by engine activity. With start emission on, the factor is
        // EngineSpeed * 0.095, so a speed of 10 gives 0.95.
        double const k = physics.EngineStartEmission == 1
                             ? physics.EngineSpeed * 0.5 * 0.5 * 0.38
                             : physics.EngineOutput * 0.03 * (physics.EngineSpeed / 60.0 * 0.6);
        particle.velocity *= static_cast<float>(k);
    }
}

// Computes once per frame what is the same for all particles, so update_particle can stay cheap.
smoke_source::frame_step smoke_source::begin_frame(double dt) const
{
    auto const &settings = global_settings();
    float const temperature = settings.scenario_weather_temperature;
    float const overcast = settings.overcast;
    auto const fdt = static_cast<float>(dt);
    frame_step step;
    step.dt = dt;
    step.opacity_change = fdt * opacity_change.step / opacity_change.divisor_value();
    step.size_change = fdt * size_change.step / size_change.divisor_value();
    step.vehicle = owner_kind == vehicle && owner_vehicle != nullptr && owner_vehicle->Physics;
    if (step.vehicle) {
        auto const speed = static_cast<float>(std::abs(owner_vehicle->Physics->SpeedKmh));
        // Never positive, so it slows the rise below 90 degrees and has no effect above. At 10
        // degrees it takes dt * 0.025 * 80 = 2 * dt of the vertical speed.
        step.warming = fdt * 0.025f * std::min(temperature - 90.f, 0.f);
        step.damping = fdt * 0.05f * std::pow(speed, 0.4f) * overcast;
    } else {
        step.warming = fdt * 0.005f * std::min(temperature - 10.f, 0.f);
        step.damping = fdt * 0.05f * overcast;
        // Smoke not tied to vehicle physics keeps rising at 0.5 under a clear sky and 0.25 at
        // overcast 1, however strong the damping.
        step.least_rise = (2.f - overcast) * 0.25f;
    }
    step.drift = dt * 0.1 * glm::dvec3(global_environment().wind.vector);
    return step;
}

// Returns false when the particle has faded out or is no longer finite; the caller must then
// replace or remove it. The bounds are widened after those checks, so a dead particle does not
// enlarge them.
bool smoke_source::update_particle(smoke_particle &particle, frame_step &step) const
{
    particle.opacity = opacity_change.clamp(particle.opacity + step.opacity_change);
    // a non-finite value would break the renewal sort's ordering
    if (!finite(particle.opacity) || particle.opacity <= 0.f) {
        return false;
    }
    particle.size = size_change.clamp(particle.size + step.size_change);
    if (!finite(particle.size)) {
        return false;
    }
    auto &vy = particle.velocity.y;
    vy = vy + vy * step.warming;
    vy = vy - vy * step.damping;
    if (!step.vehicle) {
        vy = std::max(vy, step.least_rise);
    }
    // The wind's share grows with age, so fresh smoke leaves the source almost undisturbed and old
    // smoke is carried off faster.
    particle.position += step.dt * glm::dvec3(particle.velocity) + static_cast<double>(particle.age) * step.drift;
    particle.age += static_cast<float>(step.dt);
    step.min = glm::min(step.min, particle.position - static_cast<double>(particle.size));
    step.max = glm::max(step.max, particle.position + static_cast<double>(particle.size));
    return true;
}

float smoke_source::accumulate(double dt, bool far) const
{
    auto const &settings = global_settings();
    // A far source, or smoke switched off, drops the accumulator to 0, while existing particles
    // still age and fade.
    bool const emitting = settings.gfx_smoke && !far;
    auto const limit = static_cast<float>(max_particles);
    // A rate of 10 with dt 0.02 and fidelity 1 adds 0.2, so one particle becomes due about every
    // five frames.
    float const r = emitting ? static_cast<float>(spawn_rate * dt * fidelity()) : 0.f;
    float const a = emitting ? std::min(limit, r + spawn_accumulator) : 0.f;
    if (owner_kind != vehicle || owner_vehicle == nullptr || !owner_vehicle->Physics) {
        return a;
    }
    return vehicle_accumulation(r, a);
}

// Requires an owner with physics, which accumulate checks. r is this frame's basic share and a is
// the carried amount that already includes it.
float smoke_source::vehicle_accumulation(float r, float a) const
{
    auto const &physics = *owner_vehicle->Physics;
    auto const limit = static_cast<double>(max_particles);
    double const revolutions = physics.EngineSpeed;
    if (physics.EngineStartEmission == 1) {
        return static_cast<float>(std::min(limit, r * revolutions * 0.0025 + a));
    }
    // A position outside the table uses its nearest row.
    auto const row = static_cast<std::size_t>(std::clamp(physics.MCPN, 0, static_cast<int>(physics.WWList.size()) - 1));
    // rpm against rev/s: the units are mixed as the model has them
    double const table_revolutions = physics.WWList[row].W0;
    // Turns negative when the engine runs faster than the table value, and then reduces the
    // carried amount instead of adding to it.
    double const base = (table_revolutions - revolutions) / 60.0 * 0.02 * (physics.EngineOutput * 0.005) * r;
    double const current = physics.MotorCurrent;
    if (physics.ReverserPos != 0 && current != 0.0) {
        // electric braking smokes like the same traction current
        return static_cast<float>(std::min(limit, std::sqrt(std::abs(current)) * 0.01 * base + a));
    }
    return static_cast<float>(std::min(limit, base + a));
}

void smoke_source::update(double dt, bool far)
{
    spawn_accumulator = accumulate(dt, far);
    auto step = begin_frame(dt);
    for (std::size_t index = 0; index < particles.size(); ++index) {
        bool alive = update_particle(particles[index], step);
        // A respawned particle may die at once as well, so the slot is tried again. Each attempt
        // costs one unit or removes one particle, so the loop ends.
        while (!alive) {
            if (spawn_accumulator >= 1.f) {
                spawn_accumulator -= 1.f;
                spawn(particles[index]);
                alive = update_particle(particles[index], step);
                continue;
            }
            // the last particle takes the slot and is updated there
            particles[index] = particles.back();
            particles.pop_back();
            if (index >= particles.size()) {
                break;
            }
            alive = update_particle(particles[index], step);
        }
    }
    while (spawn_accumulator >= 1.f && particles.size() < max_particles) {
        // Paid before the particle is known to survive; otherwise a source whose particles die at
        // birth would loop forever.
        spawn_accumulator -= 1.f;
        smoke_particle particle;
        spawn(particle);
        if (update_particle(particle, step)) {
            particles.push_back(particle);
        }
    }
    // A whole unit left at this point means that the source is already at max_particles.
    if (spawn_accumulator >= 1.f) {
        renew_faintest(step);
    }
    if (particles.empty()) {
        bounding_centre = location();
        bounding_radius = 0.f;
        return;
    }
    bounding_centre = (step.min + step.max) * 0.5;
    // Half the box diagonal, so the sphere encloses the whole box: extents of 6, 8 and 0 give a
    // radius of 5.
    bounding_radius = static_cast<float>(0.5 * glm::length(step.max - step.min));
}

// Replaces the most transparent particles, older ones first on a tie. With 3.4 in the accumulator,
// three are put in order and tried, and 0.4 is carried into the next frame.
void smoke_source::renew_faintest(frame_step &step)
{
    // each try costs 1, so only the first floor(accumulator) of the order are ever reached
    auto const reached = std::min(particles.size(), static_cast<std::size_t>(spawn_accumulator));
    std::partial_sort(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(reached), particles.end(),
                      [](smoke_particle const &left, smoke_particle const &right) {
                          if (left.opacity != right.opacity) {
                              return left.opacity < right.opacity;
                          }
                          return left.age > right.age;
                      });
    for (std::size_t index = 0; index < particles.size() && spawn_accumulator >= 1.f; ++index) {
        spawn_accumulator -= 1.f;
        smoke_particle particle;
        spawn(particle);
        if (update_particle(particle, step)) {
            // If the new particle dies at once, the old one keeps its place. The bounds still
            // cover the replaced particles, so they may be slightly too large for this frame.
            particles[index] = particle;
        }
    }
    // Leaves just the fraction, so whole units that found no particle to renew do not pile up.
    spawn_accumulator -= std::floor(spawn_accumulator);
}
