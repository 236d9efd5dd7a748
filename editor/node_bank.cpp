// Reading and labelling node bank entries.
#include "editor/node_bank.h"

#include <algorithm>

#include "core/parser.h"
#include "core/utilities.h"

namespace editor {

namespace {

// Turns the text of a node bank into a list of headers and templates, and filters that list for
// display. Each line is trimmed and searched for a "node" token; what follows from there is the
// template, and what comes before is its label. A line without a written label gets one built from
// its model and texture tokens. Sorting comes last and stays within the runs between headers, so a
// template never changes group.
constexpr std::size_t label_skip = 9; // "node", ranges, name, "model", position, angle

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed_end(std::string_view text) {
    // The carriage return is trimmed too, because splitting at '\n' leaves one on each line that
    // ends in "\r\n".
    while (!text.empty() && (is_blank(text.back()) || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view trimmed(std::string_view text) {
    text = trimmed_end(text);
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// Where the node text begins: a "node" that starts a token and is followed by a blank or tab.
std::size_t node_start(std::string_view line) {
    // A rejected match moves the search on by one character. In "nodes my_node node x" the first
    // hit is followed by "s" and the second follows "_", so the third is taken.
    for (auto at = line.find("node"); at != std::string_view::npos; at = line.find("node", at + 1)) {
        bool const starts_token = at == 0 || is_blank(line[at - 1]);
        bool const ends_token = at + 4 < line.size() && is_blank(line[at + 4]);
        if (starts_token && ends_token) {
            return at;
        }
    }
    return std::string_view::npos;
}

void sort_runs(std::vector<node_bank_entry> &entries) {
    auto by_label = [](node_bank_entry const &a, node_bank_entry const &b) { return a.label < b.label; };
    auto run = entries.begin();
    while (run != entries.end()) {
        auto const end = std::find_if(run, entries.end(), [](auto const &entry) { return entry.is_header(); });
        // Stable, so templates with equal labels keep the order they have in the file.
        std::stable_sort(run, end, by_label);
        // Steps over the header, which stays where it is; two headers in a row just give an empty
        // run. The test keeps the iterator from passing the end.
        run = end == entries.end() ? end : end + 1;
    }
}

} // namespace

std::string node_bank_label(std::string const &scenery_text) {
    cParser parser(scenery_text, cParser::source_kind::text);
    parser.expand_includes = false; // bank text names no files to read
    for (std::size_t skipped = 0; skipped < label_skip; ++skipped) {
        // Text that runs out within the skipped tokens yields an empty label.
        if (parser.next_token(false).empty()) {
            return {};
        }
    }
    auto model = parser.next_token(false);
    auto texture = parser.next_token(false);
    replace_backslashes(model);
    replace_backslashes(texture);
    erase_extension(model);
    // The lower-case copy serves the comparison alone, so "None" also hides the texture while a
    // shown texture keeps its case.
    return to_lower_copy(texture) == "none" ? model : model + " (" + texture + ")";
}

std::optional<node_bank_entry> parse_node_bank_line(std::string_view line) {
    auto const content = trimmed_end(line);
    if (trimmed(content).empty()) {
        return std::nullopt;
    }
    auto const start = node_start(content);
    // The whole line becomes the header's label, with any leading blanks kept, and the null text
    // marks it as a header.
    if (start == std::string_view::npos) {
        return node_bank_entry{std::string(content), nullptr};
    }
    auto text = std::make_shared<std::string>(content.substr(start));
    // For "Shed node ..." the label is "Shed" and the template starts at "node". This is how lines
    // written by nodebank_panel::add, label first, are read back.
    auto label = std::string(trimmed(content.substr(0, start)));
    if (label.empty()) {
        label = node_bank_label(*text);
    }
    return node_bank_entry{std::move(label), std::move(text)};
}

std::vector<node_bank_entry> parse_node_bank(std::string_view text) {
    std::vector<node_bank_entry> entries;
    for (auto const &line : split_string(text, '\n')) {
        if (auto entry = parse_node_bank_line(line)) {
            entries.push_back(std::move(*entry));
        }
    }
    sort_runs(entries);
    return entries;
}

std::string one_line_text(std::string_view text) {
    // Each line break becomes a space so that tokens on neighbouring lines stay apart; those left
    // at the end are then removed.
    auto line = replace_char(replace_char(text, '\r', ' '), '\n', ' ');
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

bool node_bank_label_matches(std::string_view label, std::string_view search) {
    return search.empty() || contains_text(to_lower_copy(label), to_lower_copy(search));
}

void visit_shown_entries(std::vector<node_bank_entry> const &entries, std::string_view search,
                         std::function<bool(node_bank_entry const &)> const &header,
                         std::function<void(node_bank_entry const &)> const &entry) {
    bool open = true;
    for (auto const &item : entries) {
        if (item.is_header()) {
            open = header(item);
        } else if (open && node_bank_label_matches(item.label, search)) {
            entry(item);
        }
    }
}

} // namespace editor
