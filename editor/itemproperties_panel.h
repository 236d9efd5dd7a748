// The editor's "Node Properties" window: the picked node's text lines and a summary of its group.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "application/ui_panel.h"

namespace scene {
class basic_node;
}

class itemproperties_panel : public ui_panel {
public:
    itemproperties_panel();

    using ui_panel::update;
    // Rebuilds the lines from the node; without one, the pointer's world position.
    void update(scene::basic_node const *picked);
    void draw() override;

    std::deque<text_line> group_lines;

private:
    void update_group_info(scene::basic_node const &picked);

    scene::basic_node const *node_ = nullptr;
    std::uint64_t summarised_group_ = 0;
    std::string names_prefix_;
};
