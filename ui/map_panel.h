// The driving mode's top-down map: the scenery drawn into a picture of its own, panned, zoomed and
// clicked to open the windows of the objects on it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "application/ui_panel.h"

class TTrack;

namespace map {
class map_object;
}

namespace ui {

class map_panel : public ui_panel {
public:
    map_panel(std::string name, bool is_open);
    ~map_panel() override;

    void draw_contents() override;

    // The window that fits the object's kind, appended to the popups; nothing for another kind.
    void open_object_window(std::shared_ptr<map::map_object> const &object);

    // {switch track, branch 1} pairs drawn over the next picture; the switch window fills it.
    std::vector<std::pair<TTrack *, bool>> highlights;
};

} // namespace ui
