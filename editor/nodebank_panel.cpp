// The node bank window and its file.
#include "editor/nodebank_panel.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <imgui.h>

#include "core/logs.h"
#include "core/translation.h"

namespace {

// Shows the node bank in a window and keeps it in a text file in the working directory. The file
// is read once, when the panel is constructed; later additions go both to the end of the file and
// to the list in memory. Drawing sets the chosen mode, the search text and the selected template,
// which are members that outlast the frame.
constexpr char const *bank_file = "nodebank.txt";

} // namespace

nodebank_panel::nodebank_panel() : ui_panel("Node Bank", true) {
    title = global_translation_table().lookup("Node Bank");
    std::error_code error;
    // With the error code overload a missing file gives false and no exception, so the bank simply
    // starts empty.
    if (!std::filesystem::is_regular_file(bank_file, error)) {
        return; // reading a directory throws
    }
    std::ifstream file(bank_file, std::ios::binary);
    if (file) {
        std::string const text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        entries = editor::parse_node_bank(text);
    }
}

void nodebank_panel::add(std::string const &scenery_text) {
    auto text = std::make_shared<std::string>(editor::one_line_text(scenery_text));
    auto label = editor::node_bank_label(*text);
    std::ofstream file(bank_file, std::ios::binary | std::ios::app);
    // Label, blank, template: the order parse_node_bank_line expects, so the entry comes back as a
    // template on the next load.
    file << label << ' ' << *text << '\n';
    // Pushes buffered text out now, so that a failed write shows in the stream state tested next.
    file.flush();
    if (!file) {
        report_error("Bad file: cannot append to node bank \"nodebank.txt\"", log_types::generic);
    }
    // Added even when the write failed, so the template can be used until the program ends. It
    // goes unsorted to the end of the list, under the last header; sorting happens on loading.
    entries.push_back({std::move(label), std::move(text)});
}

void nodebank_panel::draw() {
    if (!is_open) {
        return;
    }
    if (begin_window()) {
        ImGui::RadioButton("modify node", &mode, modify);
        ImGui::SameLine();
        ImGui::RadioButton("insert from bank", &mode, insert_from_bank);
        ImGui::SameLine();
        ImGui::RadioButton("copy to bank", &mode, copy_to_bank);
        ImGui::PushItemWidth(-1.f);
        ImGui::InputTextWithHint("##Search", "Search node bank", search.data(), search.size());
        ImGui::PopItemWidth();
        if (ImGui::BeginListBox("##nodebank", ImVec2(-1.f, -1.f))) {
            int row = 0;
            editor::visit_shown_entries(
                entries, search.data(),
                [&row](editor::node_bank_entry const &header) {
                    // ImGui derives a widget's identity from its label, and labels may repeat, so
                    // each row drawn gets a number of its own. Headers and templates share the
                    // counter.
                    ImGui::PushID(row++);
                    bool const open = ImGui::CollapsingHeader(header.label.c_str());
                    ImGui::PopID();
                    return open;
                },
                [&row, this](editor::node_bank_entry const &entry) {
                    ImGui::PushID(row++);
                    // Compares pointers, not characters, so two entries with the same text are
                    // highlighted separately.
                    if (ImGui::Selectable(entry.label.c_str(), entry.text == selected)) {
                        selected = entry.text;
                    }
                    ImGui::PopID();
                });
            // Unlike End below, EndListBox may be called only when BeginListBox returned true.
            ImGui::EndListBox();
        }
    }
    ImGui::End();
}
