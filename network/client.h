// Stand-in until the network issue: the client side of lockstep networking as the main loop calls it.
#pragma once

#include <cstddef>

#include "core/command_types.h"
#include "network/network_frame.h"

namespace network {

// The connection to a server; no back-end implements it yet.
class client {
public:
    virtual ~client() = default;

    // The step to run in this pass (numbered from 1 within a displayed frame); an empty
    // frame with delta 0 and sync 0 when none is due.
    virtual received_frame get_next_frame(int pass) = 0;
    // Sends the local commands to the server; they come back inside a later frame.
    virtual void forward_commands(command_batch commands) = 0;

    // Frames received from the server so far, and how many of them are not played yet.
    virtual std::size_t received_frame_count() const = 0;
    virtual std::size_t queued_frame_count() const = 0;
};

} // namespace network
