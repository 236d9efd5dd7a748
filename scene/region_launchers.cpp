// The region's launcher services: firing a launcher, launchers at a picked node and launchers near the camera.
#include <glm/geometric.hpp>

#include "application/application.h"
#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/timer.h"
#include "events/basic_event.h"
#include "events/event_launcher.h"
#include "physics/vehicle_physics.h"
#include "scene/region_spheres.h"
#include "scene/world_region.h"
#include "vehicle/dynamic_object.h"

namespace scene {

namespace {

double distance_squared(glm::dvec3 const &a, glm::dvec3 const &b)
{
    auto const offset = a - b;
    return glm::dot(offset, offset);
}

// Whether the launcher is in reach of the camera, or for a train-triggered one of the player's vehicle.
bool launcher_active(TEventLauncher const &launcher, glm::dvec3 const &camera)
{
    auto reference = camera;
    auto reach = launcher.radius_squared;
    if (launcher.train_triggered) {
        if (auto const *vehicle = simulation::player_vehicle()) {
            reference = vehicle->EndPoints[vehicle->Direction == 0 ? 1 : 0];
            auto const speed = vehicle->Physics ? vehicle->Physics->SpeedKmh : 0.0;
            // Only the sign counts: an unlimited train-triggered launcher is active while the vehicle moves.
            reach = reach * timer_delta() * speed * 0.277;
        }
    }
    if (!launcher.CheckCondition()) {
        return false;
    }
    return reach < 0.0 || launcher.radius_squared > distance_squared(reference, launcher.location);
}

} // namespace

void fire_event_launcher(TEventLauncher const &launcher)
{
    write_log_str("Eventlauncher: " + launcher.name, log_types::generic);
    auto const *event = global_settings().shift_pressed && launcher.event2 != nullptr ? launcher.event2
                                                                                      : launcher.event1;
    if (event == nullptr) {
        return;
    }
    static command_id const queue_event = find_command_id("queueevent");
    glm::vec3 location{0.f};
    global_command_bus().post(queue_event, 0.0, 0.0, command_action::press, 0, location, event->name);
}

void region_section::check_launchers(glm::dvec3 const &camera, float radius)
{
    for (auto &cell : cells) {
        if (!cell_reaches(cell, camera, radius)) {
            continue;
        }
        for (auto *launcher : cell.launchers) {
            if (!launcher_active(*launcher, camera)) {
                continue;
            }
            // Both tests run: a launcher whose time and key both hold fires twice.
            if (launcher->CheckTime()) {
                fire_event_launcher(*launcher);
            }
            if (launcher->CheckKey()) {
                fire_event_launcher(*launcher);
            }
        }
    }
}

void world_region::trigger_launchers(basic_node const &node)
{
    if (node.name.empty() || node.name == "none" || !contains_point(node.location)) {
        return;
    }
    auto &cell = section_at(node.location).cell_at(node.location);
    for (auto const *launcher : cell.launchers) {
        if (launcher->name == node.name &&
            launcher->radius_squared > distance_squared(launcher->location, node.location) &&
            launcher->CheckCondition()) {
            fire_event_launcher(*launcher);
        }
    }
}

void world_region::check_launchers_near_camera()
{
    if (!simulation_started) {
        return;
    }
    constexpr float reach = 1000.f;
    auto const camera = global_settings().camera.position;
    for (auto *section : sections_near(camera, reach)) {
        section->check_launchers(camera, reach);
    }
}

} // namespace scene
