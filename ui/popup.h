// Stand-in until the panels issue: the base of the popups a panel owns and draws after its contents.
#pragma once

class ui_panel;

namespace ui {

class popup {
public:
    explicit popup(ui_panel &parent) : parent_(parent) {}
    virtual ~popup() = default;
    popup(popup const &) = delete;
    popup &operator=(popup const &) = delete;

    // Draws one frame of the popup; true when it is finished and may be deleted.
    virtual bool draw() = 0;

protected:
    ui_panel &parent_;
};

} // namespace ui
