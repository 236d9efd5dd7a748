// The node-group handle stack (stand-in: groups collect no members yet).
#include "simulation/node_group_registry.h"

namespace simulation {

group_handle node_group_registry::open_group() {
    auto const handle = open_handles.empty() ? static_cast<group_handle>(groups.size()) + 1 : open_handles.back();
    open_handles.push_back(handle);
    return handle;
}

group_handle node_group_registry::close_group() {
    if (open_handles.empty()) {
        return 0;
    }
    auto const closed = open_handles.back();
    open_handles.pop_back();
    if (open_handles.empty() || open_handles.back() != closed) {
        // Only the outermost close of a handle decides; a group of at most one member is dissolved.
        auto const found = groups.find(closed);
        if (found != groups.end() && found->second.member_count <= 1) {
            groups.erase(found);
        }
    }
    return current_group();
}

group_handle node_group_registry::current_group() const {
    return open_handles.empty() ? 0 : open_handles.back();
}

node_group_registry &node_groups() {
    static node_group_registry registry;
    return registry;
}

} // namespace simulation
