// The network coordinator without back-ends: creation requests are reported, pumping does nothing.
#include "network/coordinator.h"

#include "core/logs.h"
#include "network/client.h"
#include "network/server_group.h"

namespace network {

coordinator::coordinator() = default;
coordinator::~coordinator() = default;

void coordinator::create_server(std::string const &backend, std::string const & /*address*/) {
    report_error("net: unknown backend: " + backend);
}

void coordinator::create_client(std::string const &backend, std::string const & /*address*/) {
    report_error("net: unknown backend: " + backend);
}

void coordinator::pump() {}

} // namespace network
