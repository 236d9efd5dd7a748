// The back-end registry, built on first use so that registrations before main find it.
#include "network/backend.h"

namespace network {

std::map<std::string, std::shared_ptr<backend_manager>> &backend_registry::entries() {
    static std::map<std::string, std::shared_ptr<backend_manager>> registry;
    return registry;
}

void backend_registry::add(std::string const &name, std::shared_ptr<backend_manager> manager) {
    entries()[name] = std::move(manager);
}

backend_manager *backend_registry::find(std::string const &name) {
    auto &registry = entries();
    auto const found = registry.find(name);
    return found != registry.end() ? found->second.get() : nullptr;
}

void backend_registry::pump_all() {
    for (auto const &[name, manager] : entries()) {
        manager->pump();
    }
}

} // namespace network
