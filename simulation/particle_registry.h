// simulation::particle_registry: the smoke and steam sources of the world.
#pragma once

#include <string>

#include <glm/vec3.hpp>

class TAnimModel;
class TDynamicObject;

namespace simulation {

// Stand-in until the particle issue: no definitions exist, so nothing attaches and nothing updates.
class particle_table {
public:
    // False: no source definition can be found yet.
    bool attach(std::string const &name, glm::dvec3 const &offset);
    bool attach_to_model(std::string const &name, TAnimModel *model, glm::dvec3 const &offset);
    bool attach_to_vehicle(std::string const &name, TDynamicObject *vehicle, glm::dvec3 const &offset);
    // Per frame.
    void update();
    // Drops every source (exit).
    void clear();
};

extern particle_table particle_registry;

} // namespace simulation
