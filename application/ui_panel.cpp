// Drawing of the base panel and of the log panel.
#include "application/ui_panel.h"

#include <vector>

#include <imgui.h>

#include "application/ui_layer.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "ui/popup.h"

namespace {

ImVec2 scaled(glm::ivec2 size, float scale) {
    return ImVec2(static_cast<float>(size.x) * scale, static_cast<float>(size.y) * scale);
}

} // namespace

ui_panel::ui_panel(std::string name, bool is_open) : is_open(is_open), name(std::move(name)) {}

ui_panel::~ui_panel() = default;

void ui_panel::draw() {
    if (!is_open) {
        return;
    }
    if (begin_window()) {
        draw_contents();
        draw_popups();
    }
    ImGui::End();
}

void ui_panel::draw_popups() {
    std::list<std::unique_ptr<ui::popup>> closed; // deleted after the walk
    // the end is looked up afresh after each draw: a popup appended by the last one is drawn too
    for (auto popup = popups.begin(); popup != popups.end();) {
        if ((*popup)->draw()) {
            closed.splice(closed.end(), popups, popup++);
        } else {
            ++popup;
        }
    }
}

bool ui_panel::begin_window() {
    float const scale = global_settings().ui_scale;
    place_next_window();
    if (size.x > 0) {
        ImGui::SetNextWindowSize(scaled(size, scale));
    } else if (size_min.x == -1) {
        ImGui::SetNextWindowSize(ImVec2(0.f, 0.f), ImGuiCond_FirstUseEver);
    }
    if (size_min.x > 0) {
        ImGui::SetNextWindowSizeConstraints(scaled(size_min, scale), scaled(size_max, scale));
    }
    // "###" keeps the window's identity when its title changes
    std::string const label = (title.empty() ? name : title) + "###" + name;
    int flags = window_flags;
    if (flags == -1) {
        flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoFocusOnAppearing;
        if (size.x > 0) {
            flags |= ImGuiWindowFlags_NoResize;
        }
    }
    return ImGui::Begin(label.c_str(), &is_open, flags);
}

void ui_panel::place_next_window() const {
    if (place) {
        ImGui::SetNextWindowPos(scaled(*place, global_settings().ui_scale), ImGuiCond_FirstUseEver);
    }
}

void ui_panel::draw_contents() {
    for (auto const &line : text_lines) {
        draw_line(line);
    }
}

void ui_panel::draw_line(text_line const &line) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(line.color.r, line.color.g, line.color.b, line.color.a));
    ImGui::TextUnformatted(line.text.c_str(), line.text.c_str() + line.text.size());
    ImGui::PopStyleColor();
}

void ui_log_panel::draw_contents() {
    if (ui_layer::gui_font_mono != nullptr) {
        ImGui::PushFont(ui_layer::gui_font_mono);
    }
    // Log lines are 8-bit data; the GUI takes UTF-8.
    for (auto const &line : log_recent_lines()) {
        auto const text = win1250_to_utf8(line);
        ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    }
    // Follow new lines only while the view is at the bottom.
    if (ImGui::GetScrollY() == ImGui::GetScrollMaxY()) {
        ImGui::SetScrollHereY(1.f);
    }
    if (ui_layer::gui_font_mono != nullptr) {
        ImGui::PopFont();
    }
}
