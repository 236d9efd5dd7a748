// Text, path, number and flag helpers; numbers always go through classic-locale streams.
#include "core/utilities.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

#include "core/file_resolver.h"

namespace {

// Look-alikes of the bytes 0x80..0xFF, one row of 16 per line; 0xB1 (plus-minus) stands for itself.
constexpr std::string_view ascii_look_alikes =
    "E?,?\"_++?%S<STZZ"
    "?`'\"\".--??s>stzz"
    " ^^L$A|S^CS<--RZ"
    "o\xB1,l'uP.,as>L\"lz"
    "RAAAALCCCEEEEIID"
    "DNNOOOOxRUUUUYTB"
    "raaaalccceeeeiid"
    "dnnoooo-ruuuuyt?";
// Eight rows of 16 make 128, so an index of value - 0x80 stays within the table for every byte
// from 0x80 to 0xFF.
static_assert(ascii_look_alikes.size() == 128);

// One letter in three forms. The utf8 view points at a string literal, so it stays valid for the
// whole run.
struct polish_letter {
    unsigned char win1250;
    char plain;
    std::string_view utf8;
};

constexpr std::array<polish_letter, 18> polish_letters{{
    {0xA5, 'A', "\xC4\x84"}, {0xC6, 'C', "\xC4\x86"}, {0xCA, 'E', "\xC4\x98"},
    {0xA3, 'L', "\xC5\x81"}, {0xD1, 'N', "\xC5\x83"}, {0xD3, 'O', "\xC3\x93"},
    {0x8C, 'S', "\xC5\x9A"}, {0x8F, 'Z', "\xC5\xB9"}, {0xAF, 'Z', "\xC5\xBB"},
    {0xB9, 'a', "\xC4\x85"}, {0xE6, 'c', "\xC4\x87"}, {0xEA, 'e', "\xC4\x99"},
    {0xB3, 'l', "\xC5\x82"}, {0xF1, 'n', "\xC5\x84"}, {0xF3, 'o', "\xC3\xB3"},
    {0x9C, 's', "\xC5\x9B"}, {0x9F, 'z', "\xC5\xBA"}, {0xBF, 'z', "\xC5\xBC"},
}};

// Compares as unsigned char: where char is signed, 0xA5 would be negative and match no row. The
// result points into the static table, so nobody frees it; null means the byte is not one of the
// 18 letters.
polish_letter const *find_polish_letter(char byte) {
    auto const value = static_cast<unsigned char>(byte);
    for (auto const &letter : polish_letters) {
        if (letter.win1250 == value) {
            return &letter;
        }
    }
    return nullptr;
}

bool is_control_byte(char byte) {
    // Without the cast, bytes from 0x80 up could be negative and pass for control bytes in the
    // test below 0x20.
    auto const value = static_cast<unsigned char>(byte);
    return value < 0x20 || value == 0x7F;
}

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A string stream that ignores the global locale.
std::ostringstream classic_output() {
    std::ostringstream output;
    // A new stream takes the global locale, which could bring in a decimal comma or digit
    // grouping; imbue has to come before the first output.
    output.imbue(std::locale::classic());
    return output;
}

std::string superscript_whole_part(float whole, bool zero_pad) {
    auto output = classic_output();
    if (zero_pad) {
        // 0..99 as two digits: the text of w + 100 without its first character.
        output << whole + 100.f;
        // 7 gives "107" and so "07"; 42 gives "142" and so "42".
        auto const text = output.str();
        return text.size() > 1 ? text.substr(1, 2) : std::string{};
    }
    // Fixed form keeps large values out of exponent notation. The argument has no fraction left,
    // so precision 0 rounds nothing.
    output << std::fixed << std::setprecision(0) << whole;
    return output.str();
}

std::size_t superscript_index(float fraction) {
    // The added 0.1 makes up for float error: 12.7f leaves a fraction near 0.6999998, which gives
    // 6.999998 tenths, then 7.099998, and floor yields 7 instead of 6.
    double const tenths = std::floor(static_cast<double>(std::fabs(fraction) * 10.f) + 0.1);
    // Written as a negation because each comparison with NaN is false; converting NaN to an
    // integer would be undefined.
    if (!(tenths >= 0.0)) {
        return 0; // NaN
    }
    // A fraction of 0.995 reaches 10 here. The cap keeps the index inside the ten digits, and
    // nothing is carried into the whole part.
    return static_cast<std::size_t>(std::min(tenths, 9.0));
}

} // namespace

// The index is the digit. Entries take one to three bytes, so the byte length of a text holding
// them is not its width on screen.
std::array<std::string_view, 10> const superscript_digits{
    " ", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3", "\xE2\x81\xB4",
    "\xE2\x81\xB5", "\xE2\x81\xB6", "\xE2\x81\xB7", "\xE2\x81\xB8", "\xE2\x81\xB9",
};

// ---- texts

std::string to_ascii_printable(std::string text, bool blank_underscores) {
    for (auto &c : text) {
        auto const value = static_cast<unsigned char>(c);
        if (value >= 0x80) {
            c = ascii_look_alikes[value - 0x80];
        } else if (value < 0x20 || (blank_underscores && c == '_')) {
            c = ' ';
        }
    }
    return text;
}

void transliterate_polish(std::string &text) {
    for (auto &c : text) {
        if (auto const *letter = find_polish_letter(c)) {
            c = letter->plain;
        }
    }
}

std::string win1250_to_utf8(std::string_view text) {
    std::string result;
    // Reserves for the plain case only; each Polish letter adds one byte more, and the string
    // grows by itself when needed.
    result.reserve(text.size());
    for (char const c : text) {
        if (auto const *letter = find_polish_letter(c)) {
            result += letter->utf8;
        } else {
            result += c;
        }
    }
    return result;
}

std::string to_lower_copy(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), ascii_lower);
    return result;
}

std::string to_upper_copy(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), ascii_upper);
    return result;
}

std::string replace_char(std::string_view text, char from, char to) {
    std::string result(text);
    std::replace(result.begin(), result.end(), from, to);
    return result;
}

void replace_backslashes(std::string &text) {
    std::replace(text.begin(), text.end(), '\\', '/');
}

std::vector<std::string> split_string(std::string_view text, char delimiter) {
    std::vector<std::string> parts;
    split_string_lines(text, delimiter, parts);
    return parts;
}

// Appends to parts without clearing it, so earlier contents stay. "a,,b," adds "a", "" and "b":
// after the last comma start equals the size and the loop ends. An empty text adds nothing.
void split_string_lines(std::string_view text, char delimiter, std::vector<std::string> &parts) {
    std::size_t start = 0;
    while (start < text.size()) {
        auto const end = text.find(delimiter, start);
        if (end == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return;
        }
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Takes the first run of digits and '-' and drops what follows it: "ab12cd" gives ("ab", 12) and
// "track-7" gives ("track", -7). With no such run the whole text comes back with 0.
std::pair<std::string, int> split_name_and_number(std::string_view text) {
    auto const is_number_char = [](char c) { return (c >= '0' && c <= '9') || c == '-'; };
    auto const start = std::find_if(text.begin(), text.end(), is_number_char);
    if (start == text.end()) {
        return {std::string(text), 0};
    }
    auto const end = std::find_if_not(start, text.end(), is_number_char);
    return {std::string(text.begin(), start), std::stoi(std::string(start, end))};
}

bool contains_char(std::string_view text, char character) {
    return text.find(character) != std::string_view::npos;
}

bool contains_text(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool starts_with(std::string const &text, std::string const &prefix) {
    return starts_with_sv(text, prefix);
}

bool ends_with(std::string const &text, std::string const &suffix) {
    return ends_with_sv(text, suffix);
}

bool starts_with_sv(std::string_view text, std::string_view prefix) {
    // substr clips the count to the text's length, so a text shorter than the prefix compares
    // unequal instead of being read past its end.
    return text.substr(0, prefix.size()) == prefix;
}

bool ends_with_sv(std::string_view text, std::string_view suffix) {
    // The size test must come first: the unsigned subtraction would wrap for a shorter text and
    // substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::size_t common_prefix_length(std::string const &first, std::string const &second) {
    auto const limit = std::min(first.size(), second.size());
    std::size_t length = 0;
    while (length < limit && first[length] == second[length]) {
        ++length;
    }
    return length;
}

std::string make_safe_file_name(std::string_view text) {
    std::string name(text);
    for (auto &c : name) {
        if (c == '/' || c == '\\' || c == ':' || is_control_byte(c)) {
            c = '_';
        }
    }
    // Only a whole name of dots needs this step. "../a" has already become ".._a", which holds no
    // separator. An empty text stays empty.
    if (name == "." || name == "..") {
        name = "_";
    }
    return name;
}

// ---- paths

std::string path_directory(std::string_view path) {
    auto const slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string{} : std::string(path.substr(0, slash + 1));
}

bool erase_extension(std::string &path) {
    auto const dot = path.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    // A dot before the last '/' belongs to a directory ("set.2/brick"), not to the file.
    auto const slash = path.rfind('/');
    if (slash != std::string::npos && slash > dot) {
        return false;
    }
    auto const parent_step = path.rfind("..");
    // With a ".." present, the last dot is kept if it is the second dot of the last "..": ".."
    // stays whole, while "../brick.t3d" has its dot at 8 and becomes "../brick". Without "..",
    // only a dot at index 0 is kept.
    if (parent_step != std::string::npos ? parent_step + 1 == dot : dot == 0) {
        return false;
    }
    path.erase(dot);
    return true;
}

void erase_leading_slashes(std::string &path) {
    // For a path of slashes alone the search returns npos, and erasing npos characters empties the
    // path.
    path.erase(0, path.find_first_not_of('/'));
}

bool file_exists(std::string_view path) {
    auto const resolved = resolve_file_path(path, path_origin::plain);
    if (resolved.empty()) {
        return false;
    }
    std::error_code error;
    // Tested before opening because some platforms let a directory be opened as a stream. The
    // error_code overload reports trouble without throwing.
    if (std::filesystem::is_directory(resolved, error)) {
        return false;
    }
    std::ifstream file(resolved, std::ios::binary);
    return file.is_open();
}

std::pair<std::string, std::string> find_existing_file(
    std::vector<std::string> const &names, std::vector<std::string> const &extensions) {
    // For names a, b and extensions .x, .y the order is a.x, a.y, b.x, b.y, so an earlier name
    // wins whatever its extension. Each try opens a file.
    for (auto const &name : names) {
        for (auto const &extension : extensions) {
            if (file_exists(name + extension)) {
                return {name, extension};
            }
        }
    }
    return {};
}

// ---- numbers as text

std::string to_string_int(int value) {
    auto output = classic_output();
    output << value;
    return output.str();
}

std::string to_string_int_width(int value, int width) {
    auto output = classic_output();
    // The width is a minimum: (7, 3) gives two blanks and "7", and a longer number is not cut.
    output << std::setw(width) << value;
    return output.str();
}

std::string to_string_uint(unsigned int value) {
    auto output = classic_output();
    output << value;
    return output.str();
}

std::string to_string_double(double value) {
    auto output = classic_output();
    output << value;
    return output.str();
}

std::string to_string_fixed(double value, int decimals) {
    auto output = classic_output();
    output << std::fixed << std::setprecision(decimals) << value;
    return output.str();
}

std::string to_string_fixed_width(double value, int decimals, int width) {
    auto output = classic_output();
    // The width covers the point and any sign too: (3.14159, 2, 6) gives two blanks and "3.14".
    output << std::fixed << std::setprecision(decimals) << std::setw(width) << value;
    return output.str();
}

std::string to_hex_string(int value, int width) {
    auto output = classic_output();
    // setw applies to the next output only, so it stands after "0x" and counts digits alone. Hex
    // output shows a negative int as its unsigned bit pattern.
    output << "0x" << std::uppercase << std::hex << std::setfill('0') << std::setw(width) << value;
    return output.str();
}

// Pads first, then cuts from the left. With width 4 and no zero padding, 7.5 keeps two blanks and
// "7", 12.5 keeps one blank and "12", and 1234.5 loses its leading digit and keeps "234". The max
// calls stop a small width from turning into a huge unsigned count.
std::string format_superscript_tenths(float value, bool zero_pad, int width) {
    float whole = 0.f;
    float const fraction = std::modf(value, &whole);
    auto text = std::string(static_cast<std::size_t>(std::max(width - 2, 0)), ' ')
        + superscript_whole_part(whole, zero_pad);
    auto const keep = static_cast<std::size_t>(std::max(width - 1, 0));
    if (text.size() > keep) {
        text.erase(0, text.size() - keep);
    }
    // Appended after the cut, since trimming by bytes could split a multi-byte digit.
    return text.append(superscript_digits[superscript_index(fraction)]);
}

int parse_int_or_default(std::string_view text, int default_value) {
    if (text.empty()) {
        return default_value;
    }
    std::istringstream input{std::string(text)};
    input.imbue(std::locale::classic());
    int value = default_value;
    // A blank text ends before any number is read, so value keeps the default; "abc" stores 0,
    // "12abc" gives 12, and a number too large for int gives the nearest limit.
    input >> value;
    return value;
}

std::string local_time_text() {
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return {};
    }
    char buffer[128];
    // strftime returns 0 when the text does not fit, which makes the result empty. "%c" follows
    // the C locale's time settings, not the classic stream locale.
    auto const length = std::strftime(buffer, sizeof(buffer), "%c", &local);
    return std::string(buffer, length);
}

// ---- numbers and flags

double max_of(double a, double b) {
    // The argument order matters for NaN: (NaN, 1) gives 1, but (1, NaN) gives NaN.
    return b < a ? a : b;
}

double min_of(double a, double b) {
    return a < b ? a : b;
}

int saturated_int(double value) {
    // NaN would fail both limit tests below and reach the cast, which is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

int int_or_minimum(double value) {
    constexpr double lowest = static_cast<double>(std::numeric_limits<int>::min());
    constexpr double highest = static_cast<double>(std::numeric_limits<int>::max());
    // The bound is highest + 1.0 because the cast drops the fraction: 2147483647.5 still fits,
    // 2147483648.0 does not. The negation sends NaN here too.
    if (!(value >= lowest && value < highest + 1.0)) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

int lowest_bit_index(int value) {
    if (value == 0) {
        return -1;
    }
    // Unsigned, so the shift brings in zeros for negative values as well. The loop ends because
    // some bit is set: 12 is binary 1100 and gives 2.
    auto bits = static_cast<unsigned>(value);
    int index = 0;
    while ((bits & 1u) == 0) {
        bits >>= 1;
        ++index;
    }
    return index;
}

double clock_difference_minutes(double hour1, double minute1, double hour2, double minute2) {
    if (hour2 < 0.0) {
        return 0.0;
    }
    // From 23:50 to 0:10 this is -1420, and adding 1440 gives 20; the other way round it is 1420
    // and becomes -20. One correction is enough for times within a single day, and exactly 720
    // either way is left as it is.
    double difference = (hour2 - hour1) * 60.0 + minute2 - minute1;
    if (difference < -720.0) {
        difference += 1440.0;
    }
    if (difference > 720.0) {
        difference -= 1440.0;
    }
    return difference;
}

bool change_flags(int &flags, int mask) {
    auto const current = static_cast<unsigned>(flags);
    if (mask > 0) {
        auto const bits = static_cast<unsigned>(mask);
        // A partly set mask still counts as a change: flags 1 with mask 3 become 3 and return
        // true.
        if ((current & bits) == bits) {
            return false;
        }
        flags = static_cast<int>(current | bits);
        return true;
    }
    if (mask < 0) {
        // Negated in unsigned arithmetic, so INT_MIN names bit 31 instead of overflowing.
        auto const bits = 0u - static_cast<unsigned>(mask);
        // Clearing is all or nothing: mask -5 turns flags 7 into 2, but leaves flags 4 alone
        // because bit 0 is missing.
        if ((current & bits) != bits) {
            return false;
        }
        flags = static_cast<int>(current & ~bits);
        return true;
    }
    return false;
}

bool test_and_clear_flags(int &flags, int mask) {
    auto const bits = static_cast<unsigned>(mask);
    auto const current = static_cast<unsigned>(flags);
    // Zero needs its own test, as the comparison with no bits would succeed. Unlike in
    // change_flags, a negative mask is read as its plain bit pattern.
    if (bits == 0 || (current & bits) != bits) {
        return false;
    }
    flags = static_cast<int>(current & ~bits);
    return true;
}
