// Turns an edited trainset back into scenery text for the loader's replacement table.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace ui {

struct trainset_desc;
struct dynamic_desc;

// A user's text as one scenery token: control bytes, blanks, ';' and '"' become '_', so does a '/'
// opening "//" or "/*"; an empty text becomes "none", and "include" (a directive) "include_".
std::string scenery_token(std::string_view text);

// Whether the writer writes the vehicle: it has a skin, and its directory, skin and model are
// single tokens naming files inside the data tree.
bool writable_vehicle(dynamic_desc const &vehicle);

// The trainset's scenery text; vehicles that cannot be written are left out and logged as
// "trainset contains invalid vehicle NAME".
std::string trainset_text(trainset_desc const &trainset);

// Records the text under first_line unless the table holds one there already; a trainset with
// first_line -1 records nothing.
void write_trainset(trainset_desc const &trainset, std::unordered_map<int, std::string> &table);
// Into the settings' trainset_overrides.
void write_trainset(trainset_desc const &trainset);

} // namespace ui
