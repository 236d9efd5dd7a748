// simulation::state_controller: the one object that loads the scenario, steps the world and keeps the internal cells.
#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "simulation/state_serializer.h"

class TAnimModel;
class TMemCell;

// The settings own the flag (core/settings.h); the simulation names it too.
extern bool debug_mode;

namespace simulation {

// False from the entry of the scenario loader until the first update of the driving or editor mode.
extern bool is_ready;
// Flipped by "debugtoggle"; the time-jump commands act only while it is set.
using ::debug_mode;

class state_controller {
public:
    state_controller();
    ~state_controller();

    // Starts reading "scenery/" + name (a content path); throws invalid_scenery_exception when it cannot.
    std::shared_ptr<deserializer_state> load_begin(std::string const &scenario_name);
    // Reads for one time slice; false once the whole file is read.
    bool load_continue(std::shared_ptr<deserializer_state> &state);
    // Writes the world back as scenery text (the export files of the scenario).
    void export_scenery(std::string const &scenario_name);

    // One model from the text of a "model" node, registered and placed; null when it fails.
    TAnimModel *spawn_model(std::string const &text, std::string const &name, glm::dvec3 const &location);
    // Takes the model out of its region cell and node group, destroys it and empties its registry slot.
    void remove_model(TAnimModel *model);

    // Drains the simulation's commands and runs each press or repeat in order. The consist commands
    // ("consistreleaser", "trainsetmove", "resetconsist", "consistteleport") wait for the vehicles'
    // couplings and are dropped so far.
    void execute_commands();

    // One simulation step of n sub-steps of dt seconds; nothing at all when dt is 0.
    void update(double dt, int n);

    // "__simulation.weather", "__simulation.time" and "__simulation.date", registered and placed.
    void create_internal_memcells();
    // Takes what a script wrote into the weather cell, then shows the values in force in all three.
    void update_internal_memcells();
    // Forgets the cell values kept from the previous update (the teardown calls it).
    void clear_memcell_copies();

    state_serializer serializer;

private:
    // The internal cells as the previous update left them; null until then.
    std::shared_ptr<TMemCell> weather_copy;
    std::shared_ptr<TMemCell> time_copy;
    std::shared_ptr<TMemCell> date_copy;
};

state_controller &global_state();

} // namespace simulation
