// The scenery reader's load: its start, the keyword loop in time slices with progress, the end of the file and the errors.
#include "simulation/state_serializer.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "application/application.h"
#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/parser.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "scene/world_region.h"
#include "simulation/map_objects.h"
#include "simulation/node_group_registry.h"
#include "simulation/state_controller.h"
#include "vehicle/dynamic_object.h"

namespace simulation {

namespace {

// Loads a scenario in time slices so that progress can be shown between them. deserialize_begin
// replaces the region, creates the parser and fills the keyword table; deserialize_continue then
// takes one keyword after another and lets its handler read what follows, until the slice is used
// up or the text ends. At the end finish_load closes the node group, builds the map objects and
// saves the region cache where one is wanted. The state object carries the parser, the scratch
// data and the finished flag from call to call.
constexpr auto slice_length = std::chrono::milliseconds(200);

// No region cache is read or written for this name.
bool is_scratch_scenario(std::string const &name) { return name == "$.scn"; }

double init_vehicle_default(TDynamicObject &vehicle, vehicle_entry const &entry)
{
    return vehicle.Init(entry.name, entry.directory, entry.skin, entry.type, entry.track, entry.offset, entry.driver,
                        entry.velocity, entry.trainset, entry.load_count, entry.load_type, entry.reversed,
                        entry.coupling_parameters);
}

// The path as found on disk, split into the scenery directory and the name below it, so that
// messages name "scenery/..." files and includes resolve beside the scenario.
std::pair<std::string, std::string> scenery_source(std::string const &scenario_name)
{
    auto const &directory = global_settings().scenery_directory;
    auto const found = resolve_file_path(directory + scenario_name, path_origin::content);
    if (found.empty()) {
        return {};
    }
    // With directory "scenery/", the path "scenery/a.scn" gives "scenery/" and "a.scn". A file
    // found elsewhere is returned whole with no directory, so joining the two parts gives the
    // found path either way.
    if (found.starts_with(directory)) {
        return {directory, found.substr(directory.size())};
    }
    return {"", found};
}

bool is_empty_file(std::string const &path)
{
    // The error_code form keeps file_size from throwing; a size that cannot be read counts as not
    // empty.
    std::error_code error;
    auto const size = std::filesystem::file_size(path, error);
    return !error && size == 0;
}

} // namespace

deserializer_state::deserializer_state() = default;
deserializer_state::~deserializer_state() = default;

// The progress callable fetches the application on each call, so constructing a serializer does
// not touch it.
state_serializer::state_serializer()
    : slice_clock([] { return std::chrono::steady_clock::now(); }),
      progress([](float own, float total) { global_application().show_progress(own, total); }),
      init_vehicle(init_vehicle_default)
{
}

state_serializer::~state_serializer() = default;

std::shared_ptr<deserializer_state> state_serializer::deserialize_begin(std::string const &scenario_name)
{
    // Pointers into the old region are invalid from here on. The new region has to exist before
    // the cells are created, because they are placed only when there is one.
    delete simulation::region;
    simulation::region = new scene::world_region();
    global_state().create_internal_memcells();

    auto &settings = global_settings();
    auto state = std::make_shared<deserializer_state>();
    state->scenario_name = scenario_name;
    state->scratch.name = scenario_name;
    auto const [directory, file] = scenery_source(scenario_name);
    if (!file.empty()) {
        state->input = std::make_unique<cParser>(file, cParser::source_kind::file, directory, settings.loadtraction);
        state->empty_main_file = is_empty_file(directory + file);
    } else {
        // the parser that would say so is never made for a file that is not there
        report_error("Failed to open file \"" + settings.scenery_directory + scenario_name + "\"", log_types::generic);
    }
    // Noted before any text is read: the handlers receive this scratch data, and finish_load saves
    // no cache when one was already there.
    if (settings.file_binary_terrain && !is_scratch_scenario(scenario_name)) {
        state->scratch.terrain_cached = simulation::region->has_binary_cache(scenario_name);
    }
    node_groups().open_group();
    // The parser is null when the file was not found, so that is tested first; a stream that
    // failed to open ends in the same exception.
    if (!state->input || state->input->stream_failed()) {
        throw invalid_scenery_exception("cannot load scenery");
    }
    fill_keyword_table(*state);
    if (!settings.prepend_scn.empty()) {
        state->input->push_text(settings.prepend_scn);
    }
    return state;
}

void state_serializer::fill_keyword_table(deserializer_state &state)
{
    using member = void (state_serializer::*)(cParser &, scene::scratch_data &);
    // A keyword is recognised only if it is listed here; any other token met between statements is
    // reported as unexpected.
    static constexpr std::pair<char const *, member> keywords[] = {
        {"area", &state_serializer::deserialize_area},
        {"isolated", &state_serializer::deserialize_isolated},
        {"assignment", &state_serializer::deserialize_assignment},
        {"atmo", &state_serializer::deserialize_atmo},
        {"camera", &state_serializer::deserialize_camera},
        {"config", &state_serializer::deserialize_config},
        {"description", &state_serializer::deserialize_description},
        {"event", &state_serializer::deserialize_event},
        {"lua", &state_serializer::deserialize_lua},
        {"firstinit", &state_serializer::deserialize_firstinit},
        {"group", &state_serializer::deserialize_group},
        {"endgroup", &state_serializer::deserialize_endgroup},
        {"light", &state_serializer::deserialize_light},
        {"origin", &state_serializer::deserialize_origin},
        {"endorigin", &state_serializer::deserialize_endorigin},
        {"rotate", &state_serializer::deserialize_rotate},
        {"sky", &state_serializer::deserialize_sky},
        {"test", &state_serializer::deserialize_test},
        {"time", &state_serializer::deserialize_time},
        {"node", &state_serializer::deserialize_node},
        {"trainset", &state_serializer::deserialize_trainset},
        {"endtrainset", &state_serializer::deserialize_endtrainset},
    };
    // emplace keeps an entry that already exists, so old ones are removed first. The new handlers
    // capture this serializer, which therefore has to outlive the state.
    state.functionmap.clear();
    for (auto const &entry : keywords) {
        auto const handler = entry.second;
        state.functionmap.emplace(entry.first, [this, handler](cParser &input, scene::scratch_data &scratch) {
            (this->*handler)(input, scratch);
        });
    }
}

bool state_serializer::deserialize_continue(std::shared_ptr<deserializer_state> state)
{
    // The finished flag makes further calls harmless: finish_load is not run a second time.
    if (!state || !state->input || state->finished) {
        return false;
    }
    auto &input = *state->input;
    auto &scratch = state->scratch;
    auto const start = slice_clock();

    // An empty token means the end of the text. Each round takes a keyword here and leaves the
    // rest of the statement to its handler.
    for (auto token = input.take_string(); !token.empty(); token = input.take_string()) {
        auto const handler = state->functionmap.find(token);
        if (handler == state->functionmap.end()) {
            // Only this one token is skipped, so the words after an unknown keyword are reported
            // one by one until a known keyword turns up.
            report_error("Bad scenario: unexpected token \"" + token + "\" defined in file \"" +
                         input.current_file_name() + "\" (line " + std::to_string(input.line_number() - 1) + ")");
        } else {
            // noted now: the handler moves the parser on
            input.current_file_name(state->handler_file);
            auto const &file = state->handler_file;
            auto const line = input.line_number();
            auto const report = [&](std::string const &detail) {
                report_error("Bad scenario: failed to read \"" + token + "\" (" + detail + ") in file \"" + file +
                             "\" (line " + std::to_string(line) + ")");
            };
            // A handler that throws does not end the load; reading goes on from wherever it left
            // the parser.
            try {
                handler->second(input, scratch);
            } catch (std::exception const &error) {
                report(error.what());
            } catch (...) {
                report("unknown error");
            }
        }
        // The time is checked only between tokens, so a long handler can overrun the 200 ms, and
        // each call makes some headway however slow the machine.
        if (slice_clock() - start >= slice_length) {
            // An empty main file has no length to take a percentage of, so it is shown as 100
            // instead of asking the parser.
            auto const own = state->empty_main_file ? 100.f : static_cast<float>(input.progress_percent());
            auto const total = state->empty_main_file ? 100.f : static_cast<float>(input.total_progress_percent());
            if (progress) {
                progress(own, total);
            }
            return true;
        }
    }
    finish_load(*state);
    return false;
}

void state_serializer::finish_load(deserializer_state &state)
{
    // Set before the work below, so a later call returns false even if one of these steps throws.
    state.finished = true;
    // When nothing in the text has done the first initialisation, it is done here, before the
    // group is closed and the map built.
    if (!state.scratch.initialized) {
        deserialize_firstinit(*state.input, state.scratch);
    }
    node_groups().close_group();
    map::build_objects(node_groups());
    // the outline is renderer geometry: nothing to build without a renderer
    if (simulation::region != nullptr && global_renderer()) {
        simulation::region->build_map_outline();
    }
    auto const &settings = global_settings();
    // A cache found at the start is left as it is; only a load that had none writes one.
    if (settings.file_binary_terrain && !state.scratch.terrain_cached && !is_scratch_scenario(state.scenario_name) &&
        simulation::region != nullptr) {
        simulation::region->save_binary_cache(state.scenario_name);
    }
}

void state_serializer::skip_until(cParser &input, std::string const &closing)
{
    // The closing token is consumed as well, so reading goes on after it. If it never comes, the
    // rest of the text is skipped.
    for (auto token = input.take_string(); !token.empty() && token != closing; token = input.take_string()) {
    }
}

} // namespace simulation
