// Stand-in until the simulation-state issue: the global simulation state that loads scenarios and runs the simulation commands.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

class cParser;

// Thrown when a scenario cannot be loaded; the scenario loader mode catches it.
class invalid_scenery_exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace simulation {

// False from the entry of the scenario loader until the first update of the driving or editor mode.
extern bool is_ready;

// What one scenario load keeps between its time slices.
struct deserializer_state {
    std::string scenario_name;
    std::unique_ptr<cParser> input;
    deserializer_state();
    ~deserializer_state();
};

// Reads only the scenario's "config" blocks so far; everything else in the file is skipped.
class state_controller {
public:
    // Opens "scenery/" + name (a content path); throws invalid_scenery_exception when it cannot.
    std::shared_ptr<deserializer_state> load_begin(std::string const &scenario_name);
    // Reads the whole file in one slice; false when done.
    bool load_continue(std::shared_ptr<deserializer_state> &state);
    // Runs the commands addressed to the simulation: "pausetoggle", "focuspauseset",
    // "debugtoggle" and "quitsimulation"; the rest are dropped.
    void execute_commands();
};

state_controller &global_state();

} // namespace simulation
