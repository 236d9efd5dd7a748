// The node bank's entries: model node templates under group headers, as "nodebank.txt" holds them one a line.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

struct node_bank_entry {
    std::string label;
    // Null for a group header.
    std::shared_ptr<std::string> text;

    bool is_header() const { return text == nullptr || text->empty(); }
};

// The model file without its extension, then " (" + texture + ")" unless the texture is "none".
std::string node_bank_label(std::string const &scenery_text);
// A template when the line holds "node" as a whole token, else a header; none for a blank line.
std::optional<node_bank_entry> parse_node_bank_line(std::string_view line);
// Every line of the file's text; each run of templates between headers sorted by label.
std::vector<node_bank_entry> parse_node_bank(std::string_view text);
// The text on one line: an exported node ends its lines, which would reload as headers.
std::string one_line_text(std::string_view text);
// Case-insensitive (ASCII) substring match; an empty search matches every label.
bool node_bank_label_matches(std::string_view label, std::string_view search);
// The list's rows in order: every header (the visitor answers whether it is open), then the
// templates under an open one, or before the first header, whose label matches the search.
void visit_shown_entries(std::vector<node_bank_entry> const &entries, std::string_view search,
                         std::function<bool(node_bank_entry const &)> const &header,
                         std::function<void(node_bank_entry const &)> const &entry);

} // namespace editor
