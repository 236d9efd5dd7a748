// vr_hooks: the registered maker of VR back-ends.
#include "gfx/vr_hooks.h"

vr_backend_maker &registered_vr_backend_maker()
{
    static vr_backend_maker maker = nullptr;
    return maker;
}

std::unique_ptr<vr_interface> make_vr_backend(std::string const &name)
{
    auto const maker = registered_vr_backend_maker();
    return maker != nullptr ? maker(name) : nullptr;
}
