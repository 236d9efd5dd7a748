// The events' hooks into the region: whether a launcher in a cell is active, picked or due, and firing it.
#include "events/scene_hooks.h"

#include <glm/geometric.hpp>

#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/timer.h"
#include "events/basic_event.h"
#include "events/event_launcher.h"
#include "physics/vehicle_physics.h"
#include "scene/launcher_hooks.h"
#include "vehicle/dynamic_object.h"

namespace {

// Answers the region's questions about event launchers and fires them. Free functions and small
// lambdas are gathered into one hook table by register_events_scene_hooks, and callers reach the
// launchers through that table. The active and picked_by tests compare squared distances, so no
// square root is taken, and both also need the launcher's own condition to hold. Firing runs no
// event directly: it posts the event's name on the command bus.
double distance_squared(glm::dvec3 const &a, glm::dvec3 const &b)
{
    auto const offset = a - b;
    return glm::dot(offset, offset);
}

bool active(TEventLauncher &launcher, glm::dvec3 const &camera)
{
    auto reference = camera;
    // Starts as the stored squared radius, where a negative value means no distance limit. For a
    // train-triggered launcher it is scaled by speed below, so at standstill it becomes zero and
    // the unlimited case fails.
    auto reach = launcher.radius_squared;
    if (launcher.train_triggered) {
        if (auto const *vehicle = simulation::player_vehicle()) {
            // Distance is measured from one end of the vehicle, chosen by its direction, instead
            // of from the camera. Without a player vehicle the camera stays the reference.
            reference = vehicle->EndPoints[vehicle->Direction == 0 ? 1 : 0];
            auto const speed = vehicle->Physics ? vehicle->Physics->SpeedKmh : 0.0;
            // Only the sign counts: an unlimited train-triggered launcher is active while the vehicle moves.
            reach = reach * timer_delta() * speed * 0.277;
        }
    }
    if (!launcher.CheckCondition()) {
        return false;
    }
    // The distance test uses the unscaled radius: with radius_squared 100, a point 9 m away passes
    // and one exactly 10 m away does not.
    return reach < 0.0 || launcher.radius_squared > distance_squared(reference, launcher.location);
}

bool picked_by(TEventLauncher &launcher, scene::basic_node const &node)
{
    return launcher.name == node.name && launcher.radius_squared > distance_squared(launcher.location, node.location) &&
           launcher.CheckCondition();
}

void fire(TEventLauncher const &launcher)
{
    write_log_str("Eventlauncher: " + launcher.name, log_types::generic);
    // The second event is taken only when shift is held and that event exists; otherwise shift
    // changes nothing and the first one is used.
    auto const *event = global_settings().shift_pressed && launcher.event2 != nullptr ? launcher.event2
                                                                                      : launcher.event1;
    if (event == nullptr) {
        return;
    }
    // Looked up on the first firing that has an event and kept for all later ones.
    static command_id const queue_event = find_command_id("queueevent");
    glm::vec3 location{0.f};
    global_command_bus().post(queue_event, 0.0, 0.0, command_action::press, 0, location, event->name);
}

} // namespace

void register_events_scene_hooks()
{
    registered_launcher_hooks() = {
        .node = [](TEventLauncher &launcher) -> scene::basic_node & { return launcher; },
        .active = active,
        .check_time = [](TEventLauncher &launcher) { return launcher.CheckTime(); },
        .check_key = [](TEventLauncher &launcher) { return launcher.CheckKey(); },
        .picked_by = picked_by,
        .fire = fire,
    };
}
