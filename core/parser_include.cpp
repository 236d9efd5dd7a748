// cParser: include directives, pushed texts and the random choice among bracketed alternatives.
#include "core/parser.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string_view>

#include "core/logs.h"
#include "core/random.h"
#include "core/file_resolver.h"
#include "core/settings.h"

namespace {

constexpr int include_depth_limit = 32; // include levels below the outermost reader
constexpr int random_list_depth_limit = 64;
constexpr char word_delimiters[] = "\n\r\t ;";

void replace_backslashes(std::string &text) {
    std::replace(text.begin(), text.end(), '\\', '/');
}

// Include names compare as the file they open: '\' as '/', ASCII letters in any case, "." steps and
// doubled separators gone, and nothing after a zero byte, where the opened name ends. Two spellings
// of one file would otherwise include each other, every order of them once.
std::string comparable_name(std::string const &name) {
    auto const opened = std::string_view(name).substr(0, name.find('\0'));
    auto text = std::filesystem::path(normalise_path_separators(opened)).lexically_normal().generic_string();
    for (auto &character : text) {
        if (character >= 'A' && character <= 'Z') {
            character = static_cast<char>(character - 'A' + 'a');
        }
    }
    return text;
}

using token_source = std::function<std::string(char const *delimiters)>;

// The lists are read with at most random_list_depth_limit levels of recursion; a deeper
// "[" is an ordinary alternative. The choice is written into `choice`.
void choose_alternative(token_source const &next, char const *delimiters, std::mt19937 &engine, int depth,
                        std::string &choice) {
    choice = next(delimiters);
    replace_backslashes(choice);
    if (choice != "[" || depth == random_list_depth_limit) {
        return;
    }
    std::vector<std::string> alternatives;
    for (;;) {
        choose_alternative(next, delimiters, engine, depth + 1, choice);
        if (choice.empty() || choice == "]") {
            break;
        }
        alternatives.push_back(choice);
    }
    choice.clear();
    if (!alternatives.empty()) {
        shuffle_strings(alternatives, engine);
        choice = alternatives.front();
    }
}

std::string choose_alternative(token_source const &next, char const *delimiters,
                               std::mt19937 &engine = global_settings().simulation_random_engine) {
    std::string choice;
    choose_alternative(next, delimiters, engine, 0, choice);
    return choice;
}

} // namespace

std::string read_random_choice(cParser &parser, char const *delimiters) {
    return read_random_choice(parser, delimiters, global_settings().simulation_random_engine);
}

std::string read_random_choice(cParser &parser, char const *delimiters, std::mt19937 &engine) {
    auto const next = [&parser](char const *set) { return parser.take_string(true, set); };
    return choose_alternative(next, delimiters, engine);
}

// While a directive is read its own words are plain tokens: an "include" among them
// starts nothing, which also keeps the reading free of unbounded recursion.
class cParser::directive_reading {
public:
    explicit directive_reading(cParser &parser) : parser_(parser), previous_(parser.reading_directive) {
        parser_.reading_directive = true;
    }
    ~directive_reading() { parser_.reading_directive = previous_; }
    directive_reading(directive_reading const &) = delete;
    directive_reading &operator=(directive_reading const &) = delete;

private:
    cParser &parser_;
    bool previous_;
};

void cParser::read_word_include(bool to_lower) {
    directive_reading reading(*this);
    auto const name = read_include_name(*this, to_lower);
    if (include_skipped(name) || include_too_deep(name) || include_is_open(name)) {
        skip_directive();
        return;
    }
    log_include(name);
    make_include_child(name, read_include_parameters(*this));
}

void cParser::read_line_include(std::string const &token, bool to_lower) {
    directive_reading reading(*this);
    // The rest of the line holds the name and the parameters; the line itself is consumed.
    cParser line_text(token.substr(7), source_kind::text);
    line_text.allow_random_choice = allow_random_choice;
    line_text.expand_includes = false;
    auto const name = read_include_name(line_text, to_lower);
    if (include_skipped(name) || include_too_deep(name) || include_is_open(name)) {
        return;
    }
    log_include(name);
    make_include_child(name, read_include_parameters(line_text));
}

std::string cParser::read_include_name(cParser &source, bool to_lower) {
    std::string name;
    if (allow_random_choice) {
        // Straight from the input: the queue may hold tokens the reader has not taken yet.
        auto const next = [&source](char const *set) { return source.next_token(true, set); };
        name = choose_alternative(next, word_delimiters);
    } else {
        name = source.next_token(to_lower, word_delimiters);
    }
    replace_backslashes(name);
    return name;
}

bool cParser::include_skipped(std::string const &name) const {
    if (!load_traction && (name.find("tr/") != std::string::npos || name.find("tra/") != std::string::npos)) {
        return true;
    }
    return global_settings().file_binary_terrain && name.find("_ter.scm") != std::string::npos;
}

bool cParser::include_too_deep(std::string const &name) const {
    if (nesting < include_depth_limit) {
        return false;
    }
    report_error("Bad include: can't open file \"" + name + "\"", log_types::generic);
    return true;
}

bool cParser::include_is_open(std::string const &name) const {
    auto const wanted = comparable_name(name);
    for (auto const *reader = this; reader != nullptr; reader = reader->parent) {
        if (!reader->name.empty() && comparable_name(reader->name) == wanted) {
            report_error("Bad include: can't open file \"" + name + "\"", log_types::generic);
            return true;
        }
    }
    return false;
}

void cParser::log_include(std::string const &name) const {
    if (global_settings().log_includes) {
        write_log(("including: " + name).c_str(), log_types::generic);
    }
}

void cParser::skip_directive() {
    for (;;) {
        auto const token = next_token(true, word_delimiters);
        if (token.empty() || token == "end") {
            return;
        }
    }
}

std::vector<std::string> cParser::read_include_parameters(cParser &source) {
    std::vector<std::string> parameters;
    for (;;) {
        auto token = source.next_token(false, word_delimiters);
        if (token.empty() || token == "end") {
            return parameters;
        }
        parameters.push_back(std::move(token));
    }
}

void cParser::make_include_child(std::string const &name, std::vector<std::string> parameters) {
    share_included_files();
    // Include names are relative to the outermost reader's prefix, never to the including file.
    include_child.reset(new cParser(name, source_kind::file, path, load_traction, std::move(parameters),
                                    child_options{nesting + 1, true, this}));
    include_child->allow_random_choice = allow_random_choice;
    include_child->auto_clear = auto_clear;
    if (include_child->size <= 0) {
        report_error("Bad include: can't open file \"" + name + "\"", log_types::generic);
    }
}

void cParser::push_text(std::string const &text) {
    auto &target = innermost();
    target.include_child.reset(new cParser(text, source_kind::text, "", target.load_traction, {},
                                           child_options{target.nesting + 1, false, &target}));
    target.include_child->allow_random_choice = target.allow_random_choice;
    target.include_child->auto_clear = target.auto_clear;
}
