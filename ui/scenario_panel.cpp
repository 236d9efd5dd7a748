// The scenario panel's task line, its window with the assignment and the hint rows.
#include "ui/scenario_panel.h"

#include <array>
#include <cstdio>
#include <string>

#include <glm/vec4.hpp>
#include <imgui.h>

#include "core/settings.h"
#include "core/translation.h"
#include "driver/auto_driver.h"
#include "driver/driver_hints.h"
#include "ui/train_choice.h"

namespace {

// Each update rebuilds the single task line from the driver of the vehicle in view, and draw shows
// it between the collapsible assignment and the hints. The two share the vehicle pointer that
// update stores, while the driver is looked up again when the body is drawn. Hint rows are not
// kept: they are built anew for each frame that shows them, so their colours follow the completion
// tests at once.
constexpr glm::vec4 done_colour{0.3294f, 0.6431f, 0.5176f, 1.f};

char const *translated(char const *text) { return global_translation_table().lookup_cstr(text); }

void draw_wrapped(text_line const &line) {
    ImGui::PushTextWrapPos(0.f);
    ui_panel::draw_line(line);
    ImGui::PopTextWrapPos();
}

} // namespace

std::vector<text_line> scenario_hint_rows(TAutoDriver const &driver) {
    std::vector<text_line> rows;
    std::array<char, 256> text{};
    auto const colour = global_settings().uitextcolor;
    for (auto const &hint : driver.hints) {
        if (hint.id < 0 || hint.id >= driver_hint_count) {
            continue;
        }
        char const *format = driver_hint_text(hint.id);
        if (*format == '\0') {
            continue;
        }
        // The hint text serves as a printf format for one floating-point value, hence the cast to
        // double. The buffer cuts a row at 255 bytes.
        std::snprintf(text.data(), text.size(), global_translation_table().lookup_format(format),
                      static_cast<double>(hint.value));
        // A hint without a test never counts as done and keeps the plain colour.
        bool const done = hint.test && hint.test(hint.value);
        rows.push_back({text.data(), done ? done_colour : colour});
    }
    return rows;
}

void scenario_panel::update() {
    if (!is_open) {
        return;
    }
    // Emptied before the driver is looked up, so that without a driver no line is left and draw
    // shows no window.
    text_lines.clear();
    vehicle = ui::train_in_view();
    auto const *driver = ui::train_driver(vehicle);
    if (driver == nullptr) {
        return;
    }
    text_lines.push_back(
        {std::string(translated("Current task:")) + "\n " + driver->OrderDescription(), global_settings().uitextcolor});
}

void scenario_panel::draw() {
    if (!is_open || text_lines.empty() || vehicle == nullptr) {
        return;
    }
    if (begin_window()) {
        draw_body();
    }
    ImGui::End();
}

void scenario_panel::draw_body() {
    auto const *driver = ui::train_driver(vehicle);
    if (driver != nullptr && !driver->AssignmentText.empty()) {
        if (ImGui::CollapsingHeader(translated("Assignment"))) {
            draw_wrapped({driver->AssignmentText, global_settings().uitextcolor});
            ImGui::Separator();
        }
    }
    ui_panel::draw_contents();
    if (driver != nullptr && ImGui::CollapsingHeader(translated("Hints"), ImGuiTreeNodeFlags_DefaultOpen)) {
        for (auto const &row : scenario_hint_rows(*driver)) {
            draw_wrapped(row);
        }
    }
}
