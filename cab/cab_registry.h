// simulation::cab_registry: the driver cabs by the name of their vehicle, and their per-step pass.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "cab/driver_cab.h"
#include "scene/named_registry.h"

namespace simulation {

class cab_table : public named_registry<TDriverCab> {
public:
    // Once per simulation step with the step's delta, seconds: updates every cab, deletes the
    // flagged ones and, without networking, every cab but the player's.
    void update(double dt);
    // The same pass with another step in place of TDriverCab::Update.
    void update(double dt, std::function<void(TDriverCab &, double)> const &step);
    // The first cab, in registry order, whose id is the id's low 16 bits; null for 0. Cabs passed
    // on the way get their ids.
    TDriverCab *find_by_network_id(int id);
    // Deletes the cab kept under the name and forgets the name; nothing for an unknown name.
    void remove(std::string_view name);
    // Empties the name's slot and forgets the name, handing the cab back undeleted (null for an
    // unknown name or an empty slot); a caller that drops it deletes it.
    std::unique_ptr<TDriverCab> erase_name(std::string_view name);

private:
    // Deletes the cab in the (non-empty) slot and forgets its vehicle's name where it names this slot.
    void delete_slot(std::size_t position);
};

extern cab_table cab_registry;

} // namespace simulation
