// The cab controls a VR controller can operate: control name -> (primary, secondary) command.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/command_types.h"
#include "scene/named_registry.h"

struct vr_control_table {
    // -1 = none.
    using command_pair = std::pair<command_id, command_id>;
    using table = std::unordered_map<std::string, command_pair, simulation::name_hash, std::equal_to<>>;

    // Keyed by the cab definition's control keys, ':' included.
    static table const controls;

    static std::optional<command_pair> find(std::string_view control_name);
};
