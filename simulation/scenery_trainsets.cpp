// The scenery vehicle entries ("dynamic" nodes) and the "trainset" blocks that couple them, with the launcher's replacements.
#include "simulation/state_serializer.h"

#include <climits>
#include <cmath>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/parser.h"
#include "core/parser_numbers.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "resources/model3d.h"
#include "scene/headlights.h"
#include "scene/scene_node.h"
#include "scene/track.h"
#include "simulation/particle_registry.h"
#include "simulation/registries.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace simulation {

namespace {

// Reads vehicle entries and trainset blocks from a scenery stream and builds consists from them.
// The state between calls sits in scratch.trainset: opening a block resets it, a vehicle read
// while it is open appends itself and its coupling and moves the running offset back by its
// length, and closing the block couples the collected vehicles and hands them to their driver. A
// vehicle outside a block starts from a blank trainset and supplies its own track and velocity. A
// block with an override is skipped and its replacement text is pushed into the parser instead.
constexpr int coupler_flag_bit = 0x80;

struct coupling_text {
    int value = 0;
    std::string parameters;
};

// "c" or "c.parameters"; a negative c stands for -c with the flag bit.
coupling_text parse_coupling(std::string const &text)
{
    // Without a dot, find returns npos and substr takes the whole text. "3" gives 3 with no
    // parameters; "-3.ab" gives 3 | 0x80 = 131 with "ab".
    auto const dot = text.find('.');
    coupling_text result;
    result.value = token_to_int(text.substr(0, dot));
    if (dot != std::string::npos) {
        result.parameters = text.substr(dot + 1);
    }
    if (result.value < 0) {
        // INT_MIN has no positive counterpart in an int, so it becomes INT_MAX instead of
        // overflowing.
        result.value = (result.value == INT_MIN ? INT_MAX : -result.value) | coupler_flag_bit;
    }
    return result;
}

// The coupler that faces the next vehicle: the front one of a reversed vehicle, else the rear one.
bool facing_coupler_flagged(TDynamicObject const &vehicle)
{
    if (vehicle.Physics == nullptr) {
        return false;
    }
    auto const &coupler = vehicle.Physics->Couplers[vehicle.Direction == 0 ? 0 : 1];
    return (coupler.AllowedFlag & coupler_flag_bit) != 0;
}

// The registry gets the vehicle's address, which does not change when the owning unique_ptr is
// moved later.
void attach_smoke_sources(TDynamicObject &vehicle)
{
    if (vehicle.Model == nullptr) {
        return;
    }
    for (auto const &source : vehicle.Model->smoke_sources) {
        particle_registry.attach_to_vehicle(source.name, &vehicle, glm::dvec3(source.position));
    }
}

// A train whose lamps can show a head light at either end.
bool casts_head_lights(TDynamicObject const &vehicle)
{
    constexpr int head_light_bits = 0x15;
    return vehicle.Physics != nullptr && vehicle.Physics->Category == 1 &&
           ((vehicle.LightsAvailable[0] | vehicle.LightsAvailable[1]) & head_light_bits) != 0;
}

std::string read_path_token(cParser &input)
{
    auto token = input.take_string();
    replace_backslashes(token);
    return token;
}

// Couples the listed vehicles in order, hands the consist to the driver that took charge of it,
// and lights the tail when the train ends with an open coupling.
void couple_trainset(scene::trainset_data &trainset)
{
    // Needs at least one vehicle, since back() is read on both lists; close_trainset checks this.
    // The lists are filled in pairs, so couplings[i] joins vehicle i to vehicle i + 1 and the last
    // entry describes the tail.
    auto const &vehicles = trainset.vehicles;
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        auto *const vehicle = vehicles[i];
        if (vehicle->Driver != nullptr && vehicle->Driver->Primary()) {
            // If several vehicles have a primary driver, the last one in the list ends up in
            // charge, though each of them gets the assignment text when the current language has
            // one.
            trainset.driver = vehicle;
            auto const text = trainset.assignment.find(global_settings().lang);
            if (text != trainset.assignment.end()) {
                vehicle->Driver->AssignmentText = text->second;
            }
        }
        if (i > 0) {
            vehicles[i - 1]->Couple(vehicles[i], trainset.couplings[i - 1]);
        }
    }
    // Runs after the loop so that the driver takes over a consist that is already coupled.
    if (trainset.driver != nullptr) {
        auto &driver = *trainset.driver->Driver;
        driver.TakeOverAtStart();
        driver.HandleCommand("Timetable:" + trainset.name, trainset.velocity, 0.0, nullptr, 8);
    }
    if (trainset.couplings.back() == 0) {
        vehicles.back()->SetLights(-1, trainset.driver != nullptr ? 98 : 64);
    }
}

} // namespace

// Reads one entry and returns the new vehicle, or nullptr if the track, the file names or the
// initialisation fail. The order of reads is the format: inside a trainset there is a coupling
// token but no track or velocity token, outside it is the reverse and the coupling is "3". The
// failure paths first consume the input up to "enddynamic", so that the next entry starts at the
// right token.
TDynamicObject *state_serializer::deserialize_dynamic(cParser &input, scene::scratch_data &scratch,
                                                      scene::node_header const &header)
{
    auto const file = input.current_file_name();
    auto const line = input.line_number();
    auto &trainset = scratch.trainset;
    if (!trainset.is_open) {
        // Drops what a lone vehicle or a closed block left behind, so name, offset and vehicle
        // list start blank.
        trainset = scene::trainset_data{};
    }
    vehicle_entry entry;
    entry.name = header.name;
    entry.directory = read_path_token(input);
    entry.skin = read_path_token(input);
    entry.type = read_path_token(input);
    auto const track_name = trainset.is_open ? trainset.track : input.take_string();
    auto const offset = input.take_double(false);
    entry.driver = input.take_string();
    auto const coupling = parse_coupling(trainset.is_open ? input.take_string() : std::string("3"));
    entry.velocity = trainset.is_open ? trainset.velocity : input.take_float(false);
    entry.load_count = token_to_int(input.take_string(false));
    bool ended = false; // "enddynamic" consumed already
    if (entry.load_count != 0) {
        entry.load_type = input.take_string();
        // A load count may come without a load type, and the token read here is then the
        // terminator. Setting ended keeps the later code from searching for a second "enddynamic"
        // and swallowing the next entry.
        if (entry.load_type == "enddynamic") {
            entry.load_count = 0;
            entry.load_type.clear();
            ended = true;
        }
    }
    auto const skip_rest = [&] {
        if (!ended) {
            skip_until(input, "enddynamic");
        }
    };

    auto value = coupling.value;
    // An offset of -1.0 marks a reversed vehicle and is no distance. Otherwise 0.3 keeps the
    // coupling, while 2.0 sets it to 0.
    if (offset != -1.0 && std::fabs(offset) > 0.5) {
        value = 0;
    }
    entry.coupling_parameters = coupling.parameters;
    entry.track = track_registry.find(track_name);
    if (entry.track == nullptr) {
        report_error("Bad scenario: vehicle \"" + header.name + "\" placed on nonexistent path \"" + track_name +
                     "\" in file \"" + file + "\" (line " + std::to_string(line) + ")");
        skip_rest();
        return nullptr;
    }
    // A train waiting at a stop event stands clear of it.
    if (trainset.vehicles.empty() && !entry.track->Event0.empty() && std::fabs(entry.velocity) <= 1.f &&
        trainset.offset >= 0.f && trainset.offset < 8.f) {
        trainset.offset = 8.f;
    }
    entry.reversed = offset == -1.0;
    // Positions count down along the train. From a running offset of 100, a vehicle 15 long leaves
    // 85 for the next one, which with its own offset of 2 is placed at 83.
    entry.offset = entry.reversed ? trainset.offset : trainset.offset - offset;
    entry.trainset = trainset.name;

    // The vehicle's files are named by content: they may not leave the data tree.
    for (auto const *part : {&entry.directory, &entry.type, &entry.skin}) {
        if (!is_path_inside_data_tree("dynamic/" + *part)) {
            resolve_file_path("dynamic/" + *part, path_origin::content); // reports the refusal
            skip_rest();
            return nullptr;
        }
    }
    auto vehicle = std::make_unique<TDynamicObject>();
    vehicle->Name = header.name;
    auto const length = init_vehicle ? init_vehicle(*vehicle, entry) : 0.0;
    // Written as a negated comparison so that NaN is rejected too. An unset init_vehicle gives 0.0
    // and ends here as well.
    if (!(length > 0.0) || !std::isfinite(length)) {
        if (vehicle->Track != nullptr) {
            // Initialisation may already have put the vehicle on a track. The unique_ptr frees it
            // on return, so the track has to drop its pointer first.
            vehicle->Track->RemoveVehicle(vehicle.get());
        }
        skip_rest();
        return nullptr;
    }
    trainset.offset -= static_cast<float>(length);
    // A zero coupling must stay zero, because couple_trainset compares the last one with 0 to find
    // an open tail.
    if (value != 0 && facing_coupler_flagged(*vehicle)) {
        value |= coupler_flag_bit;
    }
    if (!ended) {
        // The text of this first token is not checked further: if it is not the terminator, the
        // token after it becomes the destination.
        if (input.take_string() != "enddynamic") {
            vehicle->Destination = input.take_string();
            skip_until(input, "enddynamic");
        }
    }
    auto *const created = vehicle.get();
    attach_smoke_sources(*created);
    if (!vehicles().insert(std::move(vehicle), header.name)) {
        report_error("Bad scenario: duplicate vehicle name \"" + header.name + "\" defined in file \"" + file +
                     "\" (line " + std::to_string(line) + ")");
    }
    if (casts_head_lights(*created)) {
        headlights.insert(created);
    }
    if (trainset.is_open) {
        trainset.vehicles.push_back(created);
        trainset.couplings.push_back(value);
    }
    return created;
}

bool state_serializer::replace_trainset(cParser &input)
{
    auto const line = input.own_line_number();
    if (line == -1) {
        return false; // inside an include or pushed text
    }
    auto const &overrides = global_settings().trainset_overrides;
    // The overrides are keyed by int, so a larger line number is capped before the lookup.
    auto const found = overrides.find(static_cast<int>(std::min<std::int64_t>(line, INT_MAX)));
    if (found == overrides.end()) {
        return false;
    }
    skip_until(input, "endtrainset");
    // The original block is consumed first, so the pushed text takes its place. A "trainset"
    // inside that text has no line number of its own and is not replaced again.
    input.push_text(found->second);
    return true;
}

void state_serializer::close_trainset(cParser &input, scene::scratch_data &scratch, std::int64_t reported_line)
{
    auto &trainset = scratch.trainset;
    // An "endtrainset" with no open block gets the same report as an empty one.
    if (trainset.is_open && !trainset.vehicles.empty()) {
        couple_trainset(trainset);
    } else {
        report_error("Bad trainset: empty trainset defined in file \"" + input.current_file_name() + "\" (line " +
                     std::to_string(reported_line) + ")");
    }
    trainset.is_open = false;
}

void state_serializer::deserialize_trainset(cParser &input, scene::scratch_data &scratch)
{
    // Must come before the tokens are taken, since a replaced block is skipped as a whole.
    if (replace_trainset(input)) {
        return;
    }
    if (scratch.trainset.is_open) {
        auto const line = input.line_number();
        // The block still open is coupled before the reset below discards its vehicle list.
        close_trainset(input, scratch, line - 1);
        report_error("Bad scenario: encountered nested trainset definitions in file \"" + input.current_file_name() +
                     "\" (line " + std::to_string(line) + ")");
    }
    auto &trainset = scratch.trainset;
    trainset = scene::trainset_data{};
    trainset.is_open = true;
    trainset.name = input.take_string();
    trainset.track = input.take_string();
    trainset.offset = input.take_float();
    trainset.velocity = input.take_float();
}

void state_serializer::deserialize_endtrainset(cParser &input, scene::scratch_data &scratch)
{
    close_trainset(input, scratch, input.line_number() - 1);
}

} // namespace simulation
