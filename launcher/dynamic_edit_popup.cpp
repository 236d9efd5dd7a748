// The vehicle editor's widgets; every change goes into the record at once.
#include "launcher/dynamic_edit_popup.h"

#include <cstring>

#include <imgui.h>

#include "core/translation.h"
#include "launcher/scenery_list.h"
#include "launcher/skin_database.h"

namespace ui {

namespace {

// Draws the editor's widgets over one vehicle record and writes each change straight back through
// the vehicle pointer. The name, load type and parameters are copied into fixed buffers once, in
// the constructor; from then on the buffers feed the record, so a change made to those texts
// elsewhere does not show in the open popup. Skin, occupancy, load count and coupling have no
// buffer and are read from the record on each draw.
constexpr std::size_t text_limit = 127;

char const *translated(char const *text) { return global_translation_table().lookup_cstr(text); }

// Cuts the record's text to what the buffer holds, then copies it with its terminating zero.
void fill_buffer(std::array<char, 128> &buffer, std::string &text) {
    if (text.size() > text_limit) {
        text.resize(text_limit);
    }
    // At most 127 characters plus the zero, which exactly fills the 128 bytes.
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
}

bool text_input(char const *label, std::array<char, 128> &buffer) {
    return ImGui::InputText(translated(label), buffer.data(), buffer.size());
}

} // namespace

// In the body, vehicle is the reference parameter, which hides the member pointer of the same
// name.
dynamic_edit_popup::dynamic_edit_popup(ui_panel &parent, dynamic_desc &vehicle) : popup(parent), vehicle(&vehicle) {
    fill_buffer(name_buffer, vehicle.name);
    fill_buffer(load_type_buffer, vehicle.load_type);
    fill_buffer(parameters_buffer, vehicle.parameters);
}

void dynamic_edit_popup::draw_content() {
    auto const type = vehicle_type_text(vehicle->vehicle.get());
    ImGui::Text(global_translation_table().lookup_format("Type: %s"), type.c_str());
    ImGui::NewLine();
    if (text_input("Name", name_buffer)) {
        vehicle->name = name_buffer.data();
    }
    draw_skin_combo();
    draw_occupancy_combo();
    draw_load();
    if (text_input("Parameters", parameters_buffer)) {
        vehicle->parameters = parameters_buffer.data();
    }
    draw_coupling();
}

void dynamic_edit_popup::draw_skin_combo() {
    std::string const preview = vehicle->skin ? vehicle->skin->skin : std::string{};
    // ImGui wants EndCombo only after a BeginCombo that returned true, hence the early return
    // while the list is closed.
    if (!ImGui::BeginCombo(translated("Skin"), preview.c_str(), ImGuiComboFlags_HeightLargest)) {
        return;
    }
    if (vehicle->vehicle) {
        int index = 0;
        for (auto const &skin : vehicle->vehicle->skins) {
            bool const current = skin == vehicle->skin;
            // The index as ID keeps two skins with the same name apart, since ImGui otherwise
            // identifies an item by its label.
            ImGui::PushID(index++);
            if (ImGui::Selectable(skin->skin.c_str(), current)) {
                vehicle->skin = skin;
            }
            if (current) {
                ImGui::SetItemDefaultFocus();
            }
            ImGui::PopID();
        }
    }
    ImGui::EndCombo();
}

void dynamic_edit_popup::draw_occupancy_combo() {
    if (!ImGui::BeginCombo(translated("Occupancy"), translated(vehicle->occupancy.c_str()))) {
        return;
    }
    for (char const *choice : occupancy_choices) {
        // The record holds the untranslated choice; translation is for display only, so the
        // comparison works in every language.
        bool const current = vehicle->occupancy == choice;
        if (ImGui::Selectable(translated(choice), current)) {
            vehicle->occupancy = choice;
        }
        if (current) {
            ImGui::SetItemDefaultFocus();
        }
    }
    ImGui::EndCombo();
}

void dynamic_edit_popup::draw_load() {
    if (text_input("Load type", load_type_buffer)) {
        // An emptied field is stored as "none" while the buffer stays empty, and the test below
        // then hides the count and sets it to 0.
        vehicle->load_type = load_type_buffer[0] == '\0' ? "none" : load_type_buffer.data();
    }
    if (vehicle->load_type != "none") {
        ImGui::InputInt(translated("Load count"), &vehicle->load_count, 1, 10);
    } else {
        vehicle->load_count = 0;
    }
    // InputInt also accepts typed negative numbers and has no lower limit of its own.
    if (vehicle->load_count < 0) {
        vehicle->load_count = 0;
    }
}

void dynamic_edit_popup::draw_coupling() {
    ImGui::NewLine();
    ImGui::TextUnformatted(translated("Coupling:"));
    auto &translations = global_translation_table();
    // Nine checkboxes, for bits 1, 2, 4 up to 256. Each changes only its own bit, so a coupling of
    // 3 ticks the first two and higher bits survive editing.
    for (unsigned bit = 1; bit <= 256; bit <<= 1) {
        ImGui::CheckboxFlags(translations.coupling_name(static_cast<int>(bit)).c_str(), &vehicle->coupling, bit);
    }
}

} // namespace ui
