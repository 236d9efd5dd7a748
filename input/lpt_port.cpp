// Connecting the console's parallel port and writing its data lines.
#include "input/lpt_port.h"

#include "core/logs.h"

lpt_port::opener lpt_port::system_opener()
{
    return [](int port, std::string &reason) { return platform::open_ppdev("/proc", "/dev", port, reason); };
}

bool lpt_port::connect(int port)
{
    write_log_str("lpt: trying to connect lpt, port " + std::to_string(port), log_types::generic);
    std::string reason = "no port back-end";
    port_ = open_ ? open_(port, reason) : nullptr;
    if (!port_) {
        write_log_str("lpt: no parallel port at " + std::to_string(port) + ": " + reason, log_types::generic);
        return false;
    }
    write_log_str("lpt: opened " + port_->name(), log_types::generic);
    address_ = port;
    write_log_str("lpt: port opened successfully", log_types::generic);
    return true;
}

void lpt_port::out(std::uint32_t value)
{
    if (port_) {
        port_->out(static_cast<std::uint8_t>(value & 0xFF));
    }
}
