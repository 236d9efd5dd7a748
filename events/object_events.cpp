// Reading, binding, running and writing back the scenery-object event kinds.
#include "events/object_events.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <ostream>
#include <utility>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/number_text.h"
#include "core/parser.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "core/word_text.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "gfx/gfx_renderer.h"
#include "core/external_report_hooks.h"
#include "resources/submodel.h"
#include "scene/traction.h"
#include "scene/traction_power_source.h"
#include "scene/track.h"
#include "simulation/registries.h"
#include "vehicle/anim_model.h"

namespace {

// Reads, binds, runs and writes back the event kinds that act on scenery objects or global
// settings. A kind's deserialize_type takes its words in a fixed order and run_type later applies
// the stored values; the kinds with targets first look them up by name in init, and their run_type
// passes over targets left null. The readers share one convention: an empty word or a tail keyword
// ends the kind's text and is left current in the parser for the common reader. A reader that has
// taken its last word therefore fetches one more before returning.
bool is_own_word(std::string const &token)
{
    return !token.empty() && !basic_event::is_tail_keyword(token);
}

// The kind's first word: the common reader may hand over with the word after the targets
// already fetched or still to fetch.
bool first_own_word(cParser &input)
{
    if (input.peek().empty()) {
        input.fetch_tokens(1);
    }
    return is_own_word(input.peek());
}

// Fetches the next word and says whether it belongs to the kind; anything else stays current.
bool next_own_word(cParser &input)
{
    input.fetch_tokens(1);
    return is_own_word(input.peek());
}

// Takes the word that is already current, so the caller must first have checked it with
// first_own_word or next_own_word. The text_from_word step is the counterpart of write_text_word
// in write_name.
std::string pop_name(cParser &input)
{
    std::string name;
    input.pop_string(name);
    return text_from_word(std::move(name));
}

void write_name(std::ostream &stream, std::string const &name)
{
    write_text_word(stream, name);
    stream << ' ';
}

void write_number(std::ostream &stream, double value)
{
    write_shortest(stream, value);
    stream << ' ';
}

// Kept apart from the double overload because widening adds digits: 0.1f as a double is about
// 0.10000000149.
void write_number(std::ostream &stream, float value)
{
    write_shortest(stream, value);
    stream << ' ';
}

// The number goes through std::to_string because a stream with a grouping locale could write 1000
// as "1,000", which would not read back.
void write_integer(std::ostream &stream, int value)
{
    stream << std::to_string(value) << ' ';
}

// Reads one float of the kind's text when there is one, then fetches the word after it.
void read_single_float(cParser &input, float &value)
{
    if (first_own_word(input)) {
        input.pop_float(value);
        input.fetch_tokens(1);
    }
}

// The cast is unchecked, so Node must be the type held by the registry that init bound the targets
// from.
template <typename Node>
Node *bound(event_target const &target)
{
    return static_cast<Node *>(target.object);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// animation

animation_event::~animation_event() = default;

// Reads the kind word, the submodel name and then the numbers. "rotate arm 0 90 0 5" gives kind 1,
// submodel "arm", target (0, 90, 0) and speed 5. Text that ends early leaves the remaining fields
// as they were.
void animation_event::deserialize_type(cParser &input, scene::scratch_data &)
{
    if (!first_own_word(input)) {
        return;
    }
    auto const word = input.peek();
    if (word == "rotate") {
        animation_kind = 1;
    } else if (word == "translate") {
        animation_kind = 2;
    } else if (word == "digital") {
        animation_kind = 8;
    } else if (word.size() >= 4 && word.ends_with(".vmd")) {
        animation_kind = 4;
        data_file = word;
        load_data_file(word);
    } else {
        return; // not an animation word: the common reader skips the rest
    }
    // The word has only been peeked at so far; it has to be taken before the next one is fetched.
    std::string consumed;
    input.pop_string(consumed);
    if (!next_own_word(input)) {
        return;
    }
    submodel_name = pop_name(input);
    for (auto &value : animation_values) {
        if (!next_own_word(input)) {
            return;
        }
        input.pop_double(value);
    }
    input.fetch_tokens(1);
}

// The old data is dropped first and the new data is stored only after a complete read, so each
// early return leaves a null buffer with size 0. None of these returns reports an error here.
void animation_event::load_data_file(std::string const &file_name)
{
    data.reset();
    data_size = 0;
    // A name that is absolute or climbs out is refused as written, not hidden under "models/".
    auto const wanted = is_path_inside_data_tree(file_name) ? "models/" + file_name : file_name;
    auto const path = resolve_file_path(wanted, path_origin::content);
    if (path.empty()) {
        return;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return;
    }
    auto const size = std::filesystem::file_size(path, error);
    if (error || size == 0) {
        return;
    }
    // The size comes from the file on disk, so a failed allocation is turned into a null check
    // instead of an exception that would stop the loading.
    std::unique_ptr<std::byte[]> bytes(new (std::nothrow) std::byte[size]);
    if (!bytes) {
        return;
    }
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char *>(bytes.get()), static_cast<std::streamsize>(size));
    // A file that became shorter after its size was taken fails here, and the partly filled buffer
    // is freed on return.
    if (!file || static_cast<std::uint64_t>(file.gcount()) != size) {
        return;
    }
    data = std::move(bytes);
    data_size = size;
}

void animation_event::init()
{
    bind_targets_in(simulation::model_registry, "model instance", true);
    // A data file animation addresses no single submodel, so it needs no containers.
    if (animation_kind == 4) {
        return;
    }
    // Emptied so that a second init does not list the same container twice, which would start its
    // animation twice per run.
    containers.clear();
    for (auto const &target : targets) {
        auto *model = bound<TAnimModel>(target);
        if (model == nullptr) {
            continue;
        }
        auto const container = model->GetContainer(submodel_name);
        // One model without the submodel disables the whole event, and the targets after it are
        // not bound.
        if (!container) {
            ignored = true;
            report_error("Bad event: \"" + name + "\" (type: " + type() + ") can't find submodel " + submodel_name +
                             " in model instance \"" + model->name + "\"",
                         log_types::generic);
            return;
        }
        if (auto *node = container->SubModel()) {
            node->flags |= submodel_flags::animated;
        }
        // A completion event that is already set is kept, so several animation events may share a
        // container. For model "gate1" and submodel "arm" the event looked up is "gate1.arm:done";
        // having none is allowed.
        if (container->CompletionTarget() == nullptr) {
            if (auto *done = simulation::event_registry.find_event(model->name + "." + submodel_name + ":done")) {
                container->SetCompletionTarget(done);
            }
        }
        // Stored as a weak reference: the event does not keep the container alive, and run_type
        // has to lock it before use.
        containers.emplace_back(container);
    }
}

void animation_event::run_type()
{
    write_log("Type: Animation", log_types::generic);
    // Containers that have gone since the last run are removed here, so the list does not keep
    // dead entries.
    std::erase_if(containers, [](auto const &entry) { return entry.expired(); });
    // The first three numbers are the target of the rotation or translation and the fourth is its
    // speed.
    glm::dvec3 const target{animation_values[0], animation_values[1], animation_values[2]};
    double const speed = animation_values[3];
    for (auto const &entry : containers) {
        auto const container = entry.lock();
        if (!container) {
            continue;
        }
        if (animation_kind == 1) {
            container->SetRotateAnim(target, speed);
        } else if (animation_kind == 2) {
            container->SetTranslateAnim(target, speed);
        }
    }
}

void animation_event::export_type(std::ostream &stream) const
{
    switch (animation_kind) {
    case 1: stream << "rotate "; break;
    case 2: stream << "translate "; break;
    // Writes the name as it was read, without the "models/" folder that load_data_file puts in
    // front, so reading it back does not add the folder twice.
    case 4: write_name(stream, data_file); break;
    case 8: stream << "digital "; break;
    default: stream << "none "; break;
    }
    write_name(stream, submodel_name);
    for (double const value : animation_values) {
        write_number(stream, value);
    }
}

// ---------------------------------------------------------------------------------------------
// lights

lights_event::lights_event()
{
    // NaN marks a light without a given state. No ordinary number could do so, since 0 is a state
    // and -1 already means "leave unchanged".
    light_states.fill(std::numeric_limits<float>::quiet_NaN());
}

void lights_event::deserialize_type(cParser &input, scene::scratch_data &)
{
    std::size_t count = 0;
    for (bool more = first_own_word(input); more; more = next_own_word(input)) {
        float value = 0.f;
        input.pop_float(value);
        // Surplus values are still taken from the parser, each with its own report, so that
        // reading ends at the tail word and not in the middle of the numbers.
        if (count < light_states.size()) {
            light_states[count] = value;
        } else {
            report_error("Bad event: \"" + name + "\" (type: " + type() + ") with more than " +
                             std::to_string(light_states.size()) + " parameters",
                         log_types::generic);
        }
        ++count;
    }
}

void lights_event::init()
{
    bind_targets_in(simulation::model_registry, "model instance", true);
}

void lights_event::run_type()
{
    for (auto const &target : targets) {
        auto *model = bound<TAnimModel>(target);
        if (model == nullptr) {
            continue;
        }
        // For the text "1 -1 0" light 0 is set to 1, light 1 keeps its state, light 2 is set to 0,
        // and the NaN at index 3 ends the loop.
        for (unsigned int index = 0; index < light_states.size(); ++index) {
            float const state = light_states[index];
            if (std::isnan(state)) {
                break;
            }
            if (state == -1.f) {
                continue; // keeps the light as it is
            }
            model->SetLightState(index, state);
        }
    }
}

void lights_event::export_type(std::ostream &stream) const
{
    for (float const state : light_states) {
        if (std::isnan(state)) {
            break;
        }
        write_number(stream, state);
    }
}

// ---------------------------------------------------------------------------------------------
// texture

void texture_event::deserialize_type(cParser &input, scene::scratch_data &)
{
    if (!first_own_word(input)) {
        return;
    }
    int slot = 0;
    input.pop_int(slot);
    // The absolute value of INT_MIN does not fit in an int, so std::abs would be undefined for it.
    // The sign is dropped before the clamp: -3 gives slot 3, 0 gives 1 and 9 gives 4.
    int const magnitude = slot == INT_MIN ? INT_MAX : std::abs(slot);
    skin_slot = std::clamp(magnitude, 1, 4);
    if (!next_own_word(input)) {
        return;
    }
    material_name = pop_name(input);
    if (!next_own_word(input)) {
        return;
    }
    data_cell_name = pop_name(input);
    input.fetch_tokens(1);
}

void texture_event::init()
{
    bind_targets_in(simulation::model_registry, "model instance", true);
    data_cell = nullptr;
    if (data_cell_name == "none") {
        return;
    }
    data_cell = simulation::memcell_registry.find(data_cell_name);
    // A missing cell is reported but does not disable the event; resolved_material_name then
    // returns the plain material name.
    if (data_cell == nullptr) {
        report_error("Bad event: \"" + name + "\" (type: " + type() + ") can't find memory cell \"" + data_cell_name +
                         "\"",
                     log_types::generic);
    }
}

// Lets the parser fill the cell's text and values into the material name as parameters. The values
// are written without decimals, so 3.0 goes in as "3". This happens at each run, so the same event
// can pick another material once the cell has changed.
std::string texture_event::resolved_material_name() const
{
    if (data_cell == nullptr) {
        return material_name;
    }
    cParser parser(material_name, cParser::source_kind::text, "", false,
                   {data_cell->text, to_string_fixed(data_cell->value1, 0), to_string_fixed(data_cell->value2, 0)});
    parser.expand_includes = false; // a material name, not scenery: "include" is no directive here
    auto line = parser.next_token(false, "\n\r");
    // A cell text may bring line breaks of its own into the name.
    line.erase(std::min(line.find_first_of("\n\r"), line.size()));
    return line;
}

void texture_event::run_type()
{
    auto const material_text = resolved_material_name();
    // Stays 0 when there is no renderer, and the models are given that 0. The lookup is done once
    // and its result is shared by the targets.
    material_ref material = 0;
    if (auto &renderer = global_renderer()) {
        material = renderer->Lookup_Material(material_text, true);
    }
    for (auto const &target : targets) {
        if (auto *model = bound<TAnimModel>(target)) {
            model->SetReplaceableTexture(skin_slot, material);
        }
    }
}

void texture_event::export_type(std::ostream &stream) const
{
    write_integer(stream, skin_slot);
    write_name(stream, material_name);
    write_name(stream, data_cell_name);
}

// ---------------------------------------------------------------------------------------------
// switch

void switch_event::deserialize_type(cParser &input, scene::scratch_data &)
{
    if (!first_own_word(input)) {
        return;
    }
    // The state may stand alone. The two numbers after it are optional and positional, and a
    // negative one counts as not given when the event is written back.
    input.pop_int(state);
    if (!next_own_word(input)) {
        return;
    }
    input.pop_float(switch_param_1);
    if (!next_own_word(input)) {
        return;
    }
    input.pop_float(switch_param_2);
    input.fetch_tokens(1);
}

void switch_event::init()
{
    bind_targets_in(simulation::track_registry, "track", true);
    for (auto const &target : targets) {
        auto *track = bound<TTrack>(target);
        if (track == nullptr) {
            continue;
        }
        // Only a track without any flags gets this one; flags set earlier, such as the 0x200 from
        // track_event, are not replaced.
        if (track->CategoryFlags == 0) {
            track->CategoryFlags = 0x100;
        }
        // An event for state 0 that has its second parameter also acts while binding, so the track
        // has these parameters before the event is ever launched.
        if (state == 0 && switch_param_2 >= 0.f) {
            track->SetSwitchState(0, switch_param_1, switch_param_2);
        }
    }
}

void switch_event::run_type()
{
    for (auto const &target : targets) {
        if (auto *track = bound<TTrack>(target)) {
            track->SetSwitchState(state, switch_param_1, switch_param_2);
        }
    }
    // Sent once per run, not once per track, and with an empty vehicle name.
    if (global_settings().multiplayer != 0) {
        external_report_event(name, "");
    }
}

void switch_event::export_type(std::ostream &stream) const
{
    write_integer(stream, state);
    // A given second parameter forces the first one out too, even if negative. With -1 and 2 the
    // text is "-1 2"; a lone "2" would be read back as the first parameter.
    bool const second_given = switch_param_2 >= 0.f;
    if (switch_param_1 >= 0.f || second_given) {
        write_number(stream, switch_param_1);
    }
    if (second_given) {
        write_number(stream, switch_param_2);
    }
}

// ---------------------------------------------------------------------------------------------
// trackvel

void track_event::deserialize_type(cParser &input, scene::scratch_data &)
{
    read_single_float(input, value);
}

void track_event::init()
{
    bind_targets_in(simulation::track_registry, "track", true);
    for (auto const &target : targets) {
        if (auto *track = bound<TTrack>(target)) {
            // Added to the flags already there, unlike in switch_event, which touches only tracks
            // that have none.
            track->CategoryFlags |= 0x200;
        }
    }
}

void track_event::run_type()
{
    write_log_str("Type: TrackVel - [" + to_string_fixed(value, 2) + "]", log_types::generic);
    for (auto const &target : targets) {
        auto *track = bound<TTrack>(target);
        if (track == nullptr) {
            continue;
        }
        track->SetSpeedLimit(value);
        // The limit is read back from the track, so the log shows what the track reports and not
        // just the value passed in.
        if (debug_mode) {
            write_log_str("actual track velocity for " + track->name + " [" + to_string_fixed(track->SpeedLimit(), 2) +
                              "]",
                          log_types::generic);
        }
    }
}

void track_event::export_type(std::ostream &stream) const
{
    write_number(stream, value);
}

// ---------------------------------------------------------------------------------------------
// voltage

void voltage_event::deserialize_type(cParser &input, scene::scratch_data &)
{
    read_single_float(input, value);
}

void voltage_event::init()
{
    bind_targets_in(simulation::power_source_registry, "power source", true);
}

void voltage_event::run_type()
{
    write_log_str("Type: Voltage [" + to_string_fixed(value, 2) + "]", log_types::generic);
    for (auto const &target : targets) {
        if (auto *source = bound<TTractionPowerSource>(target)) {
            source->RatedVoltage = value;
        }
    }
}

void voltage_event::export_type(std::ostream &stream) const
{
    write_number(stream, value);
}

// ---------------------------------------------------------------------------------------------
// visible

void visible_event::deserialize_type(cParser &input, scene::scratch_data &)
{
    if (first_own_word(input)) {
        input.pop_bool(visible);
        input.fetch_tokens(1);
    }
}

// Looks the names up itself because a target may be in any of three registries. The order decides
// on shared names: a model hides a track of the same name, and a track hides a traction node. A
// missing name disables the event, but the loop goes on so that each missing one is reported.
void visible_event::init()
{
    for (auto &target : targets) {
        scene::basic_node *node = simulation::model_registry.find(target.name);
        if (node == nullptr) {
            node = simulation::track_registry.find(target.name);
        }
        if (node == nullptr) {
            node = simulation::traction_registry.find(target.name);
        }
        target.object = node;
        if (node == nullptr) {
            ignored = true;
            report_missing_target("item", target.name);
        }
    }
}

void visible_event::run_type()
{
    for (auto const &target : targets) {
        if (target.object != nullptr) {
            // Set through the common node base, so this works whichever registry the target came
            // from and needs no cast.
            target.object->visible = visible;
        }
    }
}

void visible_event::export_type(std::ostream &stream) const
{
    stream << (visible ? "1 " : "0 ");
}

// ---------------------------------------------------------------------------------------------
// friction

void friction_event::deserialize_type(cParser &input, scene::scratch_data &)
{
    read_single_float(input, value);
}

void friction_event::run_type()
{
    write_log("Type: Friction", log_types::generic);
    // Changes the program-wide setting and uses no targets, so the value stays until something
    // else writes it, such as another friction event.
    global_settings().friction = value;
}

void friction_event::export_type(std::ostream &stream) const
{
    write_number(stream, value);
}
