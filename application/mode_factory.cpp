// The modes the application makes on their first entry: launcher, scenario loader, driving, editor.
#include <memory>

#include "application/application.h"
#include "application/application_mode.h"
#include "application/driver_mode.h"
#include "application/scenarioloader_mode.h"
#include "editor/editor_mode.h"
#include "launcher/launcher_mode.h"

// Maps a mode index to a newly made mode object, sharing nothing between calls, so a second call
// with the same index builds a second mode. An index outside the four cases gives a null pointer,
// not an exception.
std::shared_ptr<application_mode> make_application_mode(int index) {
    switch (index) {
    case mode_index::launcher:
        return std::make_shared<launcher_mode>();
    case mode_index::scenarioloader:
        return std::make_shared<scenarioloader_mode>();
    case mode_index::driver:
        return std::make_shared<driver_mode>();
    case mode_index::editor:
        return std::make_shared<editor_mode>();
    default:
        return nullptr;
    }
}
