// The motion-telemetry stand-in: keeps its configuration and says once that nothing is sent.
#include "input/motiontelemetry.h"

#include "core/logs.h"

motiontelemetry::motiontelemetry(motiontelemetry_config const &config) : config_(config)
{
    write_log_str("motiontelemetry: packets to " + config_.address + ":" + config_.port + " are not sent by this build",
                  log_types::generic);
}
