// The transcripts window: due subtitle lines rebuilt each GUI update and drawn wrapped.
#include "ui/transcripts_panel.h"

#include <algorithm>

#include <imgui.h>

#include "ui/subtitle_list.h"

void transcripts_panel::update() {
    text_lines.clear(); // reopened, it shows only what is due by then
    if (!is_open) {
        return;
    }
    double const now = subtitle_now();
    for (auto const &line : global_subtitles().lines) {
        if (!subtitle_due(line, now)) {
            continue;
        }
        std::string text = line.text;
        std::replace(text.begin(), text.end(), '|', ' ');
        text_lines.push_back({std::move(text), {1.f, 1.f, 1.f, 1.f}});
    }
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
