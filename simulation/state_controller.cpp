// The simulation state: the step, the internal memory cells, model spawn and removal, and the simulation commands.
#include "simulation/state_controller.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "application/application.h"
#include "cab/cab_registry.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/logs.h"
#include "core/driver_command_reason.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "events/event_launcher.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "gfx/gfx_renderer.h"
#include "physics/vehicle_physics.h"
#include "scene/world_region.h"
#include "simulation/consist_commands.h"
#include "simulation/environment_commands.h"
#include "simulation/map_objects.h"
#include "simulation/node_group_registry.h"
#include "simulation/particle_registry.h"
#include "simulation/registries.h"
#include "simulation/scenario_clock.h"
#include "simulation/scene_environment.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace simulation {

// Applies queued simulation commands to the world, advances it in steps, and mirrors the weather,
// time and date into three named memory cells. Commands come in through execute_commands, which
// polls the bus and passes each packet to execute, a chain of name comparisons leading to small
// helpers that find their targets by name. Loading, export and model creation are passed on to the
// serializer member. The cell update compares the cells with copies kept from the previous update,
// and it has no effect until create_internal_memcells has registered them.
bool is_ready = false;

state_controller::state_controller() = default;
state_controller::~state_controller() = default;

state_controller &global_state() {
    static state_controller controller;
    return controller;
}

std::shared_ptr<deserializer_state> state_controller::load_begin(std::string const &scenario_name) {
    return serializer.deserialize_begin(scenario_name);
}

bool state_controller::load_continue(std::shared_ptr<deserializer_state> &state) {
    // A null state reads as a finished load, so a caller that loops on the result stops.
    if (!state) {
        return false;
    }
    return serializer.deserialize_continue(state);
}

namespace {

// Bit 1 goes first: while it is set, a toggle only clears it and leaves bit 2 alone. Otherwise bit
// 2 is flipped. Starting from flags 3, successive calls give 2, 0, 2.
void toggle_pause() {
    auto &flags = global_settings().pause_flags;
    if ((flags & 1) != 0) {
        flags &= ~1;
    } else {
        flags ^= 2;
    }
}

// Exactly 1.0 clears bit 4; any other value, NaN included, sets it. The bits that toggle_pause
// works on stay as they are.
void set_focus_pause(double param1) {
    auto &flags = global_settings().pause_flags;
    if (param1 == 1.0) {
        flags &= ~4;
    } else {
        flags |= 4;
    }
}

// The payload's two fields: up to the first separator, then from there up to the next one.
std::pair<std::string, std::string> split_payload(std::string const &payload, char separator) {
    auto const first = payload.find(separator);
    if (first == std::string::npos) {
        return {payload, {}};
    }
    // A third field is cut off: "a%b%c" has separators at 1 and 3, so the second field is 3 - 1 -
    // 1 = 1 character, "b". Without a second separator it runs to the end of the payload.
    auto const second = payload.find(separator, first + 1);
    return {payload.substr(0, first),
            payload.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1)};
}

// "event" or "event%vehicle": the event queued with that vehicle (or none) as the activator.
void queue_event(std::string const &payload) {
    auto const [event_name, vehicle_name] = split_payload(payload, '%');
    auto *const event = event_registry.find_event(event_name);
    if (event == nullptr) {
        return;
    }
    event_registry.add_to_queue(event, vehicles().find(vehicle_name), 0.0);
}

// Values from keys, peers and devices: a command reading a non-finite one does nothing.
bool finite(double value) { return std::isfinite(value) && std::isfinite(static_cast<float>(value)); }

void set_light(command_packet const &packet) {
    if (!finite(packet.param1) || !finite(packet.param2)) {
        return;
    }
    auto *const model = model_registry.find(packet.payload);
    // Rounds to the nearest whole number, halves away from zero: 1.6 selects light 2, and -0.4
    // becomes 0 and is accepted, while -0.5 becomes -1 and is refused below. That refusal also
    // keeps the later cast to unsigned from turning a negative index into a huge one.
    int const index = saturated_int(std::round(packet.param1));
    if (model == nullptr || index < 0) {
        return;
    }
    model->SetLightState(static_cast<unsigned int>(index), static_cast<float>(packet.param2));
}

// "name:node text": the model at the packet's location, and its sound launcher name + "_snd".
void insert_model(command_packet const &packet) {
    // The first colon ends the name, so the node text may hold further colons but the name cannot.
    auto const split = packet.payload.find(':');
    if (split == std::string::npos) {
        return;
    }
    auto const name = packet.payload.substr(0, split);
    glm::dvec3 const location(packet.location);
    auto &serializer = global_state().serializer;
    if (serializer.create_model(packet.payload.substr(split + 1), name, location) == nullptr) {
        return;
    }
    // Reached only once the model exists, so a failed insertion leaves no launcher behind.
    // delete_model finds the launcher by the same "_snd" suffix, so the two places have to change
    // together.
    serializer.create_eventlauncher(
        "node -1 0 launcher eventlauncher 0 0 0 0.8 none -10000.0 obstacle_collision traintriggered end",
        name + "_snd", location);
}

void delete_model(std::string const &name) {
    if (auto *const model = model_registry.find(name); model != nullptr) {
        global_state().remove_model(model);
    }
    // The launcher is looked for even when no model had this name. It may stand in either of two
    // tables; the radio table is asked only when the basic one has no such entry.
    auto *launcher = event_registry.basic_launcher_table().find(name + "_snd");
    if (launcher == nullptr) {
        launcher = event_registry.radio_launcher_table().find(name + "_snd");
    }
    if (launcher != nullptr) {
        launcher->radius_squared = 0.0; // never fires again
    }
}

void radio_stop(command_packet const &packet) {
    if (region != nullptr) {
        region->radio_stop_near(glm::dvec3(packet.location));
    }
}

// Gives null both for an unknown vehicle and for one without physics, so its callers need a single
// test.
TVehiclePhysics *physics_of(std::string_view name) {
    auto *const vehicle = vehicles().find(name);
    return vehicle != nullptr ? vehicle->Physics.get() : nullptr;
}

void fill_compressor(std::string const &name) {
    if (auto *const physics = physics_of(name); physics != nullptr) {
        physics->CompressorTankAir = 8.0 * physics->Vv; // pressure 8 in the main reservoir
    }
}

void pull_alarm_chain(std::string const &name) {
    if (auto *const physics = physics_of(name); physics != nullptr) {
        physics->SetAlarmChain(true);
    }
}

// "vehicle%command": handed to the vehicle's own automatic driver, when it has one.
void send_ai_command(command_packet const &packet) {
    auto const [vehicle_name, command] = split_payload(packet.payload, '%');
    auto *const vehicle = vehicles().find(vehicle_name);
    if (vehicle == nullptr || !vehicle->Driver || !finite(packet.param1) || !finite(packet.param2)) {
        return;
    }
    // HandleCommand receives a pointer to this local copy, which is valid only until the function
    // returns.
    glm::dvec3 const location(packet.location);
    vehicle->Driver->HandleCommand(command, packet.param1, packet.param2, &location,
                                   static_cast<int>(driver_command_reason::command));
}

// The target of "entervehicle": the vehicle nearest to the location within 50 m when it bears the
// name, else the vehicle of that name.
TDynamicObject *vehicle_to_enter(command_packet const &packet) {
    if (region != nullptr) {
        auto const nearest = region->nearest_vehicle(glm::dvec3(packet.location), 50.f, false, false);
        // A nearest vehicle with another name is not taken instead. The lookup by name then
        // decides, and it has no distance limit.
        if (nearest.vehicle != nullptr && nearest.vehicle->Name == packet.payload) {
            return nearest.vehicle;
        }
    }
    return vehicles().find(packet.payload);
}

// Compares b's controlling driver with a's own driver and with the one controlling a, so it holds
// whether a carries the driver or is merely led by it. When b has no controlling driver the answer
// is false.
bool same_train(TDynamicObject const &a, TDynamicObject const &b) {
    auto const *controller = b.ControllingDriver;
    return controller != nullptr && (controller == a.Driver.get() || controller == a.ControllingDriver);
}

// The sender's cab follows it into another vehicle of its train; leaving its train, the AI takes that train over.
void move_sender_cab(TDriverCab &cab, TDynamicObject &target) {
    auto *const left = cab.Vehicle();
    // A cab without a vehicle, or one already in the target, has nothing to move or hand over.
    if (left == nullptr || left == &target) {
        return;
    }
    if (same_train(*left, target)) {
        // Within one train, a vehicle whose own driver is already under AI control keeps the cab
        // where it is.
        if (left->Driver != nullptr && left->Driver->AIControlled) {
            return;
        }
        cab.MoveToVehicle(&target);
        // The vehicle is read again after the move, so the driver taken off AI control is the one
        // where the cab now stands, not the one it left.
        if (auto *const now = cab.Vehicle(); now != nullptr && now->Driver != nullptr) {
            now->Driver->SetAIControl(false, true);
        }
    } else if (left->Driver != nullptr && left->Driver->Primary()) {
        // Only a primary driver is handed to the AI. The cab itself is not moved on this path;
        // enter_vehicle goes on to provide one for the target.
        left->Driver->SetAIControl(true, false);
    }
}

// "entervehicle": p2 the sender's cab id, the payload the vehicle's name.
void enter_vehicle(command_packet const &packet) {
    // "ghostview" is refused as a vehicle name because it stands for having no vehicle, as the
    // failure path below uses it. The sender must also be flying freely.
    if (packet.payload == "ghostview" || !packet.free_fly || !finite(packet.param2)) {
        return;
    }
    auto *const target = vehicle_to_enter(packet);
    if (target == nullptr) {
        return;
    }
    // Done before the check for an existing cab, so the sender's previous train is dealt with even
    // when the target already has one.
    if (auto *const cab = cab_registry.find_by_network_id(saturated_int(packet.param2)); cab != nullptr) {
        move_sender_cab(*cab, *target);
    }
    if (cab_registry.find(target->Name) != nullptr) {
        return;
    }
    auto cab = std::make_unique<TDriverCab>();
    // The cab is registered only after Init succeeds. On failure the unique_ptr destroys it on
    // return, and the error is reported only if the target was the player's configured vehicle.
    if (!cab->Init(target, false)) {
        auto &settings = global_settings();
        if (target->Name == settings.humanctrlvehicle) {
            report_error("Failed to initialize player train, \"" + target->Name + "\"", log_types::generic);
            settings.humanctrlvehicle = "ghostview";
        }
        return;
    }
    // The plain pointer is taken before the insertion, since the move leaves cab empty.
    auto *const entered = cab.get();
    cab_registry.insert(std::move(cab), target->Name);
    // ids in creation order, the same on every peer of a lockstep run
    entered->NetworkId();
}

void time_jump(double seconds) {
    // Testing debug_mode here covers all three jump commands at once: the free one, the large one
    // of 1200 seconds and the small one of 300.
    if (debug_mode && finite(seconds)) {
        scenario_clock::advance(seconds);
    }
}

// Unknown commands are dropped without a message. The order of the first checks matters:
// "consistreleaser" has to see its release in order to switch off, so it is handled before
// releases are discarded.
void execute(command_packet const &packet) {
    auto const *info = find_command(packet.command);
    if (info == nullptr) {
        return;
    }
    std::string_view const name = info->name;
    if (name == "consistreleaser") {
        // held: the releasers stay on until the release comes
        set_consist_releaser(packet.payload, packet.action != command_action::release);
        return;
    }
    // From here on a release does nothing, so a toggle such as "pausetoggle" is not flipped back
    // when the key is let go.
    if (packet.action == command_action::release) {
        return;
    }
    if (name == "debugtoggle") {
        debug_mode = !debug_mode;
    } else if (name == "pausetoggle") {
        toggle_pause();
    } else if (name == "focuspauseset") {
        set_focus_pause(packet.param1);
    } else if (name == "queueevent") {
        queue_event(packet.payload);
    } else if (name == "setlight") {
        set_light(packet);
    } else if (name == "setdatetime") {
        set_date_time(packet.param1, packet.param2);
    } else if (name == "setweather") {
        set_weather(packet.param1, packet.param2);
    } else if (name == "settemperature") {
        set_temperature(packet.param1);
    } else if (name == "insertmodel") {
        insert_model(packet);
    } else if (name == "deletemodel") {
        delete_model(packet.payload);
    } else if (name == "globalradiostop") {
        radio_stop(packet);
    } else if (name == "fillcompressor") {
        fill_compressor(packet.payload);
    } else if (name == "pullalarmchain") {
        pull_alarm_chain(packet.payload);
    } else if (name == "resetconsist") {
        reset_consist(packet.payload);
    } else if (name == "trainsetmove") {
        move_consist(packet.payload, packet.param1);
    } else if (name == "consistteleport") {
        auto const [vehicle_name, track_name] = split_payload(packet.payload, '%');
        teleport_consist(vehicle_name, track_name);
    } else if (name == "entervehicle") {
        enter_vehicle(packet);
    } else if (name == "sendaicommand") {
        send_ai_command(packet);
    } else if (name == "quitsimulation") {
        global_application().request_quit(true);
    } else if (name == "timejump") {
        time_jump(packet.param1);
    } else if (name == "timejumplarge") {
        time_jump(1200.0);
    } else if (name == "timejumpsmall") {
        time_jump(300.0);
    }
    // "spawntrainset", "destroytrainset": taken off the bus, no effect here
}

} // namespace

void state_controller::execute_commands() {
    command_packet packet;
    // Runs until poll returns false, so the commands take effect one after another in the order
    // the bus hands them out.
    while (global_command_bus().poll(packet, recipient_kind::simulation)) {
        execute(packet);
    }
}

void state_controller::export_scenery(std::string const &scenario_name) { serializer.export_as_text(scenario_name); }

TAnimModel *state_controller::spawn_model(std::string const &text, std::string const &name,
                                          glm::dvec3 const &location) {
    return serializer.create_model(text, name, location);
}

// Those that hold a plain pointer to the model let go of it first, and the registry slot is
// cleared last, because the steps before it still use the model.
void state_controller::remove_model(TAnimModel *model) {
    if (model == nullptr) {
        return;
    }
    // a pick may still name it, and the editor and tooltips read that name every frame
    if (global_renderer()) {
        global_renderer()->Forget_Node(model);
    }
    auto const location = model->location;
    // The cell is worked out from the model's location, so this relies on the model still standing
    // in the cell it was placed in. The bounds test keeps section_at from being asked about a
    // point outside the region.
    if (region != nullptr && scene::world_region::contains_point(location)) {
        region->section_at(location).cell_at(location, 0, 0).erase_model(model);
    }
    // the group's member list holds a plain pointer that the export would follow
    node_groups().erase_node(model);
    // so do its smoke sources and the map's signals
    particle_registry.remove_owned_by(model);
    map::forget_model(model);
    // Searches by pointer rather than by name, and clears the slot in place instead of shifting
    // the entries after it.
    for (std::size_t position = 0; position < model_registry.size(); ++position) {
        if (model_registry.at(position) == model) {
            model_registry.clear_slot(position);
            return;
        }
    }
}

void state_controller::update(double dt, int n) {
    if (dt == 0.0) {
        return;
    }
    // Animations and power sources take the whole step at once, while the vehicles get the
    // sub-step and the count separately. With dt 0.01 and n 5, the first two advance by 0.05 and
    // the vehicles receive 0.01 and 5.
    TAnimModel::AnimateAll(n * dt);
    power_source_registry.update(n * dt);
    vehicles().update(dt, n);
}

namespace {

// The cells are registered under these names and looked up by them again in each update, so both
// uses must share the constants.
constexpr char const *weather_cell_name = "__simulation.weather";
constexpr char const *time_cell_name = "__simulation.time";
constexpr char const *date_cell_name = "__simulation.date";

std::unique_ptr<TMemCell> make_internal_cell(char const *name) {
    scene::node_header header;
    header.range_min = 0.0;
    header.range_max = -1.0; // no limit
    header.name = name;
    header.type = "memcell";
    auto cell = std::make_unique<TMemCell>(header);
    // made by the system, not by the scenario: never exported
    cell->exportable = false;
    return cell;
}

// A blank cell that only holds values.
std::shared_ptr<TMemCell> make_copy() {
    return std::make_shared<TMemCell>(scene::node_header{});
}

// A value a script wrote differs from the one shown last time; non-finite values are ignored.
bool changed(double value, double previous) {
    // NaN compares unequal to every number, so without the finite test it would count as a change
    // on each update.
    return std::isfinite(value) && value != previous;
}

} // namespace

void state_controller::create_internal_memcells() {
    for (auto const *name : {weather_cell_name, time_cell_name, date_cell_name}) {
        auto cell = make_internal_cell(name);
        // The registry takes ownership in the next step, so the plain pointer for the region is
        // taken now. Without a region the cell is still registered, only not placed.
        auto *const placed = cell.get();
        memcell_registry.insert(std::move(cell), name);
        if (region != nullptr) {
            region->add_memcell(placed);
        }
    }
}

void state_controller::update_internal_memcells() {
    auto *const weather = memcell_registry.find(weather_cell_name);
    auto *const time = memcell_registry.find(time_cell_name);
    auto *const date = memcell_registry.find(date_cell_name);
    // One missing cell stops the whole update, the other two included.
    if (weather == nullptr || time == nullptr || date == nullptr) {
        return;
    }
    auto &settings = global_settings();
    bool const have_copies = weather_copy && time_copy && date_copy;
    // Script input is taken only when the simulation is ready and there are earlier copies to
    // compare with. Otherwise fresh copies are made, and whatever the cells hold is overwritten
    // from the settings below.
    if (is_ready && have_copies) {
        if (changed(weather->value1, weather_copy->value1)) {
            // Limits the overcast to 0 to 2. A script's 3.5 is stored as 2.0, and the write-back
            // below then shows 2.0 in the cell. The fog distance is treated alike, so 5 becomes
            // 10.
            settings.overcast = static_cast<float>(std::clamp(weather->value1, 0.0, 2.0));
            global_environment().set_weather_name();
        }
        if (changed(weather->value2, weather_copy->value2)) {
            settings.fog_end = static_cast<float>(std::clamp(weather->value2, 10.0, 25000.0));
        }
    } else {
        weather_copy = make_copy();
        time_copy = make_copy();
        date_copy = make_copy();
    }
    // Only the weather cell's two numbers are ever read back. What a script puts into the time or
    // date cell is replaced here from the clock and the settings.
    weather->UpdateValues(settings.weather, settings.overcast, settings.fog_end, 7);
    time->UpdateValues(settings.period, scenario_clock::hour, scenario_clock::minute, 7);
    // The copies are refreshed after all three writes, so the next update sees only what a script
    // changed since, not the values written here.
    date->UpdateValues(settings.season, scenario_clock::day_of_year, 0.0, 3);
    *weather_copy = *weather;
    *time_copy = *time;
    *date_copy = *date;
}

// With the copies gone, the next update ignores what the cells hold and starts a new set, so
// values from one scenario are not taken for a script's change in the next.
void state_controller::clear_memcell_copies() {
    weather_copy.reset();
    time_copy.reset();
    date_copy.reset();
}

} // namespace simulation
