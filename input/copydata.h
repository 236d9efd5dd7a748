// Stand-in until the hardware-links issue: typed messages to the external program, handed to a settable sink.
#pragma once

#include <functional>
#include <string>

// Receives every message; the window-message transport is not built yet.
using copydata_name_sink = std::function<void(std::string const &name, int type)>;

// Types used by the track network: 8 piece occupied, 9 piece free, 10 circuit free, 11 circuit occupied.
void copydata_send_name(std::string const &name, int type);
// A launched event and its activating vehicle (either may be empty): message type 2. The sink gets
// the two names joined by '%', as the "queueevent" command carries them.
void copydata_send_event(std::string const &event_name, std::string const &vehicle_name);
// An empty sink drops the messages (the default).
void copydata_set_sink(copydata_name_sink sink);

// Receives every value record.
using copydata_value_sink = std::function<void(int type, int payload_kind, double value)>;
// One value record; the driving mode sends type 5, payload kind 3 with the pause state.
void copydata_send_value(int type, int payload_kind, double value);
// An empty sink drops the records (the default).
void copydata_set_value_sink(copydata_value_sink sink);
