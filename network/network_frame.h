// What a lockstep client plays back in one exchange pass.
#pragma once

#include "core/command_types.h"

namespace network {

// One simulation step as the server ran it.
struct received_frame {
    command_batch commands;
    double delta = 0.0; // simulation step, seconds; 0 when nothing is due
    double sync = 0.0;  // the server's sync value after the step
};

} // namespace network
