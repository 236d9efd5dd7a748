// The command catalogue: name, recipient kind and repeat flag of every command id.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/command_types.h"

struct command_info {
    std::string_view name; // lower case, unique
    command_recipient kind;
    // 1: repeated while its control is held (the bus keeps it in its held set)
    std::uint32_t flag;
};

// The rows in id order. Ids are part of the network format and of the binding files,
// so rows are never reordered or renamed.
using command_table = std::array<command_info, command_count>;

command_table const &command_catalog();

// The row of an id; null for an id outside the catalogue.
command_info const *find_command(command_id command);

// The id named so; -1 when no command has that name.
command_id find_command_id(std::string_view name);
