// Key names: the vocabulary of the keyboard binding file and of the GUI's binding texts.
#pragma once

#include <map>
#include <string>
#include <string_view>

// GLFW key code -> lower-case name. Keys without a name (print screen, F13 and up,
// the modifier keys ...) have no entry.
using key_name_map = std::map<int, std::string>;

key_name_map const &key_names_table();

// The name of a key or binding key (the shift and ctrl bits above the low 16 are ignored);
// empty when the key has no name.
std::string_view key_name(int binding_key);
