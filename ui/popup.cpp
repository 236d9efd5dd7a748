// Popup identities, opening and the closed check.
#include "ui/popup.h"

#include <cstdint>

#include <imgui.h>

namespace {

// Numbers the popups of the run; wraps through the negative numbers rather than overflowing.
std::int32_t popup_counter = 0;

std::string next_popup_id() {
    std::int32_t const number = popup_counter;
    popup_counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(popup_counter) + 1u);
    return "popup:" + std::to_string(number);
}

} // namespace

namespace ui {

bool popup::draw() {
    if (id_.empty()) {
        id_ = next_popup_id();
        ImGui::OpenPopup(id_.c_str());
    }
    if (!ImGui::BeginPopup(id_.c_str())) {
        return true; // clicked outside, or closed by its own contents
    }
    draw_content();
    ImGui::EndPopup();
    return false;
}

} // namespace ui
