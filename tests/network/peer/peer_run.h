// The peer driver's modes: an engine run, the relay, the hostile sender and the recording reader.
#pragma once

#include <string>
#include <vector>

namespace netpeer {

struct run_options {
    std::string directory;            // becomes a copy of content/ and the working directory
    std::vector<std::string> lines;   // added to the profile
    std::string script;               // timed commands, counted from the first frame with a player cab
    unsigned long bound = 900;        // server frames
    std::vector<std::string> arguments; // of the start-up
};

int run_peer(run_options const &options);
// Forwards every connection accepted on 127.0.0.1:0 (port in DIR/port.txt) to the target port; a
// file DIR/cut closes the open links once; DIR/stop ends it.
int run_relay(std::string const &directory, int target_port);
// Each hostile input on a fresh connection to the port, in order.
int run_hostile(int port);
// Prints "frames N other M" for a recording read with network::read_message.
int read_recording(std::string const &file);

} // namespace netpeer
