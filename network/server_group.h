// Stand-in until the network issue: the server side of lockstep networking as the main loop calls it.
#pragma once

#include "core/command_types.h"

namespace network {

// All servers of this instance together; no back-end implements it yet.
class server_group {
public:
    virtual ~server_group() = default;

    // Moves the commands that the clients sent into out, and forgets them.
    virtual void collect_commands(command_batch &out) = 0;
    // Sends one step to every live client and records it; a step with delta 0 and no
    // commands is not sent.
    virtual void push_frame(double real_delta, double delta, double sync, command_batch const &commands) = 0;
};

} // namespace network
