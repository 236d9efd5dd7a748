// Stand-in until the hardware-links issue: typed name messages to the external program, handed to a settable sink.
#pragma once

#include <functional>
#include <string>

// Receives every message; the window-message transport is not built yet.
using copydata_name_sink = std::function<void(std::string const &name, int type)>;

// Types used by the track network: 8 piece occupied, 9 piece free, 10 circuit free, 11 circuit occupied.
void copydata_send_name(std::string const &name, int type);
// An empty sink drops the messages (the default).
void copydata_set_sink(copydata_name_sink sink);
