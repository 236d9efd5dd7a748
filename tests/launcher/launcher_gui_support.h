// Headless frames of a launcher layer with the pointer aimed at drawn labels.
#pragma once

#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "tests/application/gui_test_support.h"
#include "tests/ui/support/gui_probe.h"

namespace test_support {

class launcher_gui : public headless_gui {
protected:
    // The centre of the label's first glyph in a window drawn last frame whose name begins with the
    // prefix (a child region's name begins with its parent's); the last match when asked.
    static std::optional<ImVec2> label_point(std::string const &window_prefix, std::string const &label,
                                             bool last = false) {
        for (auto *window : GImGui->Windows) {
            if (window->Active && std::string(window->Name).starts_with(window_prefix)) {
                if (auto point = gui_probe::probe::text_place(*window->DrawList, label, last)) {
                    return point;
                }
            }
        }
        return std::nullopt;
    }

    // The first window drawn last frame whose name holds the part ("/child5" for a child region).
    static ImGuiWindow *window_with(std::string const &part) {
        for (auto *window : GImGui->Windows) {
            if (window->Active && std::string(window->Name).find(part) != std::string::npos) {
                return window;
            }
        }
        return nullptr;
    }
    // The visible text of that window, blanks left out.
    static std::string text_of(std::string const &part) {
        auto const *window = window_with(part);
        return window == nullptr ? std::string{} : gui_probe::probe::drawn_text(*window->DrawList);
    }

    // Hover, press and release at one point, one frame each, then a frame for the result.
    static void click(ui_layer &layer, ImVec2 point, int button = 0) {
        auto &io = ImGui::GetIO();
        io.MousePos = point;
        draw_frame(layer);
        io.MouseDown[button] = true;
        draw_frame(layer);
        io.MouseDown[button] = false;
        draw_frame(layer);
        draw_frame(layer);
    }

    // Press, move past the drag threshold, move to the target and release there.
    static void drag(ui_layer &layer, ImVec2 from, ImVec2 to) {
        auto &io = ImGui::GetIO();
        io.MousePos = from;
        draw_frame(layer);
        io.MouseDown[0] = true;
        draw_frame(layer);
        io.MousePos = ImVec2(from.x + 12.f, from.y);
        draw_frame(layer);
        io.MousePos = to;
        draw_frame(layer);
        draw_frame(layer);
        io.MouseDown[0] = false;
        draw_frame(layer);
        draw_frame(layer);
    }

    // Clicks the label in that window; false when no frame drew it.
    static bool click_label(ui_layer &layer, std::string const &window_prefix, std::string const &label,
                            int button = 0) {
        auto const point = label_point(window_prefix, label);
        if (!point) {
            return false;
        }
        click(layer, *point, button);
        return true;
    }
};

} // namespace test_support
