// Typed reads of key=value pairs from one line of the vehicle physics file.
#include "physics/fiz_values.h"

#include <locale>
#include <sstream>

#include "core/parser_numbers.h"
#include "core/utilities.h"

namespace {

// Finds a key's text on one line, converts it and stores the result; the default text is used only
// when the key yields nothing. Numeric reads pass through read_number, which also hands values
// without a number to the collector, while strings and booleans take the plainer read_value. The
// collector is one pointer shared by all reads in the process and is not owned here, so its vector
// must outlive the collecting or be unset before it is destroyed.
std::vector<fiz_bad_number> *bad_numbers = nullptr;

// Key and value are copied, so an entry stays valid after the line is gone. Only the start of the
// value is judged: "12abc" passes, "abc" is noted, and ".5" is noted for an integer but not for a
// real.
void note_bad_number(std::string_view key, std::string const &value, bool integer) {
    if (bad_numbers != nullptr && !fiz_has_leading_number(value, integer)) {
        bad_numbers->push_back(fiz_bad_number{std::string(key), value});
    }
}

// The value's first whitespace-delimited word.
std::string first_word(std::string_view text) {
    std::istringstream stream{std::string(text)};
    // The classic locale keeps the split independent of whatever global locale the program has
    // set.
    stream.imbue(std::locale::classic());
    std::string word;
    stream >> word;
    return word;
}

// The result tells where the value came from, not whether destination changed: a stored default
// still returns false. A key with nothing after '=' counts as missing.
template <typename T, typename Convert>
bool read_value(T &destination, std::string_view key, std::string_view line, std::string_view default_text,
    Convert convert) {
    std::string const value = fiz_value_of_key(key, line);
    if (!value.empty()) {
        destination = convert(value);
        return true;
    }
    if (!default_text.empty()) {
        destination = convert(default_text);
    }
    return false;
}

// Numbers convert as the tokenizer's do: classic-locale stream extraction, the longest
// leading number, 0 for none, the type's limit when out of range.
int convert_int(std::string_view text) { return token_to_int(std::string(text)); }
float convert_float(std::string_view text) { return token_to_float(std::string(text)); }
double convert_double(std::string_view text) { return token_to_double(std::string(text)); }

template <typename T, typename Convert>
bool read_number(T &destination, std::string_view key, std::string_view line, std::string_view default_text,
    Convert convert, bool integer) {
    std::string const value = fiz_value_of_key(key, line);
    if (!value.empty()) {
        // The text itself is checked, because after conversion the 0 made from "abc" looks the
        // same as a real 0.
        note_bad_number(key, value, integer);
        destination = convert(value);
        return true;
    }
    if (!default_text.empty()) {
        destination = convert(default_text);
    }
    return false;
}

// Any other present word, "1" or "true" included, stores false instead of keeping the destination.
// Taking the first word drops a tab or carriage return that fiz_value_of_key leaves in the value.
bool convert_bool(std::string_view text) { return to_lower_copy(first_word(text)) == "yes"; }

} // namespace

std::string fiz_value_of_key(std::string_view key, std::string_view line) {
    // The first " key=" in " " + line, found without copying the line: the first "key=" at the
    // line's start or after a blank. Searching from the key's own first letter skips most blanks.
    std::string pattern;
    pattern.reserve(key.size() + 1);
    pattern += key;
    pattern += '=';
    std::size_t start = std::string_view::npos;
    // A longer key ending in the same letters is passed over: for "L" in "MaxL=3 L=5" the match at
    // 3 follows an 'x', so the search goes on to 7 and the value starts at 9.
    for (auto found = line.find(pattern); found != std::string_view::npos; found = line.find(pattern, found + 1)) {
        if (found == 0 || line[found - 1] == ' ') {
            start = found + pattern.size();
            break;
        }
    }
    if (start == std::string_view::npos) {
        return {};
    }
    while (start < line.size() && line[start] == ' ') {
        ++start;
    }
    // When nothing follows '=', start equals the line's size, which find and substr both accept,
    // giving an empty string.
    auto const end = line.find(' ', start);
    return std::string(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

bool fiz_read_int(int &destination, std::string_view key, std::string_view line, std::string_view default_text) {
    return read_number(destination, key, line, default_text, convert_int, true);
}

bool fiz_read_long(long &destination, std::string_view key, std::string_view line, std::string_view default_text) {
    // a 32-bit read, whatever the width of long
    return read_number(destination, key, line, default_text,
        [](std::string_view text) { return static_cast<long>(convert_int(text)); }, true);
}

bool fiz_read_float(float &destination, std::string_view key, std::string_view line, std::string_view default_text) {
    return read_number(destination, key, line, default_text, convert_float, false);
}

bool fiz_read_double(double &destination, std::string_view key, std::string_view line, std::string_view default_text) {
    return read_number(destination, key, line, default_text, convert_double, false);
}

bool fiz_read_string(std::string &destination, std::string_view key, std::string_view line,
    std::string_view default_text) {
    return read_value(destination, key, line, default_text, first_word);
}

bool fiz_read_bool(bool &destination, std::string_view key, std::string_view line, std::string_view default_text) {
    return read_value(destination, key, line, default_text, convert_bool);
}

// A new collector replaces the previous one without remembering it; a caller that nests
// collections must restore the outer pointer itself.
void fiz_collect_bad_numbers(std::vector<fiz_bad_number> *collector) { bad_numbers = collector; }

// Looks at characters without converting, so a number too large for its type still counts as a
// number. For a real "-.5" and "5." pass, while "-", "." and "+x" fail.
bool fiz_has_leading_number(std::string_view text, bool integer) {
    std::size_t i = 0;
    // stream extraction skips leading white space
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    // The bounds check inside lets digit(i + 1) be asked at the end of the text, where it is
    // simply false.
    auto const digit = [&text](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    if (digit(i)) {
        return true;
    }
    return !integer && i < text.size() && text[i] == '.' && digit(i + 1);
}
