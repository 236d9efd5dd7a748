// The VR back-end registry.
#include "vr/vr_backend_registry.h"

#include "core/logs.h"

// Maps back-end names to factories in one function-local map shared by registration, removal and
// lookup. The first registration of a name wins, because try_emplace leaves an existing entry
// alone; create_backend runs the stored factory anew on each request.
vr_backend_registry::backend_map &vr_backend_registry::backends() {
    // static registration objects reach it before main, in any order
    static backend_map map = [] {
        backend_map made(8);
        made.max_load_factor(1.f);
        return made;
    }();
    return map;
}

bool vr_backend_registry::add(std::string const &name, factory make) {
    return backends().try_emplace(name, std::move(make)).second;
}

void vr_backend_registry::remove(std::string const &name) { backends().erase(name); }

std::unique_ptr<vr_interface> vr_backend_registry::create_backend(std::string const &name) {
    auto const found = backends().find(name);
    if (found == backends().end()) {
        report_error("vr backend \"" + name + "\" not found!", log_types::generic);
        return nullptr;
    }
    return found->second();
}
