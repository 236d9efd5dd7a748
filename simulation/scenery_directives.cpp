// The scenery directives: circuits, assignments, weather, camera presets, settings, events, groups, origins, time and first-init.
#include "simulation/state_serializer.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/parser.h"
#include "core/parser_numbers.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "events/script_hooks.h"
#include "scene/isolated.h"
#include "scene/track.h"
#include "scene/world_region.h"
#include "simulation/node_group_registry.h"
#include "simulation/registries.h"
#include "simulation/scenario_clock.h"
#include "simulation/scene_environment.h"

namespace simulation {

namespace {

// Each method takes one directive's tokens from the parser and applies them to the global
// settings, the registries or the scratch data of the load. origin and rotate change the placement
// that transform gives to points read after them. time sets the clock and the time offset at once;
// firstinit binds the loaded tracks, traction, events and memory cells, and works out the offset
// itself when no time directive came before it.
constexpr double preset_degrees_to_radians = 0.017453292519943295;
// Single precision on purpose of transform: angle, sine and cosine are computed as float and
// widened afterwards, so a double here would shift rotated points slightly.
constexpr float point_degrees_to_radians = 0.017453292f;

// Scenery overcast is a number or the directive is broken: a leading '+' or '-' and digits.
bool read_leading_float(std::string const &token, float &value)
{
    auto const *first = token.data();
    auto const *last = token.data() + token.size();
    // from_chars takes a leading minus but not a plus, so the plus is stepped over: "+0.5" reads
    // as 0.5.
    if (first != last && *first == '+') {
        ++first;
    }
    auto const [end, error] = std::from_chars(first, last, value);
    // Text after the number is accepted, while a token without a number or with one out of range
    // fails. from_chars also reads "inf" and "nan", which is why deserialize_atmo tests for a
    // finite value as well.
    return end != first && error == std::errc{};
}

// Saturates before narrowing: "-5" gives 0 and "70000" gives 65535, where a plain cast would wrap
// to 4464.
std::uint16_t saturated_u16(std::string const &token)
{
    auto const value = token_to_int(token);
    return static_cast<std::uint16_t>(value < 0 ? 0 : (value > 0xffff ? 0xffff : value));
}

} // namespace

void state_serializer::deserialize_area(cParser &input, scene::scratch_data & /*scratch*/)
{
    // The first name is the parent, the others up to "endarea" its children. Circuits are created
    // on demand, so an area may name circuits that come later in the scenery.
    auto *const area = TIsolated::FindOrCreate(input.take_string());
    for (auto token = input.take_string(); !token.empty() && token != "endarea"; token = input.take_string()) {
        auto *const child = TIsolated::FindOrCreate(token);
        // An area that lists itself would become its own parent.
        if (child != area) {
            child->Area = area;
        }
    }
}

void state_serializer::deserialize_isolated(cParser &input, scene::scratch_data & /*scratch*/)
{
    auto *const circuit = TIsolated::FindOrCreate(input.take_string());
    for (auto token = input.take_string(); !token.empty() && token != "endisolated"; token = input.take_string()) {
        // The lookup happens at once, so a track has to stand before the directive that names it;
        // an unknown one is reported and the rest of the list still read.
        if (auto *const track = track_registry.find(token)) {
            track->Isolated.push_back(circuit);
        } else {
            report_error("Bad scenario: track \"" + token + "\" not found");
        }
    }
}

void state_serializer::deserialize_assignment(cParser &input, scene::scratch_data &scratch)
{
    for (auto language = input.take_string(); !language.empty() && language != "endassignment";
         language = input.take_string()) {
        auto text = input.take_string();
        // Entries are pairs of language and text. A language without a text would otherwise take
        // the end word as its text and read on into the next directive.
        if (text == "endassignment") {
            break;
        }
        transliterate_polish(text);
        // The first text for a language stays; a repeated language does not replace it.
        scratch.trainset.assignment.try_emplace(language, text);
    }
}

void state_serializer::deserialize_atmo(cParser &input, scene::scratch_data & /*scratch*/)
{
    auto &settings = global_settings();
    input.fetch_tokens(3); // the fog colour, not used
    auto const near_end = input.take_double();
    auto const far_end = input.take_double();
    // Tests the fog end in force before this directive, so it must precede the assignment below,
    // which leaves a value of at least 10.
    if (settings.fog_end != 0.f) {
        input.fetch_tokens(3);
    }
    auto const fog = random_uniform_sim(std::min(near_end, far_end), std::max(near_end, far_end));
    // The two ends may come in either order: 2000 and 500 draw from 500 to 2000. NaN needs its own
    // branch because clamp would pass it through.
    settings.fog_end = static_cast<float>(std::isnan(fog) ? 10.0 : std::clamp(fog, 10.0, 25000.0));

    auto const token = input.take_string();
    // The overcast is optional; without it the previous overcast and weather stay.
    if (token.empty() || token == "endatmo") {
        return;
    }
    float overcast = 0.f;
    if (!read_leading_float(token, overcast) || !std::isfinite(overcast)) {
        // the overcast in force stays; the keyword loop reports the directive with its own line
        skip_until(input, "endatmo");
        throw std::invalid_argument("overcast \"" + token + "\" is not a number");
    }
    if (overcast < 0.f) {
        // A negative overcast asks for a random one up to its magnitude, at most 2: -0.5 draws
        // from 0 to 0.5, -3 from 0 to 2.
        overcast = static_cast<float>(random_uniform_sim(0.0, std::min(std::fabs(overcast), 2.f)));
    }
    settings.overcast = overcast;
    global_environment().set_weather_name();
    skip_until(input, "endatmo");
}

void state_serializer::deserialize_camera(cParser &input, scene::scratch_data & /*scratch*/)
{
    auto &settings = global_settings();
    glm::dvec3 position{};
    glm::dvec3 angles{};
    int index = -1; // the next preset unless a seventh token says otherwise
    int count = 0;
    auto token = input.take_string();
    for (; !token.empty() && token != "endcamera"; token = input.take_string(), ++count) {
        if (count < 3) {
            // Preset positions are taken as written; the current origin and rotation are not
            // applied.
            position[count] = token_to_double(token);
        } else if (count < 6) {
            angles[count - 3] = token_to_double(token);
        } else if (count == 6) {
            index = token_to_int(token);
        }
    }
    // Exactly six numbers before the end word mean preset 0. Input that breaks off after six
    // leaves -1 and so takes the next preset.
    if (count == 6 && token == "endcamera") {
        index = 0; // the seventh token was "endcamera" itself
    }
    if (index < 0) {
        // Follows the preset stored last: after preset 2, an index of -1 stores into 3.
        index = settings.camera_preset_index + 1;
    }
    // Beyond the last slot the preset is dropped and camera_preset_index keeps its value.
    if (index < 0 || index >= static_cast<int>(settings.free_camera_positions.size())) {
        return;
    }
    settings.free_camera_positions[static_cast<std::size_t>(index)] = position;
    settings.free_camera_angles[static_cast<std::size_t>(index)] = angles * preset_degrees_to_radians;
    settings.camera_preset_index = index;
}

void state_serializer::deserialize_config(cParser &input, scene::scratch_data & /*scratch*/)
{
    global_settings().parse(input, sim_settings::origin::scenario);
}

void state_serializer::deserialize_description(cParser &input, scene::scratch_data & /*scratch*/)
{
    skip_until(input, "enddescription");
}

void state_serializer::deserialize_event(cParser &input, scene::scratch_data &scratch)
{
    auto event = make_event(input);
    // The body is skipped so that its tokens do not reach the keyword loop as directives.
    if (event == nullptr) {
        skip_until(input, "endevent");
        return;
    }
    event->deserialize(input, scratch);
    // Taken before the move empties event, and used only when the registry accepted it.
    auto *const kept = event.get();
    if (event_registry.insert(std::move(event))) {
        node_groups().insert_event(node_groups().current_group(), kept);
    }
}

void state_serializer::deserialize_lua(cParser &input, scene::scratch_data & /*scratch*/)
{
    auto const path = global_settings().scenery_directory + input.take_string(false);
    if (!is_path_inside_data_tree(path)) {
        resolve_file_path(path, path_origin::content); // reports the refusal
        return;
    }
    script_run_file(path);
}

void state_serializer::deserialize_firstinit(cParser & /*input*/, scene::scratch_data &scratch)
{
    // A repeated directive does nothing, so the binding passes below run once per scratch.
    if (scratch.initialized) {
        return;
    }
    // While terrain_cached is set, the node readers skip terrain in the text; this load supplies
    // it instead.
    if (scratch.terrain_cached && region != nullptr) {
        region->load_binary_cache(scratch.name);
    }
    track_registry.bind_after_load();
    traction_registry.connect_after_load();
    event_registry.init_events();
    event_registry.init_launchers();
    memcell_registry.bind_tracks();
    if (!scratch.time_initialized) {
        init_time_offset();
    }
    scratch.initialized = true;
}

void state_serializer::deserialize_group(cParser & /*input*/, scene::scratch_data & /*scratch*/)
{
    node_groups().open_group();
}

void state_serializer::deserialize_endgroup(cParser & /*input*/, scene::scratch_data & /*scratch*/)
{
    node_groups().close_group();
}

void state_serializer::deserialize_light(cParser &input, scene::scratch_data & /*scratch*/)
{
    skip_until(input, "endlight");
}

void state_serializer::deserialize_origin(cParser &input, scene::scratch_data &scratch)
{
    auto const offset = read_dvec3(input);
    auto const top = scratch.origins.empty() ? glm::dvec3{} : scratch.origins.top();
    // The stack holds sums, not single offsets: 100 0 0 and then 10 0 5 inside it put 110 0 5 on
    // top. transform therefore adds just the top, and one pop restores the outer origin.
    scratch.origins.push(top + offset);
}

void state_serializer::deserialize_endorigin(cParser &input, scene::scratch_data &scratch)
{
    if (scratch.origins.empty()) {
        report_error("Bad origin: endorigin instruction with empty origin stack in file \"" + input.current_file_name() +
                     "\" (line " + std::to_string(input.line_number() - 1) + ")");
        return;
    }
    scratch.origins.pop();
}

void state_serializer::deserialize_rotate(cParser &input, scene::scratch_data &scratch)
{
    // Replaces the previous rotation instead of adding to it. transform turns points by y alone; x
    // and z reach the angles of model instances.
    scratch.rotation.x = input.take_float();
    scratch.rotation.y = input.take_float();
    scratch.rotation.z = input.take_float();
}

void state_serializer::deserialize_sky(cParser &input, scene::scratch_data & /*scratch*/)
{
    global_settings().skyenabled = input.take_string();
    skip_until(input, "endsky");
}

void state_serializer::deserialize_test(cParser &input, scene::scratch_data & /*scratch*/)
{
    skip_until(input, "endtest");
}

void state_serializer::deserialize_time(cParser &input, scene::scratch_data &scratch)
{
    auto const token = input.take_string();
    auto const colon = token.find(':');
    // "6:30" sets hour 6 and minute 30. Without a colon the whole token is the hour and the minute
    // keeps its earlier value.
    scenario_clock::hour = saturated_u16(token.substr(0, colon));
    if (colon != std::string::npos) {
        scenario_clock::minute = saturated_u16(token.substr(colon + 1));
    }
    skip_until(input, "endtime");
    scratch.time_initialized = true;
    init_time_offset();
}

glm::dvec3 state_serializer::transform(glm::dvec3 location, scene::scratch_data const &scratch)
{
    if (scratch.rotation != glm::vec3{}) {
        auto const angle = scratch.rotation.y * point_degrees_to_radians;
        auto const c = static_cast<double>(std::cos(angle));
        auto const s = static_cast<double>(std::sin(angle));
        // Rotation about the vertical axis, before the origin is added: at 90 degrees the point 1
        // 0 0 becomes 0 0 -1. The origin itself is not rotated.
        location = {c * location.x + s * location.z, location.y, c * location.z - s * location.x};
    }
    if (!scratch.origins.empty()) {
        location += scratch.origins.top();
    }
    return location;
}

// The offset is in hours, from the scenario's time to the wanted one. For a scenario at 6:30, a
// starting stamp of 14:00 UTC gives 7.5 and an override of 5.0 gives -1.5. The stamp has
// precedence; with neither setting in use the offset stays as it was.
void state_serializer::init_time_offset()
{
    auto &settings = global_settings();
    double const scenario_minutes = scenario_clock::hour * 60.0 + scenario_clock::minute;
    if (settings.scenario_time_current) {
        auto const stamp = static_cast<std::time_t>(settings.starting_timestamp);
        std::tm broken{};
        // A stamp whose year cannot be represented leaves the offset unchanged.
        if (gmtime_r(&stamp, &broken) == nullptr) {
            return;
        }
        settings.scenario_time_offset =
            static_cast<float>(((broken.tm_hour - scenario_clock::hour) * 60.0 + broken.tm_min - scenario_clock::minute) / 60.0);
    } else if (!std::isnan(settings.scenario_time_override)) {
        settings.scenario_time_offset =
            static_cast<float>((settings.scenario_time_override * 60.0 - scenario_minutes) / 60.0);
    }
}

} // namespace simulation
