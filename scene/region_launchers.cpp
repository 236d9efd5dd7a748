// The region's launcher services: firing a launcher, launchers at a picked node and launchers near the camera.
#include "application/application.h"
#include "core/settings.h"
#include "scene/launcher_hooks.h"
#include "scene/region_spheres.h"
#include "scene/scene_node.h"
#include "scene/world_region.h"

namespace scene {

void fire_event_launcher(TEventLauncher const &launcher) { launcher_fire(launcher); }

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
            if (launcher_check_time(*launcher)) {
                fire_event_launcher(*launcher);
            }
            if (launcher_check_key(*launcher)) {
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
    for (auto *launcher : cell.launchers) {
        if (launcher_picked_by(*launcher, node)) {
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
