// simulation::particle_registry: the smoke and steam sources of the world and the cached definitions.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "simulation/smoke_source.h"

namespace simulation {

class particle_table {
public:
    // Attaches a source of the named definition; false when the definition cannot be found.
    bool attach(std::string const &name, glm::dvec3 const &offset);
    bool attach_to_model(std::string const &name, TAnimModel *model, glm::dvec3 const &offset);
    bool attach_to_vehicle(std::string const &name, TDynamicObject *vehicle, glm::dvec3 const &offset);
    // The cached template of "data/" + name + ".txt", read on first use; null when missing.
    smoke_source const *find_definition(std::string const &name);
    // Drops every source the model owns (the model is being destroyed).
    void remove_owned_by(TAnimModel const *model);
    // Per frame, with the simulation delta; nothing while it is 0.
    void update();
    // Drops every source and definition (exit).
    void clear();

    std::vector<smoke_source> const &sources() const { return sources_; }
    std::vector<smoke_source> &sources() { return sources_; }

private:
    std::unordered_map<std::string, smoke_source> definitions;
    std::vector<smoke_source> sources_;
};

extern particle_table particle_registry;

} // namespace simulation
