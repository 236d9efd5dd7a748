// cParser: sources, reading one token (quotes, comments, byte-order mark, parameters), the queue and progress.
#include "core/parser.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/parser_hooks.h"
#include "core/parser_numbers.h"
#include "platform/mapped_file.h"

namespace {

constexpr int substitution_limit = 1000;
constexpr char byte_order_mark[] = "\xEF\xBB\xBF";

// Lines are tokens exactly when the set is "\n\r".
bool is_line_delimiter_set(char const *delimiters) {
    return delimiters != nullptr && delimiters[0] == '\n' && delimiters[1] == '\r' && delimiters[2] == '\0';
}

constexpr char lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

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

// The comment openers in the order they are tried, each with the text that closes it.
struct comment_kind {
    std::string_view opener;
    std::string_view closer;
};
constexpr comment_kind comment_kinds[] = {{"/*", "*/"}, {"//", "\n"}};

} // namespace

struct cParser::opened_files {
    // Only so much is kept: beyond it a file is opened for each include.
    static constexpr std::size_t byte_limit = 64u << 20;

    // By the path as written (normalised) and by the path it was found at.
    std::unordered_map<std::string, std::shared_ptr<platform::mapped_file const>> files;
    std::size_t bytes = 0;
};

void cParser::share_included_files() {
    if (!included_files) {
        included_files = std::make_shared<opened_files>();
    }
}

void cParser::open_source_file(child_options const &options) {
    // A name as written opens at once; the resolver, which would look the path up first, is asked
    // only when it does not (another case, a refused path, a missing file).
    auto const direct = options.name_from_content && !is_path_inside_data_tree(name)
                            ? std::string()
                            : normalise_path_separators(path + name);
    if (included_files && !direct.empty()) {
        if (auto const found = included_files->files.find(direct); found != included_files->files.end()) {
            mapped = found->second;
            return;
        }
    }
    auto file = std::make_shared<platform::mapped_file>();
    auto location = direct;
    if (direct.empty() || !file->open(direct)) {
        location = locate_file(path, name, options.name_from_content);
        // a missing file, a directory or one that cannot be mapped all count as not opened
        if (location.empty() || !file->open(location)) {
            open_failed = true;
            return;
        }
    }
    mapped = file;
    if (included_files && included_files->bytes + file->bytes().size() <= opened_files::byte_limit) {
        included_files->bytes += file->bytes().size();
        included_files->files.emplace(location, mapped);
        if (!direct.empty() && direct != location) {
            included_files->files.emplace(direct, mapped);
        }
    }
}

cParser::cParser(std::string const &source, source_kind kind, std::string path, bool load_traction,
                 std::vector<std::string> parameters)
    : cParser(source, kind, std::move(path), load_traction, std::move(parameters), child_options{}) {}

cParser::cParser(std::string const &source, source_kind kind, std::string path, bool load_traction,
                 std::vector<std::string> parameters, child_options const &options)
    : load_traction(load_traction), path(std::move(path)), nesting(options.nesting), parent(options.parent) {
    if (parent != nullptr) {
        included_files = parent->included_files;
    }
    switch (kind) {
    case source_kind::file: {
        name = source;
        open_source_file(options);
        if (mapped) {
            auto const bytes = mapped->bytes();
            input_begin = reinterpret_cast<char const *>(bytes.data());
            input_end = input_begin + bytes.size();
        }
        if (ends_with_name(name, ".inc")) {
            inc_file = true;
            notify_inc_file_opened();
        }
        break;
    }
    case source_kind::text:
        owned_text = source;
        input_begin = owned_text.data();
        input_end = input_begin + owned_text.size();
        break;
    }
    if (parent != nullptr && parent->classes_built) {
        // an include is read with the set its parent last used: its classes are taken, not rebuilt
        character_classes = parent->character_classes;
        classified_delimiters = parent->classified_delimiters;
        stop_lanes = parent->stop_lanes;
        stop_count = parent->stop_count;
        classes_built = true;
    }
    input_next = input_begin;
    size = input_end - input_begin;
    if (open_failed) {
        report_error("Failed to open file \"" + this->path + source + "\"", log_types::generic);
    } else {
        line = 1;
    }
    include_parameters = std::move(parameters);
    update_plain_scan();
}

cParser::~cParser() {
    if (inc_file) {
        notify_inc_file_closed();
    }
}

bool cParser::stream_failed() const {
    return open_failed;
}

std::string cParser::next_token(bool to_lower, char const *delimiters) {
    std::string token;
    read_token(token, to_lower, delimiters);
    return token;
}

// Fills the caller's string in place: tokens are not moved between the steps. Inlined into the
// queue's fill, where nearly every token is read; an include child is read through the call above.
[[gnu::always_inline]] inline void cParser::read_token_here(std::string &token, bool to_lower,
                                                            char const *delimiters) {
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
            update_plain_scan();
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
        // the first byte decides almost every token before the whole word is compared
        bool const may_be_include = token.front() == 'i';
        if (may_be_include && !reading_directive && expand_includes && token == std::string_view("include")) {
            read_word_include(to_lower);
            continue;
        }
        if (may_be_include && !reading_directive && is_line_delimiter_set(delimiters) && token.starts_with("include")) {
            read_line_include(token, to_lower);
            continue;
        }
        return;
    }
}


void cParser::update_plain_scan() {
    plain_scan_ready = !first_token && include_parameters.empty() && classes_built && stop_count == 4;
}

void cParser::classify_characters(char const *delimiters) {
    character_classes.fill(ordinary);
    character_classes['"'] = quote;
    for (auto const &comment : comment_kinds) {
        character_classes[static_cast<unsigned char>(comment.opener.back())] = opener_end;
    }
    // Delimiters win over every other class; the zero byte always ends a token.
    character_classes[0] = delimiter;
    for (auto const *c = delimiters; *c != '\0'; ++c) {
        character_classes[static_cast<unsigned char>(*c)] = delimiter;
    }
    classified_delimiters = delimiters;
    classes_built = true;
    stop_count = 0;
    // bytes up to the blank are found by their value range, the rest by a lane each
    for (std::size_t c = ' ' + 1; c < character_classes.size(); ++c) {
        if (character_classes[c] == ordinary) {
            continue;
        }
        if (stop_count == stop_byte_limit) {
            stop_count = 0;
            update_plain_scan();
            return;
        }
        stop_lanes[stop_count++].fill(static_cast<unsigned char>(c));
    }
    if (stop_count == 0) {
        stop_lanes[stop_count++].fill(0); // the zero byte is a delimiter anyway
    }
    while (stop_count % 4 != 0) {
        stop_lanes[stop_count] = stop_lanes[0];
        ++stop_count;
    }
    update_plain_scan();
}


// The per-token steps are inlined into read_token: tokens are short and the calls would cost as much.
[[gnu::always_inline]] inline void cParser::read_own_token(std::string &token, bool to_lower, char const *delimiters) {
    if (input_next == input_end) {
        return;
    }
    if (delimiters == nullptr) {
        delimiters = "";
    }
    if (!classes_built || !parser_scan::same_text(classified_delimiters, delimiters)) {
        classify_characters(delimiters);
    }
    scan_token(token, to_lower);
}

int cParser::next_byte() {
    if (input_next == input_end) {
        return std::char_traits<char>::eof();
    }
    return static_cast<unsigned char>(*input_next++);
}

namespace {


} // namespace

// Most tokens are shorter than 16 bytes: with one vector compare per stop byte their end is found
// without a branch per byte, which a short and varying token length would mispredict.
[[gnu::always_inline]] inline char const *cParser::append_plain_run(std::string &token, char const *at, bool to_lower) const {
    auto const *const end = input_end;
#if defined(__SSE2__)
    if (stop_count != 0) {
        while (end - at >= 16) {
            auto const bytes = _mm_loadu_si128(reinterpret_cast<__m128i const *>(at));
            // every byte up to the blank is a candidate, found with one compare, and only those are
            // looked up in the table; the other stop bytes each have a lane
            auto const blank = _mm_set1_epi8(' ');
            auto hits = _mm_cmpeq_epi8(_mm_min_epu8(bytes, blank), bytes);
            // the lanes come in groups of four, the last one padded with repeats; most sets fill one
            for (std::size_t i = 0;;) {
                auto const *lanes = reinterpret_cast<__m128i const *>(stop_lanes[i].data());
                auto const first = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_load_si128(lanes)),
                                                _mm_cmpeq_epi8(bytes, _mm_load_si128(lanes + 1)));
                auto const second = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_load_si128(lanes + 2)),
                                                 _mm_cmpeq_epi8(bytes, _mm_load_si128(lanes + 3)));
                hits = _mm_or_si128(hits, _mm_or_si128(first, second));
                i += 4;
                if (i >= stop_count) [[likely]] {
                    break;
                }
            }
            // a candidate may be a control byte that is ordinary: the caller takes it into the token
            auto const mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
            auto const count = mask == 0 ? 16 : std::countr_zero(mask);
            if (count != 0) {
                alignas(16) char out[16];
                _mm_store_si128(reinterpret_cast<__m128i *>(out), to_lower ? parser_scan::lowered(bytes) : bytes);
                auto const old_size = token.size();
                if (count < 16 && token.capacity() - old_size >= 15) {
                    // a fixed length is copied without a library call; the surplus is cut again
                    token.append(out, 15);
                    token.resize(old_size + static_cast<std::size_t>(count));
                } else {
                    token.append(out, static_cast<std::size_t>(count));
                }
                at += count;
            }
            if (mask != 0) {
                return at;
            }
        }
    }
#endif
    auto const *stop = at;
    while (stop != end && character_classes[static_cast<unsigned char>(*stop)] == ordinary) {
        ++stop;
    }
    if (stop != at) {
        auto const old_size = token.size();
        token.append(at, static_cast<std::size_t>(stop - at));
        if (to_lower) {
            auto *out = token.data() + old_size;
            for (auto *const last = token.data() + token.size(); out != last; ++out) {
                *out = lower_ascii(*out);
            }
        }
    }
    return stop;
}

[[gnu::always_inline]] inline void cParser::scan_token(std::string &token, bool to_lower) {
    auto const *const end = input_end;
    for (;;) {
        auto const *const stop = append_plain_run(token, input_next, to_lower);
        if (stop == end) {
            input_next = end;
            return;
        }
        auto const c = static_cast<unsigned char>(*stop);
        input_next = stop + 1;
        auto const kind = character_classes[c];
        if (kind == delimiter) {
            line += c == '\n' ? 1 : 0;
            if (!token.empty()) {
                return;
            }
            continue;
        }
        if (kind == ordinary) {
            token.push_back(static_cast<char>(c)); // a control byte: no letter to lower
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
    for (auto const &comment : comment_kinds) {
        if (token.ends_with(comment.opener)) {
            skip_until(comment.closer);
            token.erase(token.size() - comment.opener.size());
            return true;
        }
    }
    return false;
}

// The closer counts only in bytes read after the opener: "/*/" does not close its own comment.
void cParser::skip_until(std::string_view closer) {
    auto const *const start = input_next;
    auto const *at = start;
    if (closer == "\n") {
        auto const *found = static_cast<char const *>(std::memchr(at, '\n', static_cast<std::size_t>(input_end - at)));
        if (found == nullptr) {
            input_next = input_end;
            return;
        }
        ++line;
        input_next = found + 1;
        return;
    }
    auto const length = static_cast<std::ptrdiff_t>(closer.size());
    while (at != input_end) {
        auto const c = *at++;
        if (c == '\n') {
            ++line;
        }
        if (c == closer.back() && at - start >= length &&
            std::memcmp(at - length, closer.data(), static_cast<std::size_t>(length)) == 0) {
            break;
        }
    }
    input_next = at;
}

void cParser::substitute_parameters(std::string &token, bool to_lower) {
    if (std::find(token.begin(), token.end(), '(') == token.end()) {
        return; // most tokens: a short loop here costs less than the library search
    }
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

// The plain case alone stays small enough for its string steps to be inlined.
[[gnu::flatten]] void cParser::read_token(std::string &token, bool to_lower, char const *delimiters) {
    alignas(16) char out[16];
    if (auto const length = scan_plain_token(out, to_lower, delimiters); length != 0) {
        token.clear();
        take_plain_token(token, out, length);
        return;
    }
    read_other_token(token, to_lower, delimiters);
}

[[gnu::noinline]] void cParser::read_other_token(std::string &token, bool to_lower, char const *delimiters) {
    read_token_here(token, to_lower, delimiters);
}

bool cParser::fetch_any_tokens(std::size_t count, bool to_lower, char const *delimiters) {
    if (auto_clear) {
        tokens.clear();
    }
    for (auto waiting = tokens.size(); waiting < count; ++waiting) {
        // read_token never touches this queue, so the slot stays where it is while it fills
        auto &token = tokens.emplace_back();
        // the plain case inlined here too: vertices and vectors are read several tokens a fetch
        alignas(16) char out[16];
        if (auto const length = scan_plain_token(out, to_lower, delimiters); length != 0) {
            take_plain_token(token, out, length);
            continue;
        }
        read_other_token(token, to_lower, delimiters);
        if (token.empty()) {
            tokens.pop_back();
            return false;
        }
    }
    return true;
}

cParser &cParser::pop_bool(bool &value) {
    if (!tokens.empty()) {
        auto const &token = tokens.front();
        value = token == "true" || token == "yes" || token == "1";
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

void cParser::current_file_name(std::string &file) const {
    auto const &parser = innermost();
    file.assign(parser.path);
    file += parser.name;
}

std::int64_t cParser::progress_percent() const {
    if (size <= 0) {
        return 0;
    }
    if (input_next == input_end) {
        return 100;
    }
    return static_cast<std::int64_t>(input_next - input_begin) * 100 / size;
}

int cParser::total_progress_percent() const {
    auto const own = static_cast<int>(progress_percent());
    if (!include_child) {
        return own;
    }
    return own + (static_cast<int>(include_child->progress_percent()) * (100 - own)) / 100;
}
