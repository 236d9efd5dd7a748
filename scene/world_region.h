// Stand-in until the scene issue: the scene region of the loaded scenario, without sections yet.
#pragma once

namespace scene {

class world_region {
public:
    world_region() = default;
    ~world_region();
    world_region(world_region const &) = delete;
    world_region &operator=(world_region const &) = delete;
};

} // namespace scene

namespace simulation {
// The current scene region; null when no scenario is loaded.
extern scene::world_region *region;
} // namespace simulation
