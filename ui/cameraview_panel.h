// Stand-in until the panels issue: the camera preview, with its name and no picture; it only keeps its recording state.
#pragma once

#include <string>

#include "application/ui_panel.h"

namespace ui {

class cameraview_panel : public ui_panel {
public:
    using ui_panel::ui_panel;

    // True when the state changed.
    bool set_recording(bool recording);

    std::string record_name; // file the preview records into
    bool recording = false;
};

} // namespace ui
