// The driving mode's keyboard bindings with their defaults, and the fallback commands of the "set" commands.
#pragma once

#include <unordered_map>
#include <utility>

#include "core/command_types.h"
#include "input/keyboard_input.h"

class driverkeyboard_input : public keyboard_input {
public:
    // The defaults, then the binding file over them, then the lookup.
    bool init() override;
    // Empties the bindings and inserts the 146 defaults.
    void fill_default_bindings() override;
};

using command_pair = std::pair<command_id, command_id>;
using command_fallback_map = std::unordered_map<command_id, command_pair>;

// For a command usually worked by two others: those two (the second may be -1). Built on first use.
command_fallback_map const &command_fallbacks();
