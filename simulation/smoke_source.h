// smoke_source: one emission point of smoke or steam with its particles, and their change rules.
#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

class TAnimModel;
class TDynamicObject;

// The change rule of one particle value, per second.
struct smoke_modifier {
    float step = 0.f;
    float min = -FLT_MAX;
    float max = FLT_MAX;
    float const *divisor = nullptr; // read when used; none = 1

    float divisor_value() const { return divisor != nullptr ? *divisor : 1.f; }
    // max(min, min(value, max)): the bounds come from data and may be crossed.
    float clamp(float value) const;
};

struct smoke_particle {
    glm::dvec3 position{0.0};
    float rotation = 0.f; // radians
    glm::vec3 velocity{0.f};
    float size = 0.f;
    float opacity = 0.f;
    float age = 0.f; // seconds
};

// What a definition file sets for each new particle.
struct smoke_initializer {
    float min_inclination = 0.f; // degrees from vertical
    float max_inclination = 0.f;
    float min_velocity = 1.f;
    float max_velocity = 1.f;
    float min_size = 1.f;
    float max_size = 1.f;
    float min_opacity = 1.f;
    float max_opacity = 1.f;
    glm::vec3 colour{16.f / 255.f};
};

class smoke_source {
public:
    enum owner_type : std::int32_t { none = 0, vehicle = 1, model = 2 };

    // World position of the emission point: the offset itself, or placed by its owner.
    glm::dvec3 location() const;
    // One frame: accumulates spawns, ages, renews and bounds the particles.
    void update(double dt, bool far);
    // Fills the particle as a fresh emission (cosmetic random draws).
    void spawn(smoke_particle &particle) const;

    std::int32_t owner_kind = none;
    TDynamicObject *owner_vehicle = nullptr;
    TAnimModel *owner_model = nullptr;
    glm::dvec3 offset{0.0}; // world position for kind 0, else relative to the owner
    float spawn_rate = 0.f;  // particles per second
    smoke_initializer initializer;
    smoke_modifier size_change;
    smoke_modifier opacity_change;
    float spawn_accumulator = 0.f;
    std::vector<smoke_particle> particles;
    std::uint64_t max_particles = 0;
    glm::dvec3 bounding_centre{0.0};
    float bounding_radius = 0.f;

private:
    // What the particle updates of one frame share: the step, the rates and the bounds they grow.
    struct frame_step {
        double dt = 0.0;
        float opacity_change = 0.f; // this frame's, divisor applied
        float size_change = 0.f;
        bool vehicle = false;
        float warming = 0.f;  // vertical-speed factors of the temperature and of the overcast
        float damping = 0.f;
        float least_rise = 0.f; // scenery smoke rises at least this fast
        glm::dvec3 drift{0.0};  // wind x dt x 0.1, times the particle's age
        glm::dvec3 min{DBL_MAX};
        glm::dvec3 max{-DBL_MAX};
    };
    frame_step begin_frame(double dt) const;
    bool update_particle(smoke_particle &particle, frame_step &step) const;
    float accumulate(double dt, bool far) const;
    float vehicle_accumulation(float r, float a) const;
    void renew_faintest(frame_step &step);
};

// The maximum particle count of a source with this spawn rate and opacity change.
std::uint64_t smoke_particle_limit(float spawn_rate, smoke_modifier const &opacity_change, float fidelity);
