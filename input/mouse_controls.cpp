// Stand-in mouse bindings: the control-name lookup.
#include "input/mouse_controls.h"

mouse_controls::command_pair_type mouse_controls::command_pair(std::string const &control_name) const {
    auto const found = control_commands.find(control_name);
    return found == control_commands.end() ? command_pair_type{-1, -1} : found->second;
}
