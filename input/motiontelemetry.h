// Stand-in until the hardware-links issue: the motion-platform telemetry link, created when
// "motiontelemetry" is configured; it opens no socket and sends nothing.
#pragma once

#include "core/settings.h"

class motiontelemetry {
public:
    explicit motiontelemetry(motiontelemetry_config const &config);

    // Sends the packet that is due, if any.
    void send_due_packet() {}

private:
    motiontelemetry_config config_;
};
