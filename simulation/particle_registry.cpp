// The particle registry stand-in: nothing attaches, nothing moves.
#include "simulation/particle_registry.h"

namespace simulation {

particle_table particle_registry;

bool particle_table::attach(std::string const &, glm::dvec3 const &) { return false; }

bool particle_table::attach_to_model(std::string const &name, TAnimModel *, glm::dvec3 const &offset)
{
    return attach(name, offset);
}

bool particle_table::attach_to_vehicle(std::string const &name, TDynamicObject *, glm::dvec3 const &offset)
{
    return attach(name, offset);
}

void particle_table::update() {}

void particle_table::clear() {}

} // namespace simulation
