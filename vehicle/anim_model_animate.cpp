// TAnimModel's motion: lamp transitions and blinking, the containers' steps, the per-step pass and the state put on the shared model.
#include "vehicle/anim_model.h"

#include <algorithm>
#include <cmath>

#include "core/settings.h"
#include "core/timer.h"
#include "events/event_registry.h"
#include "resources/model3d.h"
#include "resources/submodel.h"

namespace {

// Squared distance under which a translation has arrived (0.01 m).
constexpr double arrival_squared = 1e-4;
// The dark threshold of light mode 3 without a fraction.
constexpr float default_dark_threshold = 0.325f;

// Mode and parameter of a light state: the integer part of |state| and its fraction.
struct light_mode {
    // Capped at 100 by `split_state`; modes without a meaning of their own count as steady in
    // `blink_times` and as unlit in `apply_light`.
    int mode = 0;
    float fraction = 0.f;
};

light_mode split_state(float state)
{
    // The sign is dropped here, so -2.25 gives mode 2 and fraction 0.25; `animate_light` reads the
    // sign again from the state itself. The cap keeps a huge state from overflowing the conversion
    // to int.
    float const magnitude = std::fabs(state);
    float const whole = std::floor(magnitude);
    return {whole >= 100.f ? 100 : static_cast<int>(whole), magnitude - whole};
}

// A fraction below this counts as none (the table's 0.01 step).
constexpr float least_fraction = 0.01f;

// On and off time of a blinking state; false for a steady state, which keeps the model's times.
bool blink_times(light_mode const &light, float on_time, float off_time, float &on, float &off)
{
    bool const has_fraction = light.fraction >= least_fraction;
    switch (light.mode) {
    case 0:
        if (has_fraction) {
            // In mode 0 the fraction is the whole period in seconds: 0.4 blinks 0.2 s on and 0.2 s
            // off.
            on = off = light.fraction * 0.5f;
        }
        return has_fraction;
    case 1:
        if (has_fraction) {
            // In mode 1 the fraction is the lit share of the model's own period: with 0.5 s and
            // 0.5 s, state 1.3 gives 0.3 s on and 0.7 s off.
            float const period = on_time + off_time;
            on = light.fraction * period;
            off = period - on;
        }
        return has_fraction;
    case 2:
        if (has_fraction) {
            // In mode 2 the fraction is a frequency: 2.25 gives 2 s on and 2 s off, a quarter of a
            // cycle per second.
            on = off = 0.5f / light.fraction;
        } else {
            on = on_time;
            off = off_time;
        }
        return true;
    default: return false;
    }
}

// Mode 3 and 4: lit while the scene is darker than the threshold.
bool dark_enough(light_mode const &light)
{
    auto const &settings = global_settings();
    float const threshold = light.fraction >= least_fraction ? light.fraction : default_dark_threshold;
    // Despite its name the value falls as the scene gets darker. Overcast counts only above 1:
    // light 0.5 with overcast 1.4 gives 0.1, which is under the default threshold, so the lamp is
    // lit.
    double const darkness = settings.light_level - std::max(0.0, static_cast<double>(settings.overcast) - 1.0);
    // Written as a negation so that a NaN on either side leaves the lamp unlit.
    if (!(threshold >= darkness)) {
        return false;
    }
    // Mode 3 ignores the override; mode 4 stays unlit while it is above 0 and up to 4.
    float const override_value = settings.light_override;
    return light.mode == 3 || override_value <= 0.f || override_value > 4.f;
}

void show(TSubModel *node, bool visible)
{
    // A lamp may have just one of its two sub-models, so a null node is accepted.
    if (node != nullptr) {
        node->visible = visible ? 1 : 0;
    }
}

// Wraps into [0, span).
double wrapped(double value, double span)
{
    // `fmod` keeps the sign of its first operand, so -30 in a span of 360 has to be lifted to 330.
    double const rest = std::fmod(value, span);
    return rest < 0.0 ? rest + span : rest;
}

} // namespace

// ---------------------------------------------------------------- TAnimContainer

void TAnimContainer::SetRotateAnim(glm::dvec3 const &target, double speed)
{
    rotate_target = target;
    rotate_speed = speed;
    activity |= rotating;
    // The completion target has to be set before the movement starts. Set afterwards, it would
    // keep `Animate` from stepping the container while `AnimateAll` does not have it in its list.
    // The weak pointer needs a container owned by a `shared_ptr`.
    if (completion_target != nullptr) {
        TAnimModel::ActiveContainers.emplace_back(weak_from_this());
    }
}

void TAnimContainer::SetTranslateAnim(glm::dvec3 const &target, double speed)
{
    translate_target = target;
    translate_speed = speed;
    activity |= translating;
    if (completion_target != nullptr) {
        TAnimModel::ActiveContainers.emplace_back(weak_from_this());
    }
}

void TAnimContainer::Step(double dt)
{
    if (submodel == nullptr) {
        return;
    }
    // Translation and rotation end independently, and each calls `complete()` at its own end.
    if (translate_speed != 0.0) {
        step_translation(dt);
    }
    if (rotate_speed != 0.0) {
        step_rotation(dt);
    }
    continuous_angle = wrapped(continuous_angle + continuous_rate * dt, 360.0);
}

void TAnimContainer::step_translation(double dt)
{
    glm::dvec3 const difference = translate_target - offset;
    double const squared = difference.x * difference.x + difference.y * difference.y + difference.z * difference.z;
    // Arrival is tested before moving, so the step that lands on the target leaves the speed set
    // and the next one completes. With 1 m to go, speed 2 and a 0.1 s step, the offset covers 0.2
    // of the difference.
    if (squared > arrival_squared) {
        double const distance = std::sqrt(squared);
        double const move = std::fabs(translate_speed) * dt;
        offset = move < distance ? offset + difference * (move / distance) : translate_target;
        return;
    }
    offset = translate_target;
    translate_speed = 0.0;
    // The bit stays set when the part comes to rest away from its origin.
    if (translate_target == glm::dvec3(0.0)) {
        activity &= ~translating;
    }
    complete();
}

void TAnimContainer::step_rotation(double dt)
{
    double const move = std::fabs(rotate_speed) * dt;
    bool moved = false;
    // Each axis turns at the full speed, so axes with less to cover finish earlier. The sign of
    // the speed does not choose the direction; the target does.
    for (int axis = 0; axis < 3; ++axis) {
        double &current = rotation[axis];
        double const target = rotate_target[axis];
        double const before = current;
        if (std::fabs(target - current) > move) {
            current += target > current ? move : -move;
        } else {
            current = target;
        }
        // A positive speed folds the angle back, 365 becoming 5, so a target such as 720 is not
        // settled on and the part keeps turning. A negative speed keeps the full angle, so 720
        // means two turns and then a stop.
        if (rotate_speed > 0.0 && std::fabs(current) > 360.0) {
            current = std::fmod(current, 360.0);
        }
        moved = moved || current != before;
    }
    angle = rotation.z;
    if (rotation == glm::dvec3(0.0)) {
        activity &= ~rotating;
    }
    // The end is recognised by a step that changes no axis, one step after the last axis lands.
    if (!moved) {
        rotate_speed = 0.0;
        complete();
    }
}

void TAnimContainer::complete()
{
    if (completion_target != nullptr) {
        simulation::event_registry.add_to_queue(completion_target, nullptr);
    }
}

void TAnimContainer::Apply() const
{
    if (submodel == nullptr) {
        return;
    }
    // Written even when zero, because the sub-model belongs to a shared model and may still hold
    // another instance's offset.
    submodel->SetOffsetDouble(offset);
    // the Euler mode carries the offset as well
    if ((activity & rotating) != 0 || rotation != glm::dvec3(0.0)) {
        submodel->SetEulerRotation(rotation);
    }
}

// ---------------------------------------------------------------- TAnimModel

void TAnimModel::AnimateAll(double dt)
{
    // a container may be listed twice when started twice; stepping it once per entry would
    // double its speed, so each live one steps once
    std::vector<TAnimContainer *> stepped;
    // The predicate both steps and filters. Nothing reached from `Step` may start an animation
    // with a completion target here, since that would append to the vector being traversed.
    std::erase_if(ActiveContainers, [&](std::weak_ptr<TAnimContainer> const &entry) {
        auto const container = entry.lock();
        if (!container) {
            return true;
        }
        if (std::find(stepped.begin(), stepped.end(), container.get()) == stepped.end()) {
            container->Step(dt);
            stepped.push_back(container.get());
        }
        // A duplicate entry is not stepped again but gives the same answer, so both entries leave
        // together.
        return container->Arrived();
    });
}

void TAnimModel::Animate(std::uint64_t frame)
{
    // A second call within the same frame would otherwise advance lamps and parts by the time step
    // again.
    if (frame == last_frame) {
        return;
    }
    last_frame = frame;
    double const dt = timer_delta();
    // `LightsInUse` is a public signed field; unclamped, a negative value would turn into a huge
    // count.
    auto const lights = static_cast<std::size_t>(std::clamp(LightsInUse, 0, static_cast<int>(light_count)));
    for (std::size_t index = 0; index < lights; ++index) {
        animate_light(index, dt);
    }
    for (auto const &container : containers) {
        // Containers with a completion target are stepped by `AnimateAll`; stepping them here as
        // well would double their speed.
        if (container->CompletionTarget() == nullptr) {
            container->Step(dt);
        }
    }
}

void TAnimModel::animate_light(std::size_t index, double dt)
{
    auto const light = split_state(light_states[index]);
    // Modes from 3 up are switched in `apply_light`, so their level stays at its last value.
    if (light.mode >= 3) {
        return;
    }
    float on = OnTime;
    float off = OffTime;
    bool const blinking = blink_times(light, OnTime, OffTime, on, off);
    // The fade takes at most 0.9 of the shorter phase, so a blinking lamp reaches full and dark in
    // each cycle: 0.5 s phases give 0.45 s. The fallback below avoids a division by zero.
    float const fade = Transition ? std::min(0.9f * std::min(on, off), 1.f) : 0.01f;
    float const transition = fade > 0.f ? fade : 0.01f;
    float &timer = light_timers[index];
    auto const step = static_cast<float>(dt);
    if (!blinking) {
        bool const lit = light.mode == 1;
        // For a steady lamp the timer is the position in the fade, so a switch halfway turns back
        // from the present level. With a fade of 0.45 s, 0.09 s after lighting from dark the level
        // is 0.2.
        timer = std::clamp(lit ? timer + step : timer - step, 0.f, transition);
        light_levels[index] = timer / transition;
        return;
    }
    float const period = on + off;
    if (!(period > 0.f)) {
        return;
    }
    // A negative state runs the cycle backwards: for -2.5 the period is 2 s, and a 0.1 s step from
    // 0 gives -0.1, which wraps to 1.9.
    float phase = light_states[index] < 0.f ? timer - step : timer + step;
    phase = std::fmod(phase, period);
    if (phase < 0.f) {
        phase += period;
    }
    timer = phase;
    // With 0.5 s phases and a 0.45 s fade, phase 0.09 gives level 0.2 and phase 0.59 gives 0.8.
    light_levels[index] =
        phase < on ? std::min(phase / transition, 1.f) : 1.f - std::min((phase - on) / transition, 1.f);
}

void TAnimModel::ApplyToModel()
{
    auto const lights = static_cast<std::size_t>(std::clamp(LightsInUse, 0, static_cast<int>(light_count)));
    for (std::size_t index = 0; index < lights; ++index) {
        // Uses the levels left by `Animate`, and is repeated for each instance because the lamp
        // sub-models are shared.
        apply_light(index);
    }
    global_settings().current_animation_owner = this;
    if (Model != nullptr) {
        // the model is shared: each instance publishes its own text before it is drawn
        Model->display_text = DisplayText;
    }
    for (auto const &container : containers) {
        container->Apply();
    }
}

void TAnimModel::apply_light(std::size_t index) const
{
    auto *const on = lights_on[index];
    auto *const off = lights_off[index];
    auto const light = split_state(light_states[index]);
    float const level = light_levels[index];
    if (light.mode < 3) {
        // Partway through a fade both sub-models are visible; just the end levels 0 and 1 hide one
        // of them.
        show(on, level > 0.f);
        show(off, level < 1.f);
    } else {
        bool const lit = (light.mode == 3 || light.mode == 4) && dark_enough(light);
        show(on, lit);
        show(off, !lit);
    }
    if (on != nullptr) {
        // Set in all modes, so a lamp in mode 3 or 4 glows at the level it last had, which is 1 at
        // the start.
        on->emission_level = level;
        on->override_colour = LightColours[index];
    }
}
