// launcher_hooks: what the region asks of the event launchers in its cells; the events register it at start-up.
#pragma once

#include <glm/vec3.hpp>

class TEventLauncher;

namespace scene {
class basic_node;
}

struct launcher_hooks {
    // The launcher as a scenery node: its name and location.
    scene::basic_node &(*node)(TEventLauncher &launcher) = nullptr;
    // In reach of the camera (a train-triggered one: of the player's vehicle) and its condition holds.
    bool (*active)(TEventLauncher &launcher, glm::dvec3 const &camera) = nullptr;
    bool (*check_time)(TEventLauncher &launcher) = nullptr;
    bool (*check_key)(TEventLauncher &launcher) = nullptr;
    // Same name as the picked node, its radius reaches the node and its condition holds.
    bool (*picked_by)(TEventLauncher &launcher, scene::basic_node const &node) = nullptr;
    // Logs the launcher and posts "queueevent" for the event it launches.
    void (*fire)(TEventLauncher const &launcher) = nullptr;
};

launcher_hooks &registered_launcher_hooks();

// Each runs its hook; while nothing is registered a launcher has no node, never holds and fires nothing.
scene::basic_node *launcher_node(TEventLauncher &launcher);
bool launcher_active(TEventLauncher &launcher, glm::dvec3 const &camera);
bool launcher_check_time(TEventLauncher &launcher);
bool launcher_check_key(TEventLauncher &launcher);
bool launcher_picked_by(TEventLauncher &launcher, scene::basic_node const &node);
void launcher_fire(TEventLauncher const &launcher);
