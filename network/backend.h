// Network back-ends and the registry that finds them by name.
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>

namespace network {

class server;
class client;

class backend_manager {
public:
    virtual ~backend_manager() = default;
    // Null after reporting "net: failed to open …" when the address or the listener fails.
    virtual std::shared_ptr<server> make_server(std::shared_ptr<std::iostream> recording,
                                                std::string const &address) = 0;
    virtual std::shared_ptr<client> make_client(std::string const &address) = 0;
    // Runs the ready handlers without blocking.
    virtual void pump() = 0;
};

class backend_registry {
public:
    // Static registration objects call this before main.
    static void add(std::string const &name, std::shared_ptr<backend_manager> manager);
    static backend_manager *find(std::string const &name);
    static void pump_all();

private:
    static std::map<std::string, std::shared_ptr<backend_manager>> &entries();
};

} // namespace network
