// Stand-in until scenery loading is built: the node-group handle stack, without members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace simulation {

using group_handle = std::uint64_t; // 0 = no group

class node_group_registry {
public:
    // A group opened inside another joins it (same handle); with no group open the
    // handle is the group count + 1.
    group_handle open_group();
    // Pops the current group; returns the handle now current, or 0.
    group_handle close_group();
    group_handle current_group() const;
    std::size_t open_depth() const { return open_handles.size(); }

private:
    struct node_group {
        std::size_t member_count = 0;
    };

    std::unordered_map<group_handle, node_group> groups;
    std::deque<group_handle> open_handles;
};

node_group_registry &node_groups();

} // namespace simulation
