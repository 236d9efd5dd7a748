// Stand-in until the panels issue: the training card, with its name and no contents; no session ever runs.
#pragma once

#include <optional>
#include <string>

#include "application/ui_panel.h"

class trainingcard_panel : public ui_panel {
public:
    using ui_panel::ui_panel;

    // The current recording's file name while a training session runs.
    std::optional<std::string> recording_name() const { return std::nullopt; }
};
