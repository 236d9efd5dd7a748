// The key mapper window: Load, Save and one button per binding.
#include "ui/keymapper_panel.h"

#include <imgui.h>

#include "core/command_catalog.h"
#include "core/key_names.h"
#include "core/settings.h"
#include "core/translation.h"
#include "core/utilities.h"

namespace ui {

namespace {

constexpr float binding_button_width = 150.f;

} // namespace

keymapper_panel::keymapper_panel() : ui_panel(global_translation_table().lookup("Keymapper"), false) {
    bindings.init();
}

keymapper_panel::~keymapper_panel() = default;

std::string keymapper_panel::caption(int binding_key) {
    std::string text;
    // The modifier prefixes are added first and the upper-casing covers the whole text, so ctrl
    // and shift with a key named "a" read "CTRL + SHIFT + A".
    if (binding_key & binding_bits::ctrl) {
        text += "ctrl + ";
    }
    if (binding_key & binding_bits::shift) {
        text += "shift + ";
    }
    text += key_name(binding_key);
    return to_upper_copy(text);
}

void keymapper_panel::draw() {
    if (!is_open) {
        return;
    }
    // ImGui takes the window's identity from what follows "###", so position and size stay with
    // the name while the title may change or be translated.
    std::string const label = (title.empty() ? name : title) + "###" + name;
    if (ImGui::Begin(label.c_str(), &is_open)) {
        auto &translations = global_translation_table();
        if (ImGui::Button(translations.lookup_cstr("Load"))) {
            bindings.init(); // unsaved edits are lost
        }
        ImGui::SameLine();
        if (ImGui::Button(translations.lookup_cstr("Save"))) {
            bindings.save_bindings();
        }
        // a copy: a click may change the table while it is walked
        auto const rows = bindings.bindings;
        // A click handled during this walk alters the live table or the wait, and the rows show it
        // from the next frame on.
        for (auto const &[command, binding_key] : rows) {
            draw_row(command, binding_key);
        }
    }
    ImGui::End();
}

void keymapper_panel::draw_row(command_id command, int binding_key) {
    // A binding whose command is not in the catalogue gets no row, but it stays in the table.
    auto const *info = find_command(command);
    if (info == nullptr) {
        return;
    }
    ImGui::AlignTextToFramePadding();
    // Passing both ends of the name means it needs no terminating null, and a "%" in it is printed
    // as it stands.
    ImGui::TextUnformatted(info->name.data(), info->name.data() + info->name.size());
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - binding_button_width);
    bool const awaited = command == awaited_command;
    // the id after "##" keeps equal captions apart
    std::string const button = (awaited ? std::string("?") : caption(binding_key)) + "##" + std::to_string(command);
    // The colour is pushed and popped on the same local flag, and the click is handled after the
    // pop. Testing awaited_command again instead could unbalance ImGui's style stack once a click
    // changes it.
    if (awaited) {
        ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyle().Colors[ImGuiCol_ButtonActive]);
    }
    bool const clicked = ImGui::Button(button.c_str(), ImVec2(binding_button_width, 0.f));
    if (awaited) {
        ImGui::PopStyleColor();
    }
    if (clicked) {
        on_binding_clicked(command);
    }
}

void keymapper_panel::on_binding_clicked(command_id command) {
    // With command 5 awaited, a click on 5 ends the wait (-1), while a click on 7 moves the wait
    // to 7.
    awaited_command = awaited_command == command ? -1 : command;
}

bool keymapper_panel::on_key_capture(int key) {
    if (!is_open || awaited_command == -1) {
        return false;
    }
    // The range test comes first, so the number fits the key mask before the modifier bits are
    // or-ed onto it.
    if (key < 0 || key > binding_bits::key_mask || key_name(key).empty()) {
        return false; // a modifier pressed before the key: keep waiting
    }
    auto const &settings = global_settings();
    int binding_key = key;
    if (settings.shift_pressed) {
        binding_key |= binding_bits::shift;
    }
    if (settings.ctrl_pressed) {
        binding_key |= binding_bits::ctrl;
    }
    // This overwrites the command's former key in memory; the binding file changes when Save is
    // pressed.
    bindings.bindings[awaited_command] = binding_key;
    awaited_command = -1;
    // The lookup is derived from the table, so it has to be rebuilt after the new key is stored.
    bindings.rebuild_lookup();
    return true;
}

} // namespace ui
