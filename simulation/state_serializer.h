// simulation::state_serializer: reads a scenario file into the simulation state in time slices, with its keyword handlers.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include <glm/vec3.hpp>

#include "scene/scratch_data.h"

class cParser;
class TAnimModel;
class TDynamicObject;
class TEventLauncher;
class TTrack;
class sound_source;

namespace scene {
struct node_header;
}

// Thrown when a scenario cannot be loaded; the scenario loader mode catches it.
class invalid_scenery_exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace simulation {

// What one scenario load keeps between its time slices.
struct deserializer_state {
    using handler = std::function<void(cParser &, scene::scratch_data &)>;

    deserializer_state();
    ~deserializer_state();

    std::string scenario_name; // as passed, relative to the scenery directory
    std::unique_ptr<cParser> input;
    scene::scratch_data scratch;
    std::unordered_map<std::string, handler> functionmap; // keyword -> handler
    bool empty_main_file = false; // its progress counts as complete
    std::string handler_file;     // where the running keyword's handler started, for its error report
    bool finished = false;        // the end-of-file sequence has run
};

// What a "dynamic" entry hands to vehicle creation.
struct vehicle_entry {
    std::string name;
    std::string directory;
    std::string skin;
    std::string type;
    TTrack *track = nullptr;
    double offset = 0.0; // placement offset along the track, metres
    std::string driver;
    float velocity = 0.f;
    std::string trainset;
    int load_count = 0;
    std::string load_type;
    bool reversed = false;
    std::string coupling_parameters;
};

class state_serializer {
public:
    using clock_function = std::function<std::chrono::steady_clock::time_point()>;
    // The loader's own read position and the one including the open include, both in percent.
    using progress_function = std::function<void(float own, float total)>;
    // Readies the vehicle on its track: its length in metres, 0 on failure.
    using vehicle_init_function = std::function<double(TDynamicObject &vehicle, vehicle_entry const &entry)>;

    state_serializer();
    ~state_serializer();

    // Replaces the region, makes the internal cells, opens the file; throws invalid_scenery_exception
    // when the file cannot be opened.
    std::shared_ptr<deserializer_state> deserialize_begin(std::string const &scenario_name);
    // Reads keywords for one time slice; false once the end-of-file sequence has run.
    bool deserialize_continue(std::shared_ptr<deserializer_state> state);

    // Run-time creation from node text ("node max min name type body"): the given name and location
    // hold; registered without duplicate reports.
    TAnimModel *create_model(std::string const &text, std::string const &name, glm::dvec3 const &location);
    TEventLauncher *create_eventlauncher(std::string const &text, std::string const &name, glm::dvec3 const &location);

    // Writes scenery/NAME_export.scm, NAME_export_dirty.scm and NAME_export.ctr, NAME being the
    // scenario file name without its leading '$' and extension.
    void export_as_text(std::string const &scenario_name) const;
    // One file's node sections: groups, tracks, wires, power sources and models of that dirty flag.
    void export_nodes(std::ostream &stream, bool modified) const;

    // Directive handlers.
    void deserialize_area(cParser &input, scene::scratch_data &scratch);
    void deserialize_isolated(cParser &input, scene::scratch_data &scratch);
    void deserialize_assignment(cParser &input, scene::scratch_data &scratch);
    void deserialize_atmo(cParser &input, scene::scratch_data &scratch);
    void deserialize_camera(cParser &input, scene::scratch_data &scratch);
    void deserialize_config(cParser &input, scene::scratch_data &scratch);
    void deserialize_description(cParser &input, scene::scratch_data &scratch);
    void deserialize_event(cParser &input, scene::scratch_data &scratch);
    void deserialize_lua(cParser &input, scene::scratch_data &scratch);
    void deserialize_firstinit(cParser &input, scene::scratch_data &scratch);
    void deserialize_group(cParser &input, scene::scratch_data &scratch);
    void deserialize_endgroup(cParser &input, scene::scratch_data &scratch);
    void deserialize_light(cParser &input, scene::scratch_data &scratch);
    void deserialize_origin(cParser &input, scene::scratch_data &scratch);
    void deserialize_endorigin(cParser &input, scene::scratch_data &scratch);
    void deserialize_rotate(cParser &input, scene::scratch_data &scratch);
    void deserialize_sky(cParser &input, scene::scratch_data &scratch);
    void deserialize_test(cParser &input, scene::scratch_data &scratch);
    void deserialize_time(cParser &input, scene::scratch_data &scratch);

    // Node handlers and body readers.
    void deserialize_node(cParser &input, scene::scratch_data &scratch);
    void deserialize_trainset(cParser &input, scene::scratch_data &scratch);
    void deserialize_endtrainset(cParser &input, scene::scratch_data &scratch);
    TDynamicObject *deserialize_dynamic(cParser &input, scene::scratch_data &scratch, scene::node_header const &header);
    std::unique_ptr<TAnimModel> deserialize_model(cParser &input, scene::scratch_data &scratch,
                                                  scene::node_header const &header);
    std::unique_ptr<TEventLauncher> deserialize_eventlauncher(cParser &input, scene::scratch_data &scratch,
                                                              scene::node_header const &header);
    std::unique_ptr<sound_source> deserialize_sound(cParser &input, scene::scratch_data &scratch,
                                                    scene::node_header const &header);

    // Reads tokens (lower-cased) up to and including the closing one, or to the end of the text.
    static void skip_until(cParser &input, std::string const &closing);
    // Rotation about the vertical axis by the "rotate" Y angle, then the origin offset.
    static glm::dvec3 transform(glm::dvec3 location, scene::scratch_data const &scratch);
    // "scenario.time.offset" from the scenario's hour and minute and the start settings.
    static void init_time_offset();

    // Replaceable for tests: the clock timing the slices, the progress sink, vehicle creation.
    clock_function slice_clock;
    progress_function progress;
    vehicle_init_function init_vehicle;

private:
    void fill_keyword_table(deserializer_state &state);
    void finish_load(deserializer_state &state);
    void read_node_body(cParser &input, scene::scratch_data &scratch, scene::node_header const &header,
                        std::int64_t line);
    // The file the node being read started in; its storage is kept from node to node.
    std::string node_file;
    void bake_static_model(TAnimModel &model, scene::scratch_data const &scratch);
    void close_trainset(cParser &input, scene::scratch_data &scratch, std::int64_t reported_line);
    bool replace_trainset(cParser &input);
};

} // namespace simulation
