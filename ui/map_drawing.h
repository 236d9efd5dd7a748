// What one map frame draws: the five chunk lists gathered for a view, and the driven trains' labels.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "gfx/geometry_ref.h"

class TDynamicObject;
class TTrack;

namespace scene {
class world_region;
}
namespace simulation {
class track_table;
}

namespace ui {

// In drawing order.
struct map_chunk_lists {
    std::vector<gfx::geometry_ref> sections;   // map outline of each visible section
    std::vector<gfx::geometry_ref> paths;      // around occupied tracks, up to "map.highlightdistance"
    std::vector<gfx::geometry_ref> switches;   // set branch of each switch in a visible section
    std::vector<gfx::geometry_ref> occupied;   // occupied rail tracks
    std::vector<gfx::geometry_ref> highlights; // branches the switch window hovers

    void clear();
};

// The sections in view with their switch branches, the occupied tracks and their paths, then the
// highlighted branches ({switch track, branch 1}); the lists are emptied first.
void collect_map_chunks(map_chunk_lists &lists, glm::mat4 const &view, scene::world_region const &region,
                        simulation::track_table &tracks, std::vector<std::pair<TTrack *, bool>> const &highlights);

struct train_label {
    std::string text; // 8-bit
    glm::vec2 clip{0.f}; // the vehicle's position through the view, no perspective division
};

// One label per vehicle with nothing at its rear coupler and a consist driver, inside the picture.
std::vector<train_label> train_labels(glm::mat4 const &view);
// The consist driver's train name; without one (empty or "none"), the vehicle's name in upper case.
std::string train_label_text(TDynamicObject const &vehicle);

} // namespace ui
