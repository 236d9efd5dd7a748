// Head-light entries: where each vehicle end's light sits, where it points and how strong it is.
#include "scene/headlights.h"

#include <algorithm>
#include <cmath>

#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace simulation {

// Keeps two light entries for each inserted vehicle and recomputes them from its current state on
// update(). insert fills only owner and end, so the other fields hold their defaults until the
// next update, when refresh places the light, checks the power and then counts lamps.
headlight_list headlights;

namespace {

constexpr int lamp_bits[3] = {1, 4, 16};

void refresh(headlight_entry &entry)
{
    auto const &vehicle = *entry.owner;
    auto const *physics = vehicle.Physics.get();
    double const length = physics != nullptr ? physics->L : 0.0;
    // A length of 20 gives an inset of 8. Below 4, or without physics, it is 0 and the light sits
    // at Position itself.
    double const inset = std::max(0.5 * length - 2.0, 0.0); // the lamp sits 2 m inside the end
    auto const &axis = vehicle.AxisFront;
    if (entry.end == 0) {
        entry.position = vehicle.Position + axis * inset;
        entry.direction = glm::vec3(axis);
    } else {
        entry.position = vehicle.Position - axis * inset;
        entry.direction = glm::vec3(glm::dvec3(-axis.x, axis.y, -axis.z));
    }
    // Either supply is enough. The position is already set by now, so a dark entry still follows
    // its vehicle.
    if (physics == nullptr || !(physics->LineBreakerClosed || physics->PowerCircuitOn)) {
        entry.intensity = 0.f;
        entry.lamp_count = 0;
        return;
    }
    int const end = entry.end == 0 ? 0 : 1;
    // A lamp counts only when its bit is in both masks: 21 & 5 leaves 5, which is bits 1 and 4, so
    // two lamps.
    int const lamps = physics->EndLights[end] & vehicle.LightsAvailable[end];
    entry.lamp_count = 0;
    for (int bit : lamp_bits) {
        entry.lamp_count += (lamps & bit) != 0 ? 1 : 0;
    }
    if (entry.lamp_count == 0) {
        entry.intensity = 0.f;
        entry.lamp_weights = {0.f, 0.f, 0.f};
        return;
    }
    float const factor = vehicle.HeadlightsDimmed ? 0.6f : 1.f;
    // Brightness grows with the logarithm of the count: one lamp gives about 0.69, three about
    // 1.39, and three dimmed about 0.83.
    entry.intensity = std::max(std::log(static_cast<float>(entry.lamp_count + 1)), 0.f) * factor;
    for (int i = 0; i < 3; ++i) {
        entry.lamp_weights[i] = ((lamps & lamp_bits[i]) != 0 ? 1.f : 0.f) * factor;
    }
}

} // namespace

void headlight_list::insert(TDynamicObject *vehicle)
{
    headlight_entry entry;
    entry.owner = vehicle;
    entries.push_back(entry);
    entry.end = 1;
    entries.push_back(entry);
}

void headlight_list::remove(TDynamicObject *vehicle)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [vehicle](headlight_entry const &entry) { return entry.owner == vehicle; }),
                  entries.end());
}

void headlight_list::update()
{
    for (auto &entry : entries) {
        refresh(entry);
    }
}

} // namespace simulation
