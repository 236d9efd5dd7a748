// simulation::node_group_registry: numbered groups of scenery nodes and events read together, kept for the export.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <vector>

class basic_event;

namespace scene {
class basic_node;
}

namespace simulation {

using group_handle = std::uint64_t; // 0 = no group

// The members of one group; neither list owns its members.
struct node_group {
    std::vector<scene::basic_node *> nodes;
    std::vector<basic_event *> events;
};

class node_group_registry {
public:
    // A group opened inside another joins it (same handle); with no group open the handle is
    // the group count + 1, or the next free one above it.
    group_handle open_group();
    // Pops the current group. At the outermost close a group of at most one member is
    // dissolved (its member's handle becomes 0). Returns the handle now current, or 0.
    group_handle close_group();
    group_handle current_group() const;
    std::size_t open_depth() const { return open_handles.size(); }

    // Sets the member's handle and lists it in the group (created on first use) once.
    void insert_node(group_handle handle, scene::basic_node *node);
    void insert_event(group_handle handle, basic_event *event);
    // Takes a node out of its group (a removed model); the group stays even when it empties.
    void erase_node(scene::basic_node *node);
    // Each group with something to write between "group" and "endgroup", in handle order:
    // nodes whose dirty flag equals the selection (memory cells only when exportable),
    // events only when the selection is false.
    void export_as_text(std::ostream &stream, bool dirty_selection) const;

    node_group const *find(group_handle handle) const;
    // Every group by ascending handle.
    std::map<group_handle, node_group> const &all() const { return groups; }
    std::size_t size() const { return groups.size(); }
    // Forgets every group and open handle.
    void clear();

private:
    std::map<group_handle, node_group> groups;
    std::deque<group_handle> open_handles;
};

node_group_registry &node_groups();

} // namespace simulation
