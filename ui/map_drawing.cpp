// Gathering the map's chunk lists and its train labels.
#include "ui/map_drawing.h"

#include <cmath>

#include "core/frustum.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "scene/world_region.h"
#include "simulation/registries.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace ui {

namespace {

// The driver in control of the consist goes before the vehicle's own; the result is null when the
// vehicle has neither.
TAutoDriver const *consist_driver(TDynamicObject const &vehicle) {
    return vehicle.ControllingDriver != nullptr ? vehicle.ControllingDriver : vehicle.Driver.get();
}

} // namespace

// Clearing leaves the vectors their capacity, so gathering anew for the next frame seldom
// allocates.
void map_chunk_lists::clear() {
    sections.clear();
    paths.clear();
    switches.clear();
    occupied.clear();
    highlights.clear();
}

void collect_map_chunks(map_chunk_lists &lists, glm::mat4 const &view, scene::world_region const &region,
                        simulation::track_table &tracks, std::vector<std::pair<TTrack *, bool>> const &highlights) {
    lists.clear();
    frustum volume;
    // The map's matrix already leads from the world to clip space in one step, so the second
    // matrix is the identity.
    volume.calculate(view, glm::mat4(1.f));
    for (auto const &section : region.sections) {
        // The region's section table has empty slots, and a section without an outline is left out
        // together with its switches.
        if (!section || section->map_outline.is_null()) {
            continue;
        }
        auto const &centre = section->centre;
        if (volume.sphere_inside(static_cast<float>(centre.x), static_cast<float>(centre.y),
                                 static_cast<float>(centre.z), section->radius) > 0.f) {
            lists.sections.push_back(section->map_outline);
            section->collect_switch_chunks(lists.switches);
        }
    }
    // Occupied tracks are taken from the whole track table, not just from the sections in view.
    for (std::size_t index = 0; index < tracks.size(); ++index) {
        auto *track = tracks.at(index);
        // most tracks are free: skip them before the call reads the rest of the piece
        if (track != nullptr && !track->VehicleList.empty()) {
            track->CollectOccupiedPath(lists.occupied, lists.paths);
        }
    }
    for (auto const &[track, branch] : highlights) {
        if (track != nullptr) {
            track->CollectSwitchChunk(lists.highlights, branch ? 1 : 0);
        }
    }
}

std::string train_label_text(TDynamicObject const &vehicle) {
    auto const *driver = consist_driver(vehicle);
    if (driver != nullptr) {
        auto const &name = driver->Timetable().TrainName;
        // The comparison is exact: "none" falls through to the vehicle's name, but "None" would be
        // shown as a train name.
        if (!name.empty() && name != "none") {
            return name;
        }
    }
    return to_upper_copy(vehicle.Name);
}

std::vector<train_label> train_labels(glm::mat4 const &view) {
    std::vector<train_label> labels;
    auto const &registry = simulation::vehicles();
    for (std::size_t index = 0; index < registry.size(); ++index) {
        auto const *vehicle = registry.at(index);
        // Three vehicles coupled front to rear and facing the same way give one label, at the last
        // of them, because the other two have something at their rear.
        if (vehicle == nullptr || vehicle->CoupledRear(~0) != nullptr || consist_driver(*vehicle) == nullptr) {
            continue;
        }
        auto const clip = view * glm::vec4(glm::vec3(vehicle->Position), 1.f);
        // Written as negated comparisons so that a NaN position is skipped too; a vehicle exactly
        // on the edge, at 1, still gets its label.
        if (!(std::abs(clip.x) <= 1.f) || !(std::abs(clip.y) <= 1.f)) {
            continue;
        }
        labels.push_back({train_label_text(*vehicle), {clip.x, clip.y}});
    }
    return labels;
}

} // namespace ui
