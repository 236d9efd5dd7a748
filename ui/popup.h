// The base of the small click windows a panel opens over itself; the panel draws and deletes them.
#pragma once

#include <string>

class ui_panel;

namespace ui {

class popup {
public:
    explicit popup(ui_panel &parent) : parent_(parent) {}
    virtual ~popup() = default;
    popup(popup const &) = delete;
    popup &operator=(popup const &) = delete;

    // One frame, after the owning panel's contents: opens the popup on its first call; true once the
    // GUI reports it closed, so that the panel deletes it.
    virtual bool draw();

    std::string const &id() const { return id_; }

protected:
    // The widgets, inside the open popup.
    virtual void draw_content() = 0;

    ui_panel &parent_;

private:
    std::string id_; // "popup:" + a run-wide number, given at the first draw
};

} // namespace ui
