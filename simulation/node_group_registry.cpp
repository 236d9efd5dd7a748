// Node groups: the open-group stack, membership, dissolution of single-member groups and the grouped export.
#include "simulation/node_group_registry.h"

#include <algorithm>
#include <ostream>

#include "events/basic_event.h"
#include "events/memcell.h"
#include "scene/scene_node.h"

namespace simulation {

namespace {

// Hands out group handles, lists the nodes and events belonging to each group, and writes the
// groups back as text. Handles sit on a stack that open_group() pushes and close_group() pops, so
// each open needs its own close. A group enters the map only with its first member, and the member
// carries the handle too, so list and handle must change together. The export passes each node
// through the filter here, which compares the dirty flag and holds back memory cells that are not
// exportable.
bool node_is_written(scene::basic_node const &node, bool dirty_selection)
{
    if (node.dirty != dirty_selection) {
        return false;
    }
    auto const *cell = dynamic_cast<TMemCell const *>(&node);
    return cell == nullptr || cell->exportable;
}

} // namespace

group_handle node_group_registry::open_group()
{
    group_handle handle = 0;
    if (open_handles.empty()) {
        // after a dissolved group the count alone could name a live group
        handle = static_cast<group_handle>(groups.size()) + 1;
        // With groups 1 and 3 left after 2 was dissolved, the count gives 3, which is taken, so
        // the search moves on to 4.
        while (groups.count(handle) != 0) {
            ++handle;
        }
    } else {
        // A nested open pushes the same handle again, so the stack depth counts opens, not
        // distinct groups.
        handle = open_handles.back();
    }
    open_handles.push_back(handle);
    return handle;
}

group_handle node_group_registry::close_group()
{
    if (open_handles.empty()) {
        return 0;
    }
    auto const closed = open_handles.back();
    open_handles.pop_back();
    // While the same handle is still on top, an enclosing open is in progress and the group may
    // yet gain members.
    if (open_handles.empty() || open_handles.back() != closed) {
        auto const found = groups.find(closed);
        if (found != groups.end() && found->second.nodes.size() + found->second.events.size() <= 1) {
            // The handle is reset before the group is erased; otherwise the member would name a
            // group that is gone, or a later one given the same number.
            for (auto *node : found->second.nodes) {
                node->group = 0;
            }
            for (auto *event : found->second.events) {
                event->group = 0;
            }
            groups.erase(found);
        }
    }
    return current_group();
}

group_handle node_group_registry::current_group() const
{
    return open_handles.empty() ? 0 : open_handles.back();
}

void node_group_registry::insert_node(group_handle handle, scene::basic_node *node)
{
    if (node == nullptr) {
        return;
    }
    // a member that carries the handle of a live group is listed in it already
    bool const listed = node->group == handle && groups.count(handle) != 0;
    node->group = handle;
    // Handle 0 only marks the node as ungrouped and never creates a map entry.
    if (handle != 0 && !listed) {
        groups[handle].nodes.push_back(node);
    }
}

void node_group_registry::insert_event(group_handle handle, basic_event *event)
{
    if (event == nullptr) {
        return;
    }
    bool const listed = event->group == handle && groups.count(handle) != 0;
    event->group = handle;
    if (handle != 0 && !listed) {
        groups[handle].events.push_back(event);
    }
}

void node_group_registry::erase_node(scene::basic_node *node)
{
    if (node == nullptr) {
        return;
    }
    // An ungrouped node finds nothing here, because handles start at 1.
    auto const found = groups.find(node->group);
    if (found != groups.end()) {
        auto &nodes = found->second.nodes;
        nodes.erase(std::remove(nodes.begin(), nodes.end(), node), nodes.end());
    }
    node->group = 0;
}

void node_group_registry::export_as_text(std::ostream &stream, bool dirty_selection) const
{
    for (auto const &[handle, group] : groups) {
        bool opened = false;
        // The header waits for the first member that passes the filter, so a group with nothing to
        // write leaves no empty pair in the output.
        auto const open = [&] {
            if (!opened) {
                stream << "group\n";
                opened = true;
            }
        };
        for (auto const *node : group.nodes) {
            if (node_is_written(*node, dirty_selection)) {
                open();
                node->export_text(stream);
            }
        }
        if (!dirty_selection) {
            for (auto const *event : group.events) {
                open();
                event->export_as_text(stream);
            }
        }
        if (opened) {
            stream << "endgroup\n";
        }
    }
}

node_group const *node_group_registry::find(group_handle handle) const
{
    auto const found = groups.find(handle);
    return found == groups.end() ? nullptr : &found->second;
}

void node_group_registry::clear()
{
    groups.clear();
    open_handles.clear();
}

node_group_registry &node_groups()
{
    static node_group_registry registry;
    return registry;
}

} // namespace simulation
