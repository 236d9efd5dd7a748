// VR back-ends by name, filled by static registration objects before main runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "gfx/vr_interface.h"
#include "scene/named_registry.h"

class vr_backend_registry {
public:
    using factory = std::function<std::unique_ptr<vr_interface>()>;
    using backend_map = std::unordered_map<std::string, factory, simulation::name_hash, std::equal_to<>>;

    // The one map, made on the first call and kept to the end of the process.
    static backend_map &backends();
    // True when the name was free.
    static bool add(std::string const &name, factory make);
    static void remove(std::string const &name);
    // None for a name not registered, which is reported.
    static std::unique_ptr<vr_interface> create_backend(std::string const &name);
};
