// Reading the stopwatches into the graph's history and drawing it.
#include "ui/perfgraph_panel.h"

#include <cstdio>

#include <imgui.h>

#include "core/timer.h"
#include "core/translation.h"

perfgraph_panel::perfgraph_panel(std::string name, bool is_open) : ui_panel(std::move(name), is_open) {
    // Looked up once, at construction; the other labels are translated on each draw.
    title = global_translation_table().lookup("Performance");
}

void perfgraph_panel::draw_contents() {
    auto &translation = global_translation_table();
    draw_timer_choice();
    // Recorded before the plot, so that the line and its overlay include this frame. While the
    // contents are not drawn no reading is taken.
    record_reading();
    ImGui::SliderFloat(translation.lookup_cstr("Range"), &range_, 0.1f, 250.f, "%.3f");
    // from the write position on, so the oldest reading comes first; ImGui cuts values above the range
    ImGui::PlotLines("##timer", history_.data(), history_size, position_, overlay_.c_str(), 0.f, range_,
                     ImVec2(500.f, 200.f));
}

void perfgraph_panel::draw_timer_choice() {
    if (!ImGui::BeginCombo(global_translation_table().lookup_cstr("Timer"), stopwatch_name(selected_))) {
        // EndCombo may only follow a BeginCombo that returned true.
        return;
    }
    for (std::size_t index = 0; index < stopwatch::count; ++index) {
        bool const chosen = static_cast<std::size_t>(selected_) == index;
        if (ImGui::Selectable(stopwatch_name(index), chosen)) {
            // The history is kept: readings of the former timer leave as new ones overwrite them.
            selected_ = static_cast<std::int32_t>(index);
        }
        if (chosen) {
            ImGui::SetItemDefaultFocus();
        }
    }
    ImGui::EndCombo();
}

void perfgraph_panel::record_reading() {
    // last is whole microseconds
    float const ms = static_cast<float>(stopwatch_table()[static_cast<std::size_t>(selected_)].last) / 1000.f;
    // 16667 microseconds are stored as 16.667 and shown as "16.667000ms".
    history_[static_cast<std::size_t>(position_)] = ms;
    char text[64];
    std::snprintf(text, sizeof text, "%fms", static_cast<double>(ms));
    overlay_ = text;
    // After 399 comes 0. Moving on last leaves position_ at the oldest reading, where the plot
    // starts.
    position_ = (position_ + 1) % history_size;
}
