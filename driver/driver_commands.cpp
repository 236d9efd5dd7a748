// The driver's command intake: the command table and the commanded velocities.
#include "driver/auto_driver.h"

#include <cmath>
#include <string_view>

#include "core/driver_command_reason.h"
#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "driver/consist_walk.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

// Turns a named command with two numbers into driver orders, flags and commanded velocities.
// ReceiveCommand converts the location and offers the command to HandleCommand; a false result
// passes it on to the vehicle's own command queue. Longer commands have their own command_
// methods, which share the order table, Flags, wanted_direction and the stop wait clock. Several
// of them queue engine preparation before their own order and end in SetVelocity, which looks at
// the current order, so orders have to be pushed before the velocity is set. A new timetable
// resets announcements, loads the file, refreshes the signs and rebuilds the orders.
constexpr std::string_view timetable_prefix = "Timetable:";

bool is_rail(TVehiclePhysics const *mover) { return mover != nullptr && (mover->Category & 1) != 0; }

double speed_kmh(TVehiclePhysics const *mover) { return mover != nullptr ? mover->SpeedKmh : 0.0; }

// Sets or clears the given bits and leaves the others as they are, so one call can follow a
// condition in both directions.
void set_flag(int &flags, int bit, bool on)
{
    flags = on ? (flags | bit) : (flags & ~bit);
}

// +1 when the location lies ahead of the vehicle along its heading, scaled by the sign of value1.
int direction_towards(TDynamicObject const &vehicle, glm::dvec3 const &location, double value1, bool horizontal)
{
    glm::dvec3 offset = location - vehicle.Position;
    glm::dvec3 heading = vehicle.AxisFront;
    if (horizontal) {
        offset.y = 0.0;
        heading.y = 0.0;
    }
    return glm::dot(offset, heading) * value1 > 0.0 ? 1 : -1;
}

} // namespace

void TAutoDriver::ReceiveCommand(std::string const &command, double value1, double value2,
                                 glm::dvec3 const &vehicle_location, int reason)
{
    // Vehicle coordinates are turned into scene axes: x is negated and y and z change places, so
    // (10, 20, 5) becomes (-10, 5, 20). The vehicle's own queue below still gets the unconverted
    // location.
    glm::dvec3 const scene_location{-vehicle_location.x, vehicle_location.z, vehicle_location.y};
    if (HandleCommand(command, value1, value2, &scene_location, reason)) {
        return;
    }
    if (Mover != nullptr) {
        Mover->QueueExternalCommand(command, value1, value2, vehicle_location);
    }
}

// Any velocity other than zero, negative ones included, counts as leave to go and clears the stop
// reason. Zero with reason 0 keeps the earlier stop reason. The result is 1.0 when the departure
// horn was armed, otherwise the usual stop wait.
double TAutoDriver::SetVelocity(double velocity, double next, int reason)
{
    stop_wait_clock = -stop_wait;
    bool armed = false;
    if (velocity != 0.0) {
        stop_reason = 0;
        armed = arm_departure_horn(velocity);
    } else if (reason != 0) {
        stop_reason = reason;
    }
    signal_velocity = velocity;
    next_velocity = next;
    return armed ? 1.0 : stop_wait;
}

bool TAutoDriver::arm_departure_horn(double velocity)
{
    constexpr int moving_orders = 0x1e9;
    // Three bits are tested in one comparison: departure_armed must be set while 0x10 and
    // horn_given are both clear.
    int const state = Flags & (0x10 | driver_flag::departure_armed | driver_flag::horn_given);
    if (!is_rail(Mover) || (CurrentOrder() & moving_orders) == 0 || state != driver_flag::departure_armed) {
        return false;
    }
    // The horn is only for a start from standstill, below 1 km/h. A velocity of 40 or -1 arms it,
    // while 0.5 does not.
    if (speed_kmh(Mover) < 1.0 && (velocity >= 1.0 || velocity < 0.0)) {
        Flags |= driver_flag::start_horn;
        return true;
    }
    return false;
}

void TAutoDriver::prepare_if_needed()
{
    // Callers run this before pushing their own order, so that preparation is queued ahead of the
    // work that needs a ready engine.
    if (!engine_ready) {
        OrderPush(driver_order::prepare_engine);
    }
}

void TAutoDriver::apply_order()
{
    // On the empty entry 0 an order check would clear the orders just pushed.
    if (order_index == 0) {
        JumpToFirstOrder();
    } else {
        OrderCheck();
    }
}

// Returns true when the command is finished here and false when the caller should hand it to the
// vehicle. Names must match exactly, including case. The location may be null, in which case the
// steps that depend on it are skipped.
bool TAutoDriver::HandleCommand(std::string const &command, double value1, double value2,
                                glm::dvec3 const *location, int reason)
{
    if (command == "CabSignal") {
        if (Mover != nullptr) {
            // The command brings no place of its own to the vehicle, so the pending location is
            // passed back unchanged. It is run at once, unlike the emergency brake below, which is
            // only queued.
            Mover->QueueExternalCommand(command, value1, value2, Mover->PendingLocation);
            Mover->RunPendingCommand();
        }
        return true;
    }
    if (command == "Overhead") {
        overhead_values = {value1, value2};
        return true;
    }
    if (command == "Emergency_brake") {
        if (Mover != nullptr) {
            Mover->QueueExternalCommand(command, 1.0, 1.0, Mover->PendingLocation);
        }
        return true;
    }
    // The length is checked before the prefix is compared; what follows the colon is the timetable
    // name, so "Timetable:abc" gives "abc".
    if (command.size() >= timetable_prefix.size() &&
        std::string_view(command).substr(0, timetable_prefix.size()) == timetable_prefix) {
        command_new_timetable(command.substr(timetable_prefix.size()), value1, value2, location);
        return true;
    }
    if (command == "SetVelocity") {
        command_set_velocity(value1, value2, location, reason);
        return true;
    }
    if (command == "SetProximityVelocity") {
        // Accepted without effect; returning true keeps it from being passed on to the vehicle.
        return true;
    }
    if (command == "ShuntVelocity") {
        command_shunt_velocity(value1, value2, location, reason);
        return true;
    }
    if (command == "Wait_for_orders") {
        // A value can only lengthen the wait. With a wait of 10, a value of 30 raises it to 30,
        // but 5 fails the test and puts wait_for_orders in place of the current order. Entry 0 is
        // never overwritten.
        if (value1 > 0.0 && value1 > orders_wait_time) {
            orders_wait_time = value1;
        } else if (order_index != 0) {
            orders[static_cast<std::size_t>(order_index)] = driver_order::wait_for_orders;
            OrderCheck();
        }
        return true;
    }
    if (command == "Prepare_engine") {
        // The table is emptied first, so a negative value leaves no order at all.
        OrdersClear();
        if (value1 == 0.0) {
            OrderPush(driver_order::release_engine);
        } else if (value1 > 0.0) {
            OrderPush(driver_order::prepare_engine);
        }
        return true;
    }
    if (command == "Change_direction") {
        command_change_direction(value1, location);
        return true;
    }
    if (command == "Obey_train" || command == "Bank") {
        prepare_if_needed();
        OrderPush(command == "Bank" ? driver_order::bank : driver_order::obey_train);
        apply_order();
        return true;
    }
    if (command == "Shunt" || command == "Loose_shunt") {
        command_shunt(command == "Loose_shunt", value1, value2);
        return true;
    }
    if (command == "Jump_to_first_order") {
        JumpToFirstOrder();
        return true;
    }
    if (command == "Jump_to_order") {
        if (value1 == -1.0) {
            JumpToNextOrder();
        } else if (value1 >= 0.0 && value1 < driver_order::table_size) {
            // Entry 0 is the empty one, so the index is at least 1: 0 and 0.7 both go to entry 1,
            // and 3.9 goes to entry 3. The range test above keeps the index inside the table.
            order_index = std::max(1, int_or_minimum(std::floor(value1)));
            OrderLog("Jump_to_order", true);
        }
        return true;
    }
    if (command == "Warning_signal") {
        if (value1 > 0.0 && value2 > 0.0) {
            horn_countdown = value1;
            SetHint(73, static_cast<float>(value2));
        }
        return true;
    }
    if (command == "Radio_channel") {
        if (value1 >= 0.0) {
            if (AIControlled) {
                RadioChannel = int_or_minimum(value1);
            }
            // Channel 0 marks an announcement that does not go over the radio, so it must not be
            // moved to the new radio channel.
            if (announcement_channel != 0) {
                announcement_channel = int_or_minimum(value1);
            }
        }
        return true;
    }
    if (command == "SetLights") {
        requested_lights = {int_or_minimum(value1), int_or_minimum(value2)};
        if ((CurrentOrder() & driver_order::obey_train) != 0) {
            CheckConsist(0);
        }
        return true;
    }
    if (command == "SetSignal") {
        command_set_signal(value1, value2);
        return false; // the vehicle takes it too
    }
    return false;
}

void TAutoDriver::command_set_velocity(double value1, double value2, glm::dvec3 const *location, int reason)
{
    if (location != nullptr) {
        command_location = *location;
    }
    // A zero velocity only stops the train and pushes no order. For other values the order goes in
    // before SetVelocity, because the departure horn is armed only if the current order is a
    // moving one.
    if (value1 != 0.0 && CurrentOrder() != driver_order::obey_train) {
        prepare_if_needed();
        OrderPush(driver_order::obey_train);
        apply_order();
    }
    set_flag(Flags, driver_flag::stop_here, value1 == 0.0);
    SetVelocity(value1, value2, reason);
}

void TAutoDriver::command_shunt_velocity(double value1, double value2, glm::dvec3 const *location, int reason)
{
    if (location != nullptr) {
        command_location = *location;
    }
    prepare_if_needed();
    OrderPush(driver_order::shunt);
    if (value1 != 0.0) {
        uncouple_count = -2;
        CheckConsist(0);
    }
    Flags &= ~driver_flag::buffer_move;
    SetVelocity(value1, value2, reason);
    set_flag(Flags, driver_flag::stop_here, value1 == 0.0);
    // Only a magnitude above 2 is kept as the shunting speed: 25 is stored, while 0, 1 and -1
    // leave the earlier speed in place.
    if (std::abs(value1) > 2.0) {
        shunt_velocity = value1;
    }
}

void TAutoDriver::command_change_direction(double value1, glm::dvec3 const *location)
{
    // Read before anything is pushed, because the order in force now has to be queued again after
    // the change of direction.
    int const previous = CurrentOrder();
    prepare_if_needed();
    // Zero means turn round. Otherwise the sign of value1 picks the side: for a location ahead, a
    // positive value gives +1 and a negative one -1. Without a location the wanted direction stays
    // as it was.
    if (value1 == 0.0) {
        wanted_direction = -TravelDirection;
    } else if (location != nullptr && Vehicle != nullptr) {
        wanted_direction = direction_towards(*Vehicle, *location, value1, true);
    }
    if (wanted_direction != TravelDirection) {
        OrderPush(driver_order::change_direction);
    }
    // An earlier order above 31 is resumed after the turn, and waiting for orders becomes
    // shunting. Other orders are not repeated.
    if (previous > 31) {
        OrderPush(previous);
    } else if (previous == driver_order::wait_for_orders) {
        OrderPush(driver_order::shunt);
    }
    if (speed_kmh(Mover) >= 1.0) {
        Flags &= ~driver_flag::departure_armed;
    }
}

// Value1 says how many vehicles to deal with and value2 the coupling to make. With value2 set,
// connecting comes first, followed by a reversal and uncoupling if value1 is not negative. With
// value2 zero and value1 not negative there is only uncoupling. For example, value1 -3 and value2
// 0 sets stop_here and pushes obey_train, or bank for a loose shunt, while value1 -2 sets
// stop_here but keeps the shunting order.
void TAutoDriver::command_shunt(bool loose, double value1, double value2)
{
    Flags &= ~driver_flag::stop_here;
    prepare_if_needed();
    if (value2 != 0.0) {
        // Only the magnitude gives the coupling flags, so 3 and -3 both ask for 3; the sign is
        // used further down to choose the reversals.
        coupling_flags_wanted = int_or_minimum(std::floor(std::abs(value2)));
        OrderPush(driver_order::connect);
        if (value1 >= 0.0) {
            wanted_direction = -TravelDirection;
            OrderPush(driver_order::change_direction);
            OrderPush(driver_order::disconnect);
            if (loose && value2 > 0.0) {
                wanted_direction = TravelDirection;
                OrderPush(driver_order::change_direction);
            }
        } else if (value2 < 0.0) {
            wanted_direction = -TravelDirection;
            OrderPush(driver_order::change_direction);
        }
        stop_wait_clock = 0.0;
    } else if (value1 >= 0.0) {
        command_uncouple();
        // Must follow command_uncouple, which can call SetVelocity and so load a negative wait
        // into the clock.
        stop_wait_clock = 0.0;
    }
    if (value1 == -1.0) {
        Flags &= ~driver_flag::stop_here;
        stop_wait_clock = 0.0;
    } else if (value1 < -1.5) {
        Flags |= driver_flag::stop_here;
    }
    if (value1 < -2.5) {
        OrderPush(loose ? driver_order::bank : driver_order::obey_train);
    } else {
        OrderPush(loose ? driver_order::loose_shunt : driver_order::shunt);
    }
    CheckConsist(0);
    // Stored after CheckConsist, so the check still runs with the previous count.
    uncouple_count = int_or_minimum(std::floor(value1));
}

void TAutoDriver::command_uncouple()
{
    if (Mover == nullptr) {
        return;
    }
    int const away = Mover->OccupiedCab == 1 ? 1 : 0; // the coupler behind the occupied cab
    // The coupler at the far side is tried first. If only the other one is coupled, the driver has
    // to change direction before uncoupling. With neither coupled there is nothing to part, so the
    // vehicle is held with the joining reason.
    if (Mover->Couplers[static_cast<std::size_t>(away)].CouplingBits != 0) {
        OrderPush(driver_order::disconnect);
    } else if (Mover->Couplers[static_cast<std::size_t>(1 - away)].CouplingBits != 0) {
        wanted_direction = -TravelDirection;
        OrderPush(driver_order::change_direction);
        OrderPush(driver_order::disconnect);
    } else {
        SetVelocity(0.0, 0.0, static_cast<int>(driver_command_reason::joining));
        Flags |= driver_flag::stop_here;
    }
}

void TAutoDriver::command_set_signal(double value1, double value2)
{
    // The top two bits are cleared on both paths. The work is done on an unsigned copy because the
    // chosen bit may be the sign bit of Flags.
    auto bits = static_cast<unsigned>(Flags) & ~(3u << 30);
    if (value2 > 0.5) {
        // Wraps any number into 0 to 31, negative ones too: 33 gives 1 and -1 gives 31.
        int const bit = ((int_or_minimum(std::round(value1)) % 32) + 32) % 32;
        bits |= 1u << static_cast<unsigned>(bit);
        Flags = static_cast<int>(bits);
    } else {
        Flags = static_cast<int>(bits);
        CheckConsist(0);
    }
}

void TAutoDriver::command_new_timetable(std::string const &name, double value1, double value2,
                                        glm::dvec3 const *location)
{
    write_log_str("New timetable for " + VehicleName() + ": " + name, log_types::generic);
    timetable.Reset(name);
    // The old announcement is dropped before loading, so a timetable without a sound file, or one
    // that fails to load, cannot keep playing it.
    announcement_sound = sound_source{};
    announcement_text.clear();
    announcement_time = 0.0;
    if (name != "none") {
        load_timetable(name, value1, value2);
    }
    for (auto *vehicle : consist_from_end(FirstVehicle != nullptr ? FirstVehicle : Vehicle)) {
        vehicle->UpdateDestinationSigns(timetable.TrainName, timetable.TrainName);
    }
    if (location != nullptr && Vehicle != nullptr) {
        // Here height counts in the comparison, unlike in command_change_direction. The sign of
        // value1 gives the direction, and its magnitude goes to OrdersInit below.
        wanted_direction = direction_towards(*Vehicle, *location, value1, false);
        if (AIControlled && Mover != nullptr) {
            TakeDirection(wanted_direction, *Mover);
        }
    }
    stop_point_matched = false;
    next_station_name = timetable.NextStationName();
    TableClear();
    OrdersInit(std::abs(value1));
}

void TAutoDriver::load_timetable(std::string const &name, double value1, double value2)
{
    auto const &directory = global_settings().scenery_directory;
    // the name comes from events and scripts: it may not leave the data tree
    bool const inside = is_path_inside_data_tree(name);
    if (!inside) {
        resolve_file_path(name, path_origin::content); // logs the refusal
    }
    // The path test comes first, so a name outside the data tree never reaches the loader.
    if (inside && timetable.Load(directory, int_or_minimum(std::round(value2)), value1)) {
        timetable_loaded();
        find_announcement_sound(name);
        return;
    }
    if (!inside || timetable.load_error == -8) {
        report_error("Missed timetable: " + name, log_types::generic);
    }
    write_log_str("Cannot load timetable file " + name + "\r\nError " + std::to_string(timetable.load_error) +
                      " in position " + std::to_string(timetable.stop_count),
                  log_types::generic);
    // The signs are refreshed from this name after the load, so after a failure they must not show
    // a train that has no timetable.
    timetable.TrainName.clear();
}

void TAutoDriver::timetable_loaded()
{
    if (AIControlled && Mover != nullptr) {
        if (Mover->OpenCtrl == 1 || Mover->OpenCtrl == 4) {
            Mover->CommandDoors(0, false, 2);
            Mover->CommandDoors(1, false, 2);
        }
        if (Mover->DoorNeedPermit) {
            Mover->SetDoorPermit(0, false, 2);
            Mover->SetDoorPermit(1, false, 2);
        }
    }
    Flags &= ~driver_flag::departure_pending;
    last_announcement = 0;
    Flags |= driver_flag::primary;
}

// Looks for a file named after the timetable, first in the scenery directory and then under
// sounds. If there is none, it tries the name with "radio" added. The first kind sets channel 0
// and the second the driver's current radio channel. When neither exists, the sound stays empty.
void TAutoDriver::find_announcement_sound(std::string const &name)
{
    auto const &directory = global_settings().scenery_directory;
    std::vector<std::string> const extensions{".ogg", ".flac", ".wav"};
    auto const search = [&](std::string const &stem) {
        std::vector<std::string> candidates;
        for (auto const &candidate : {directory + stem, "sounds/" + stem}) {
            if (is_path_inside_data_tree(candidate)) {
                candidates.push_back(candidate);
            } else {
                resolve_file_path(candidate, path_origin::content); // logs the refusal
            }
        }
        return find_existing_file(candidates, extensions);
    };
    if (auto const [stem, extension] = search(name); !stem.empty()) {
        announcement_sound = sound_source{3, 75.f};
        announcement_sound.deserialize_text(stem + extension, 0);
        announcement_channel = 0;
        return;
    }
    if (auto const [stem, extension] = search(name + "radio"); !stem.empty()) {
        announcement_sound = sound_source{1, 3500.f};
        announcement_sound.deserialize_text(stem + extension, 0);
        announcement_channel = RadioChannel;
    }
}
