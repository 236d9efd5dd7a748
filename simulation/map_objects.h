// The objects the map panel shows, each giving one marker vertex, and the list built after loading.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "gfx/mesh_vertex.h"

namespace map {

// Stand-in until the map objects are built: the base with its marker and the list; no kinds and no
// `build_objects` yet, so the list stays empty unless a caller fills it.
class map_object {
public:
    virtual ~map_object() = default;
    // Position = location; the texture coordinates tell the kind and state of the object.
    virtual gfx::mesh_vertex marker_vertex() const = 0;

    std::string name;
    glm::vec3 location{};
};

// Emptied at the start of each build.
extern std::vector<std::shared_ptr<map_object>> object_list;

} // namespace map
