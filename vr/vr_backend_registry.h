// VR back-ends by name, filled by static registration; nothing is registered here yet.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gfx/vr_interface.h"

class vr_backend_registry {
public:
    using factory = std::function<std::unique_ptr<vr_interface>()>;

    // True when the name was free.
    static bool add(std::string const &name, factory make);
    static void remove(std::string const &name);
    // None for a name not registered, which is reported.
    static std::unique_ptr<vr_interface> create_backend(std::string const &name);
};
