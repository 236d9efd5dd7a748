// The editor's "Node Bank" window: the left button's pick mode and the model templates of "nodebank.txt".
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "application/ui_panel.h"
#include "editor/node_bank.h"

class nodebank_panel : public ui_panel {
public:
    enum bank_mode { modify = 0, copy_to_bank = 1, insert_from_bank = 2 };

    // Reads "nodebank.txt" in the working directory; no file leaves the bank empty.
    nodebank_panel();

    void draw() override;
    // Joins the list and appends one line to the file (the entry joins also when that fails).
    void add(std::string const &scenery_text);

    int mode = modify;
    std::vector<editor::node_bank_entry> entries;
    // The selected template's text; null when none.
    std::shared_ptr<std::string> selected;
    std::array<char, 128> search{};
};
