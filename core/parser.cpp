// cParser: sources, reading one token (quotes, comments, byte-order mark, parameters), the queue and progress.
#include "core/parser.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/parser_hooks.h"
#include "core/parser_numbers.h"

namespace {

constexpr int substitution_limit = 1000;
constexpr char byte_order_mark[] = "\xEF\xBB\xBF";

// Delimiter sets are a few characters long: a plain loop beats the library calls.
bool same_text(std::string const &text, char const *other) {
    auto const *own = text.c_str(); // zero-terminated: the loop stops at the first difference or at both ends
    while (*own == *other && *own != '\0') {
        ++own;
        ++other;
    }
    return *own == *other;
}

// Lines are tokens exactly when the set is "\n\r".
bool is_line_delimiter_set(char const *delimiters) {
    return delimiters != nullptr && delimiters[0] == '\n' && delimiters[1] == '\r' && delimiters[2] == '\0';
}

constexpr char lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Each byte as a token takes it, one table per lower-casing switch: readers that alternate
// between the two (numbers as written, keywords lower-cased) only swap the table.
constexpr std::array<char, 256> output_bytes(bool to_lower) {
    std::array<char, 256> bytes{};
    for (std::size_t c = 0; c < bytes.size(); ++c) {
        bytes[c] = to_lower ? lower_ascii(static_cast<char>(c)) : static_cast<char>(c);
    }
    return bytes;
}
constexpr auto lowered_bytes = output_bytes(true);
constexpr auto unchanged_bytes = output_bytes(false);

bool ends_with_name(std::string const &name, std::string_view suffix) {
    if (name.size() < suffix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (lower_ascii(name[name.size() - suffix.size() + i]) != suffix[i]) {
            return false;
        }
    }
    return true;
}

// The C library's decimal conversion of a text: blanks, a sign, leading digits; saturated.
long long leading_decimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < 1'000'000'000'000LL) {
            value = value * 10 + (text[i] - '0');
        }
    }
    return negative ? -value : value;
}

// Content names may not leave the data tree; the prefix comes from the reader, not from content.
std::string locate_file(std::string const &path, std::string const &name, bool name_from_content) {
    if (name_from_content && !is_path_inside_data_tree(name)) {
        return resolve_file_path(name, path_origin::content); // reports the refusal and answers ""
    }
    return resolve_file_path(path + name, path_origin::plain);
}

// The file buffer throws on a failed read (a directory, an I/O error); the stream is then
// marked bad and reads as ended.
bool readable(std::istream &stream) {
    if (stream.bad()) {
        return false;
    }
    try {
        stream.rdbuf()->sgetc();
        return true;
    } catch (std::ios_base::failure const &) {
        stream.setstate(std::ios::badbit);
        return false;
    }
}

std::shared_ptr<std::istream> open_file(std::string const &location) {
    auto file = std::make_shared<std::ifstream>();
    if (location.empty()) {
        file->setstate(std::ios::failbit);
    } else {
        file->open(location, std::ios::in | std::ios::binary);
    }
    return file;
}

} // namespace

cParser::cParser(std::string const &source, source_kind kind, std::string path, bool load_traction,
                 std::vector<std::string> parameters)
    : cParser(source, kind, std::move(path), load_traction, std::move(parameters), child_options{}) {}

cParser::cParser(std::string const &source, source_kind kind, std::string path, bool load_traction,
                 std::vector<std::string> parameters, child_options const &options)
    : load_traction(load_traction), path(std::move(path)), nesting(options.nesting), parent(options.parent) {
    switch (kind) {
    case source_kind::file:
        name = source;
        stream = open_file(locate_file(this->path, name, options.name_from_content));
        if (ends_with_name(name, ".inc")) {
            inc_file = true;
            notify_inc_file_opened();
        }
        break;
    case source_kind::text:
        stream = std::make_shared<std::istringstream>(source);
        break;
    }
    if (stream && !stream->fail()) {
        auto *buffer = stream->rdbuf();
        auto const end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
        size = end < 0 ? 0 : static_cast<std::int64_t>(end);
        buffer->pubseekpos(0, std::ios::in);
        if (!readable(*stream)) {
            size = 0; // a directory opens, but cannot be read
        }
    }
    if (stream && stream->fail()) {
        report_error("Failed to open file \"" + this->path + source + "\"", log_types::generic);
    } else if (stream) {
        line = 1;
    }
    include_parameters = std::move(parameters);
}

cParser::~cParser() {
    if (inc_file) {
        notify_inc_file_closed();
    }
}

bool cParser::stream_failed() const {
    return stream && stream->fail();
}

std::string cParser::next_token(bool to_lower, char const *delimiters) {
    std::string token;
    read_token(token, to_lower, delimiters);
    return token;
}

// Fills the caller's string in place: tokens are not moved between the steps.
void cParser::read_token(std::string &token, bool to_lower, char const *delimiters) {
    for (;;) {
        token.clear();
        if (include_child) {
            include_child->read_token(token, to_lower, delimiters);
            if (token.empty()) {
                include_child.reset(); // its input is exhausted
            }
        }
        if (token.empty()) {
            read_own_token(token, to_lower, delimiters);
            if (token.empty()) {
                return;
            }
        }
        if (first_token) {
            first_token = false;
            if (token.starts_with(byte_order_mark)) {
                token.erase(0, 3);
                if (token.empty()) {
                    continue;
                }
            }
        }
        if (!include_parameters.empty()) {
            substitute_parameters(token, to_lower);
            if (token.empty()) {
                continue; // an empty parameter must not read as the end of the input
            }
        }
        if (!reading_directive && expand_includes && token == std::string_view("include")) {
            read_word_include(to_lower);
            continue;
        }
        if (!reading_directive && is_line_delimiter_set(delimiters) && token.starts_with("include")) {
            read_line_include(token, to_lower);
            continue;
        }
        return;
    }
}

// The class of every byte under one delimiter set.
enum character_class : unsigned char { ordinary, delimiter, quote, opener_end };

void cParser::classify_characters(char const *delimiters) {
    character_classes.fill(ordinary);
    character_classes['"'] = quote;
    for (auto const &comment : comments) {
        character_classes[static_cast<unsigned char>(comment.first.back())] = opener_end;
    }
    // Delimiters win over every other class; the zero byte always ends a token.
    character_classes[0] = delimiter;
    for (auto const *c = delimiters; *c != '\0'; ++c) {
        character_classes[static_cast<unsigned char>(*c)] = delimiter;
    }
    classified_delimiters = delimiters;
    classes_built = true;
}

void cParser::read_own_token(std::string &token, bool to_lower, char const *delimiters) {
    if (!stream || stream->bad()) {
        return;
    }
    if (delimiters == nullptr) {
        delimiters = "";
    }
    if (!classes_built || !same_text(classified_delimiters, delimiters)) {
        classify_characters(delimiters);
    }
    character_output = to_lower ? lowered_bytes.data() : unchanged_bytes.data();
    scan_token(token);
}

// The stream is read in chunks through its buffer; bytes are then taken from the chunk with
// plain pointers, which the compiler can keep in registers while the token grows.
bool cParser::refill_chunk() {
    if (!chunk) {
        auto const capacity = size > 0 ? std::min<std::int64_t>(size, chunk_capacity) : 64;
        chunk_size = static_cast<std::size_t>(capacity);
        chunk = std::make_unique<char[]>(chunk_size);
        chunk_next = chunk_end = chunk.get();
    }
    chunk_offset += chunk_end - chunk.get();
    auto const count = stream->rdbuf()->sgetn(chunk.get(), static_cast<std::streamsize>(chunk_size));
    chunk_next = chunk.get();
    chunk_end = chunk.get() + (count > 0 ? count : 0);
    return count > 0;
}

int cParser::next_byte() {
    if (chunk_next == chunk_end && !refill_chunk()) {
        return std::char_traits<char>::eof();
    }
    return static_cast<unsigned char>(*chunk_next++);
}

void cParser::scan_token(std::string &token) {
    // A local copy: the bytes written into the token could alias the member for all the compiler knows.
    auto const *const output = character_output;
    try {
        for (;;) {
            if (chunk_next == chunk_end && !refill_chunk()) {
                return;
            }
            // The run of plain bytes is found first and then written into the token in one go.
            auto const *cursor = chunk_next;
            auto const *const end = chunk_end;
            auto const *stop = cursor;
            while (stop != end && character_classes[static_cast<unsigned char>(*stop)] == ordinary) {
                ++stop;
            }
            if (stop != cursor) {
                auto const old_size = token.size();
                token.resize(old_size + static_cast<std::size_t>(stop - cursor));
                auto *out = token.data() + old_size;
                while (cursor != stop) {
                    *out++ = output[static_cast<unsigned char>(*cursor++)];
                }
            }
            chunk_next = stop;
            if (stop == end) {
                continue;
            }
            auto const c = static_cast<unsigned char>(*chunk_next++);
            auto const kind = character_classes[c];
            if (kind == delimiter) {
                if (c == '\n') {
                    ++line;
                }
                if (!token.empty()) {
                    return;
                }
                continue;
            }
            // Quotes and comments work on the token as it stands.
            if (kind == opener_end) {
                token.push_back(static_cast<char>(c));
            }
            if (kind == quote) {
                read_quoted(token);
            } else if (strip_comment(token) && !token.empty()) {
                return;
            }
        }
    } catch (std::ios_base::failure const &) {
        stream->setstate(std::ios::badbit); // a failed read ends the input; what was read stands
    }
}

// Called on an opening quote, which is not part of the token.
void cParser::read_quoted(std::string &token) {
    for (;;) {
        auto next = next_byte();
        if (next == std::char_traits<char>::eof() || next == '"') {
            return;
        }
        if (next == '\\') {
            next = next_byte();
            if (next == std::char_traits<char>::eof()) {
                return;
            }
        }
        if (next == '\n') {
            ++line;
        }
        token.push_back(static_cast<char>(next));
    }
}

bool cParser::strip_comment(std::string &token) {
    for (auto const &[opener, closer] : comments) {
        if (token.ends_with(opener)) {
            skip_until(closer);
            token.erase(token.rfind(opener));
            return true;
        }
    }
    return false;
}

void cParser::skip_until(std::string const &closer) {
    auto const length = closer.size();
    std::string window; // the last `length` characters read
    for (;;) {
        auto const next = next_byte();
        if (next == std::char_traits<char>::eof()) {
            return;
        }
        auto const c = static_cast<char>(next);
        if (c == '\n') {
            ++line;
        }
        if (window.size() < length) {
            window.push_back(c);
        } else {
            for (std::size_t i = 1; i < length; ++i) {
                window[i - 1] = window[i];
            }
            window.back() = c;
        }
        if (c == closer.back() && window == closer) {
            return;
        }
    }
}

void cParser::substitute_parameters(std::string &token, bool to_lower) {
    int substitutions = 0;
    for (auto pos = token.find("(p"); pos != std::string::npos; pos = token.find("(p")) {
        if (substitutions == substitution_limit) {
            if (!substitution_reported) {
                substitution_reported = true;
                report_error("Bad include: parameter substitution does not end, file \"" + path + name + "\"",
                             log_types::generic);
            }
            return;
        }
        ++substitutions;
        auto close = token.find(')', pos);
        if (close == std::string::npos) {
            close = token.size();
        }
        auto const number = leading_decimal(std::string_view(token).substr(pos + 2, close - pos - 2));
        token.erase(pos, close - pos + 1);
        std::string inserted = "none";
        if (number >= 1 && number <= static_cast<long long>(include_parameters.size())) {
            inserted = include_parameters[static_cast<std::size_t>(number - 1)];
            if (to_lower) {
                for (auto &c : inserted) {
                    c = lower_ascii(c);
                }
            }
        }
        token.insert(pos, inserted);
    }
}

bool cParser::fetch_tokens(std::size_t count, bool to_lower, char const *delimiters) {
    if (auto_clear && !tokens.empty()) {
        tokens.clear();
    }
    for (auto waiting = tokens.size(); waiting < count; ++waiting) {
        // read_token never touches this queue, so the slot stays where it is while it fills
        auto &token = tokens.emplace_back();
        read_token(token, to_lower, delimiters);
        if (token.empty()) {
            tokens.pop_back();
            return false;
        }
    }
    return true;
}

cParser &cParser::pop_string(std::string &value) {
    if (!tokens.empty()) {
        value = std::move(tokens.front());
        tokens.pop_front();
    }
    return *this;
}

cParser &cParser::pop_bool(bool &value) {
    if (!tokens.empty()) {
        auto const &token = tokens.front();
        value = token == "true" || token == "yes" || token == "1";
        tokens.pop_front();
    }
    return *this;
}

cParser &cParser::pop_int(int &value) {
    if (!tokens.empty()) {
        value = token_to_int(tokens.front());
        tokens.pop_front();
    }
    return *this;
}

cParser &cParser::pop_uint(unsigned int &value) {
    if (!tokens.empty()) {
        value = token_to_uint(tokens.front());
        tokens.pop_front();
    }
    return *this;
}

cParser &cParser::pop_float(float &value) {
    if (!tokens.empty()) {
        value = token_to_float(tokens.front());
        tokens.pop_front();
    }
    return *this;
}

cParser &cParser::pop_double(double &value) {
    if (!tokens.empty()) {
        value = token_to_double(tokens.front());
        tokens.pop_front();
    }
    return *this;
}

std::string cParser::take_string(bool to_lower, char const *delimiters) {
    std::string value;
    fetch_tokens(1, to_lower, delimiters);
    pop_string(value);
    return value;
}

int cParser::take_int(bool to_lower, char const *delimiters) {
    int value = 0;
    fetch_tokens(1, to_lower, delimiters);
    pop_int(value);
    return value;
}

double cParser::take_double(bool to_lower, char const *delimiters) {
    double value = 0;
    fetch_tokens(1, to_lower, delimiters);
    pop_double(value);
    return value;
}

float cParser::take_float(bool to_lower, char const *delimiters) {
    float value = 0;
    fetch_tokens(1, to_lower, delimiters);
    pop_float(value);
    return value;
}

glm::vec3 cParser::take_vec3() {
    glm::vec3 value(0.0f);
    fetch_tokens(3, false, "\n\r\t  ,;[]");
    pop_float(value.x).pop_float(value.y).pop_float(value.z);
    return value;
}

glm::dvec3 read_dvec3(cParser &parser) {
    glm::dvec3 value(0.0);
    parser.fetch_tokens(3, true, "\n\r\t ;");
    parser.pop_double(value.x).pop_double(value.y).pop_double(value.z);
    return value;
}

std::string cParser::peek() const {
    return tokens.empty() ? std::string() : tokens.front();
}

void cParser::set_auto_clear(bool flag) {
    for (auto *parser = this; parser != nullptr; parser = parser->include_child.get()) {
        parser->auto_clear = flag;
    }
}

cParser &cParser::innermost() {
    auto *parser = this;
    while (parser->include_child) {
        parser = parser->include_child.get();
    }
    return *parser;
}

cParser const &cParser::innermost() const {
    auto const *parser = this;
    while (parser->include_child) {
        parser = parser->include_child.get();
    }
    return *parser;
}

std::int64_t cParser::line_number() const {
    return innermost().line;
}

std::int64_t cParser::own_line_number() const {
    return include_child ? -1 : line;
}

std::string cParser::current_file_name() const {
    auto const &parser = innermost();
    return parser.path + parser.name;
}

std::int64_t cParser::progress_percent() const {
    if (!stream || size <= 0) {
        return 0;
    }
    if (chunk_next == chunk_end &&
        (!readable(*stream) || stream->rdbuf()->sgetc() == std::char_traits<char>::eof())) {
        return 100;
    }
    // the stream runs ahead by what is still waiting in the chunk
    auto const position = chunk_offset + (chunk ? chunk_next - chunk.get() : 0);
    return static_cast<std::int64_t>(position) * 100 / size;
}

int cParser::total_progress_percent() const {
    auto const own = static_cast<int>(progress_percent());
    if (!include_child) {
        return own;
    }
    return own + (static_cast<int>(include_child->progress_percent()) * (100 - own)) / 100;
}
