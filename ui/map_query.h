// The map objects the UI makes (obstacles, AI trains) and the radius query over all of them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "simulation/map_objects.h"

class TAutoDriver;
class TDynamicObject;

namespace map {

// A model the user placed from the map.
class obstacle : public map_object {
public:
    gfx::mesh_vertex marker_vertex() const override;

    std::string node_name; // the scenery node to delete
};

// An AI-driven consist, made afresh by each query; the place is read from the vehicle.
class vehicle : public map_object {
public:
    gfx::mesh_vertex marker_vertex() const override;

    TDynamicObject *dynamic = nullptr;
};

// Hits ordered by squared distance, nearest first; one object per distance.
using hit_set = std::map<float, std::shared_ptr<map_object>>;

// The objects of object_list and the AI trains closer than the radius; a NaN y tests horizontally.
// A train is found at its last vehicle, once per consist.
hit_set query(glm::vec3 point, float radius);

// The driver of the vehicle's consist (the controlling one, else its own); null when none.
TAutoDriver const *consist_driver(TDynamicObject const &vehicle);

} // namespace map
