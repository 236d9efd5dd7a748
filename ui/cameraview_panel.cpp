// The camera preview stand-in's recording switch.
#include "ui/cameraview_panel.h"

namespace ui {

bool cameraview_panel::set_recording(bool recording) {
    if (this->recording == recording) {
        return false;
    }
    this->recording = recording;
    return true;
}

} // namespace ui
