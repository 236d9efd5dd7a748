// vr_hooks: how the renderer makes its VR back-end, which the VR subsystem registers at start-up.
#pragma once

#include <memory>
#include <string>

#include "gfx/vr_interface.h"

using vr_backend_maker = std::unique_ptr<vr_interface> (*)(std::string const &name);

vr_backend_maker &registered_vr_backend_maker();

// The named back-end; none while nothing is registered.
std::unique_ptr<vr_interface> make_vr_backend(std::string const &name);
