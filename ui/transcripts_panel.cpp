// The transcripts window: due subtitle lines rebuilt each GUI update and drawn wrapped.
#include "ui/transcripts_panel.h"

#include <algorithm>

#include <imgui.h>

#include "ui/subtitle_list.h"

void transcripts_panel::update() {
    // rebuilt fifty times a second: the lines' storage is reused rather than made anew
    std::size_t shown = 0;
    if (is_open) {
        double const now = subtitle_now();
        for (auto const &line : global_subtitles().lines) {
            if (!subtitle_due(line, now)) {
                continue;
            }
            if (shown == text_lines.size()) {
                text_lines.emplace_back();
            }
            auto &text_line = text_lines[shown++];
            text_line.text = line.text;
            std::replace(text_line.text.begin(), text_line.text.end(), '|', ' ');
            text_line.color = {1.f, 1.f, 1.f, 1.f};
        }
    }
    text_lines.resize(shown); // closed: none, so that reopened it shows only what is due by then
}

void transcripts_panel::draw() {
    if (text_lines.empty()) {
        return;
    }
    ui_panel::draw();
}

void transcripts_panel::draw_contents() {
    ImGui::PushTextWrapPos(0.f);
    ui_panel::draw_contents();
    ImGui::PopTextWrapPos();
}
