// One GUI window with a name, an open flag, size limits, coloured text lines and owned popups; and the log panel.
#pragma once

#include <deque>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace ui {
class popup;
}

struct text_line {
    std::string text;
    glm::vec4 color{1.f, 1.f, 1.f, 1.f};
};

class ui_panel {
public:
    ui_panel(std::string name, bool is_open);
    virtual ~ui_panel();
    ui_panel(ui_panel const &) = delete;
    ui_panel &operator=(ui_panel const &) = delete;

    virtual void update() {}
    // Nothing when closed; otherwise the window with its contents and popups.
    virtual void draw();
    // Each popup once, in order, those appended meanwhile included; the closed ones are deleted.
    void draw_popups();
    // Every text line, oldest first, drawn literally (never as a format).
    virtual void draw_contents();
    // One line in its colour, drawn literally.
    static void draw_line(text_line const &line);
    // Sizes and begins the panel's window (title + "###" + name, the close box bound to the open
    // flag); the caller ends it with ImGui::End() whatever this returns.
    bool begin_window();
    // Before Begin: the first-use place, scaled by "ui.scale"; a place the user or imgui.ini gives wins.
    void place_next_window() const;

    std::string title; // shown instead of the name when not empty
    bool is_open;
    glm::ivec2 size{-1, -1};     // unscaled pixels; <= 0 = none
    glm::ivec2 size_min{-1, -1}; // <= 0 = no size constraint
    glm::ivec2 size_max{-1, -1};
    std::optional<glm::ivec2> place; // top-left corner at first use, unscaled pixels; none = ImGui's choice
    std::deque<text_line> text_lines;
    int window_flags = -1; // -1 = chosen by size
    std::string name;      // the window's identity
    std::list<std::unique_ptr<ui::popup>> popups;
};

// Shows the recent program-log lines and follows new ones while the view is at the bottom.
class ui_log_panel : public ui_panel {
public:
    using ui_panel::ui_panel;
    void draw_contents() override;
};
