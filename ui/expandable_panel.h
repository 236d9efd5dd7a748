// ui_expandable_panel: a panel with a longer form behind an "expand" check box, and the line buffer its lines are formatted into.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "application/ui_panel.h"
#include "core/translation.h"

class ui_expandable_panel : public ui_panel {
public:
    // Its window follows its lines as they come and as it expands or collapses.
    ui_expandable_panel(std::string name, bool is_open);
    // The translated "expand" check box, then the lines.
    void draw_contents() override;

    bool expand = false; // the longer form; F1 and F2 step through closed, open and expanded

protected:
    // The translated format filled in; a line keeps at most 255 characters. Data texts go in
    // only as "%s" arguments.
    template <typename... arguments> std::string format(char const *format_text, arguments... values) {
        std::snprintf(text_buffer_.data(), text_buffer_.size(), global_translation_table().lookup_format(format_text),
                      values...);
        return text_buffer_.data();
    }

private:
    std::array<char, 256> text_buffer_{};
};
