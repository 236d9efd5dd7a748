// The window-message link's records: "ZQ41"-tagged requests from the external program and the
// answers and reports sent to it. Linux has no window messages: the default transport finds no peer.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

class TDynamicObject;

// The bytes "ZQ41" read as a little-endian value.
inline constexpr std::uint32_t copydata_magic = 0x3134515A;

// Hands one record to the external program; false when there is none (nothing was sent).
using copydata_transport = std::function<bool(std::span<std::uint8_t const> record)>;
// An empty transport restores the platform's.
void copydata_set_transport(copydata_transport transport);

// One received record, cbData bytes long; anything malformed is ignored.
void copydata_receive(std::span<std::uint8_t const> record);

// Types 0, 1, 4, 6, 8, 9, 10, 11: one text field.
void copydata_send_name(std::string const &name, int type);
// Type 2: a launched event and the vehicle that launched it (empty when none).
void copydata_send_event(std::string const &event_name, std::string const &vehicle_name);
// Type 5 with value 3: the time of day and the pause flags; any other type carries only the value.
void copydata_send_value(int type, int value);
// Type 7: the vehicle's motion, pressures, controls and state.
void copydata_send_vehicle_params(TDynamicObject const &vehicle);
// Type 12: up to 31 vehicles with automatic drivers.
void copydata_send_occupied_tracks();
// Type 13: a vehicle's failure flags.
void copydata_send_vehicle_state(std::string const &vehicle_name, int flags);
