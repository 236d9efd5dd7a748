// Fuzz target: bytes split at zero bytes into a report template and the card's seven fields, composed in memory.
// Aborts when a template line other than the "{{CONTENT}}" ones is lost, changed or moved, or when
// the content block's tags are not the fixed sequence (a field's text became markup).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/training_report.h"

namespace {

namespace report = ui::training_report;

std::vector<std::string> split_at_zeros(std::string_view input) {
    std::vector<std::string> parts(1);
    for (char const c : input) {
        if (c == '\0') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

std::string part(std::vector<std::string> const &parts, std::size_t index) {
    return index < parts.size() ? parts[index] : std::string();
}

// The tags of the block, in order: every "<...>".
std::vector<std::string> tags_of(std::string_view block) {
    std::vector<std::string> tags;
    for (auto open = block.find('<'); open != std::string_view::npos; open = block.find('<', open + 1)) {
        auto const close = block.find('>', open);
        if (close == std::string_view::npos) {
            __builtin_trap();
        }
        tags.emplace_back(block.substr(open, close - open + 1));
    }
    return tags;
}

std::vector<std::string> expected_tags(bool with_distance) {
    std::vector<std::string> tags;
    int const labelled_lines = with_distance ? 9 : 8;
    for (int line = 0; line < labelled_lines; ++line) {
        tags.insert(tags.end(), {"<div>", "<b>", "</b>", "</div>", "<br />"});
    }
    tags.insert(tags.end(), {"<div>", "<b>", "</b>", "<br />", "</div>"});
    return tags;
}

// The output is the template with each marker line, and only those, replaced by the block.
void check_template_kept(std::string_view template_text, std::string_view block, std::string_view output) {
    std::size_t at = 0;
    std::size_t begin = 0;
    while (begin < template_text.size()) {
        auto const newline = template_text.find('\n', begin);
        auto const end = newline == std::string_view::npos ? template_text.size() : newline + 1;
        auto const line = template_text.substr(begin, end - begin);
        auto const expected = line.starts_with("{{CONTENT}}") ? block : line;
        if (output.substr(at, expected.size()) != expected) {
            __builtin_trap();
        }
        at += expected.size();
        begin = end;
    }
    if (at != output.size()) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    auto const parts = split_at_zeros(std::string_view(reinterpret_cast<char const *>(data), size));
    report::report_contents contents;
    contents.fields = {part(parts, 1), part(parts, 2), part(parts, 3), part(parts, 4),
                       part(parts, 5), part(parts, 6), part(parts, 7)};
    contents.start = {2024, 3, 5, 9, 7};
    contents.end = {2024, 12, 31, 23, 59};
    contents.distance = static_cast<double>(part(parts, 8).size()) * 0.75; // an eighth part: a distance
    auto const block = report::content_block(contents);
    if (tags_of(block) != expected_tags(contents.distance > 0.0)) {
        __builtin_trap();
    }
    auto const output = report::compose(parts[0], contents);
    check_template_kept(parts[0], block, output);
    if (report::compose(std::nullopt, contents) != block) {
        __builtin_trap();
    }
    report::recording_name(contents.start, contents.fields.trainee, contents.fields.instructor);
    return 0;
}
