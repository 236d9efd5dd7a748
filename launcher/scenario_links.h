// The links a launcher panel may open: web addresses and documents inside the data tree.
#pragma once

#include <string>

namespace ui {

// What the opener is given for a link target: the address itself for "http://" and "https://", the
// absolute path of an ".html", ".htm", ".pdf" or ".txt" document the data tree holds; empty, with
// "Bad scenario: link target refused ..." logged, for anything else. The target keeps its case.
std::string link_open_target(std::string const &target);

// Opens the link when the rule above lets it; false when refused or when the opener fails.
bool open_scenario_link(std::string const &target);

} // namespace ui
