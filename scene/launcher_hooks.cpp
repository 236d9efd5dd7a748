// launcher_hooks: the registered launcher tests.
#include "scene/launcher_hooks.h"

// Forwards each question about a launcher to a function pointer kept in one shared table. The
// pointers are read again at each call, so a hook set later takes effect from the next call on.
launcher_hooks &registered_launcher_hooks()
{
    // Built on the first call, so code that registers during static initialisation already finds
    // it constructed.
    static launcher_hooks hooks;
    return hooks;
}

scene::basic_node *launcher_node(TEventLauncher &launcher)
{
    auto const hook = registered_launcher_hooks().node;
    // The hook's reference becomes a pointer, so that null can stand for "no hook".
    return hook != nullptr ? &hook(launcher) : nullptr;
}

bool launcher_active(TEventLauncher &launcher, glm::dvec3 const &camera)
{
    auto const hook = registered_launcher_hooks().active;
    return hook != nullptr && hook(launcher, camera);
}

bool launcher_check_time(TEventLauncher &launcher)
{
    auto const hook = registered_launcher_hooks().check_time;
    return hook != nullptr && hook(launcher);
}

bool launcher_check_key(TEventLauncher &launcher)
{
    auto const hook = registered_launcher_hooks().check_key;
    return hook != nullptr && hook(launcher);
}

bool launcher_picked_by(TEventLauncher &launcher, scene::basic_node const &node)
{
    auto const hook = registered_launcher_hooks().picked_by;
    return hook != nullptr && hook(launcher, node);
}

void launcher_fire(TEventLauncher const &launcher)
{
    if (auto const hook = registered_launcher_hooks().fire; hook != nullptr) {
        hook(launcher);
    }
}
