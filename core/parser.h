// cParser: the tokenizer that every text format of the simulator is read through.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/token_queue.h"

namespace platform {
class mapped_file;
}

class cParser {
public:
    enum class source_kind { file = 0, text = 1 };

    // A file source opens path + source; a text source reads the source text itself.
    cParser(std::string const &source, source_kind kind = source_kind::file, std::string path = "",
            bool load_traction = true, std::vector<std::string> parameters = {});
    virtual ~cParser();
    cParser(cParser const &) = delete;
    cParser &operator=(cParser const &) = delete;

    // Makes count tokens wait in the queue (emptied first while auto-clear is on);
    // false when the input ran out before that.
    bool fetch_tokens(std::size_t count, bool to_lower = true, char const *delimiters = "\n\r\t ;");
    // One token, empty at the end of all input.
    std::string next_token(bool to_lower = true, char const *delimiters = "\n\r\t ;");

    // Each takes the front token into its target; with an empty queue the target is untouched.
    cParser &pop_string(std::string &value);
    cParser &pop_bool(bool &value);
    cParser &pop_int(int &value);
    cParser &pop_uint(unsigned int &value);
    cParser &pop_float(float &value);
    cParser &pop_double(double &value);

    std::string take_string(bool to_lower = true, char const *delimiters = "\n\r\t ;");
    int take_int(bool to_lower = true, char const *delimiters = "\n\r\t ;");       // 0 when no token is left
    double take_double(bool to_lower = true, char const *delimiters = "\n\r\t ;"); // 0 when no token is left
    float take_float(bool to_lower = true, char const *delimiters = "\n\r\t ;");   // 0 when no token is left
    glm::vec3 take_vec3();
    std::string peek() const;

    // The text is read next, before the rest of the current input.
    void push_text(std::string const &text);
    // Applies to this parser and its whole child chain.
    void set_auto_clear(bool flag);
    bool auto_clear_enabled() const { return auto_clear; }
    // True when the source could not be opened (or a read failed); such a parser yields no more tokens.
    bool stream_failed() const;

    std::int64_t line_number() const;
    std::int64_t own_line_number() const;
    std::string current_file_name() const;
    // The same into the caller's string, whose storage is reused: readers note it once per entry.
    void current_file_name(std::string &file) const;
    std::int64_t progress_percent() const;
    int total_progress_percent() const;

    // Whether the token "include" starts a directive.
    bool expand_includes = true;
    // Whether include file names may be bracketed lists of alternatives.
    bool allow_random_choice = false;

private:
    struct child_options {
        int nesting = 0;                // include levels above the new parser
        bool name_from_content = false; // the name must stay inside the data tree
        cParser const *parent = nullptr; // the reader that includes the new one
    };
    class directive_reading;
    struct opened_files;

    cParser(std::string const &source, source_kind kind, std::string path, bool load_traction,
            std::vector<std::string> parameters, child_options const &options);

    void read_token(std::string &token, bool to_lower, char const *delimiters);
    void read_token_here(std::string &token, bool to_lower, char const *delimiters);
    void read_other_token(std::string &token, bool to_lower, char const *delimiters);
    std::size_t scan_plain_token(char *out, bool to_lower, char const *delimiters) const;
    void take_plain_token(std::string &token, char const *out, std::size_t length);
    bool fetch_any_tokens(std::size_t count, bool to_lower, char const *delimiters);
    void read_own_token(std::string &token, bool to_lower, char const *delimiters);
    void scan_token(std::string &token, bool to_lower);
    char const *append_plain_run(std::string &token, char const *at, bool to_lower) const;
    int next_byte();
    void classify_characters(char const *delimiters);
    void update_plain_scan();
    void read_quoted(std::string &token);
    bool strip_comment(std::string &token);
    void skip_until(std::string_view closer);
    void substitute_parameters(std::string &token, bool to_lower);
    void read_word_include(bool to_lower);
    void read_line_include(std::string const &token, bool to_lower);
    std::string read_include_name(cParser &source, bool to_lower);
    bool include_skipped(std::string const &name) const;
    bool include_too_deep(std::string const &name) const;
    // A file already open in the chain of including readers would include itself without end.
    bool include_is_open(std::string const &name) const;
    void log_include(std::string const &name) const;
    void skip_directive();
    static std::vector<std::string> read_include_parameters(cParser &source);
    void make_include_child(std::string const &name, std::vector<std::string> parameters);
    void open_source_file(child_options const &options);
    // Makes the list of opened files that the next include child shares.
    void share_included_files();
    cParser &innermost();
    cParser const &innermost() const;

    bool auto_clear = true;
    bool load_traction;
    std::string name;
    std::string path;
    std::int64_t size = 0;
    std::int64_t line = 0;
    bool inc_file = false;
    bool first_token = true;
    std::shared_ptr<cParser> include_child;
    std::vector<std::string> include_parameters;
    token_queue tokens;

    // The whole input is in memory: a file is mapped, a text is copied once.
    std::shared_ptr<platform::mapped_file const> mapped;
    // The files the include chain has opened, shared by its readers: a scenery includes the same
    // small files again and again, with other parameters.
    std::shared_ptr<opened_files> included_files;
    std::string owned_text;
    char const *input_begin = nullptr;
    char const *input_next = nullptr; // the first byte not yet scanned
    char const *input_end = nullptr;
    bool open_failed = false;

    // The class of every byte under one delimiter set.
    enum character_class : unsigned char { ordinary, delimiter, quote, opener_end };
    // Byte classes of the last delimiter set used, rebuilt when the set changes.
    std::array<unsigned char, 256> character_classes{};
    std::string classified_delimiters;
    bool classes_built = false;
    // The bytes above the blank that end a plain run, each repeated over 16 lanes for a vector compare; no entries when
    // the set is too large for it.
    static constexpr std::size_t stop_byte_limit = 16;
    alignas(16) std::array<std::array<unsigned char, 16>, stop_byte_limit> stop_lanes{};
    std::size_t stop_count = 0;
    // No first token to check for a byte-order mark, no parameters, and the classes one lane group fits.
    bool plain_scan_ready = false;

    int nesting = 0;
    cParser const *parent = nullptr; // the including reader; null for the outermost one
    bool reading_directive = false; // an include directive is reading its name and parameters
    bool substitution_reported = false;
};

// Inline: it is called once for nearly every token read.
inline cParser &cParser::pop_string(std::string &value) {
    if (!tokens.empty()) {
        value = std::move(tokens.front());
        tokens.pop_front();
    }
    return *this;
}

// One token; a bracketed list "[ a b ... ]" yields one alternative drawn with the simulation engine.
std::string read_random_choice(cParser &parser, char const *delimiters);
// The same with the given engine: choices that change only the picture draw from the cosmetic one.
std::string read_random_choice(cParser &parser, char const *delimiters, std::mt19937 &engine);
glm::dvec3 read_dvec3(cParser &parser);

#include "core/parser_scan.h"
