// Scenery words: a text written bare when the tokenizer reads it back as that one word, else quoted and escaped.
#include "core/word_text.h"

#include <algorithm>
#include <ostream>

namespace {

// scenery_word and write_word share one character test, so they cannot disagree about what needs
// quotes. write_case_kept_word puts a stricter test in front of it, and write_text_word swaps an
// empty text for a marker that text_from_word turns back. Nothing is kept between calls.
constexpr std::string_view empty_text_word = "\"\"";

bool reads_back_bare(std::string_view text)
{
    if (text.empty()) {
        return false;
    }
    for (char const c : text) {
        switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case ';':
        case '"':
        case '\0':
            return false;
        default:
            break;
        }
    }
    // A comment opener is refused anywhere in the text, so a//b is quoted while a/b stays bare.
    return text.find("//") == std::string_view::npos && text.find("/*") == std::string_view::npos;
}

// Only A to Z count, so an accented capital does not force quotes.
bool has_capital(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

} // namespace

std::string scenery_word(std::string_view text)
{
    return reads_back_bare(text) ? std::string(text) : quoted_word(text);
}

std::string quoted_word(std::string_view text)
{
    std::string word;
    word.reserve(text.size() + 2);
    word += '"';
    for (char const c : text) {
        if (c == '\\' || c == '"') {
            word += '\\';
        }
        word += c;
    }
    word += '"';
    return word;
}

void write_word(std::ostream &stream, std::string_view text)
{
    if (reads_back_bare(text)) {
        stream << text;
        return;
    }
    stream << quoted_word(text);
}

void write_case_kept_word(std::ostream &stream, std::string_view text)
{
    if (has_capital(text)) {
        stream << quoted_word(text);
        return;
    }
    write_word(stream, text);
}

void write_text_word(std::ostream &stream, std::string_view text)
{
    // The marker itself holds quotes, so write_word escapes it: an empty text reaches the stream
    // as "\"\"".
    write_word(stream, text.empty() ? empty_text_word : text);
}

std::string text_from_word(std::string word)
{
    if (word == empty_text_word) {
        word.clear();
    }
    return word;
}
