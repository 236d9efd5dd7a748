// The load weight table: weight per unit of each load type, read at start-up.
#pragma once

#include <string>
#include <unordered_map>

class cParser;

using load_weight_map = std::unordered_map<std::string, float>;

// Lower-case load name -> unit weight; a name that is missing weighs 1000 to the vehicle physics.
load_weight_map &load_weight_table();

// "{ name: weight name: weight ... }"; the first entry under a name stays, a name without
// a value weighs 0.
void read_load_weights(load_weight_map &table, cParser &parser);
