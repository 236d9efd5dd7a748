// Free helpers for 8-bit (Windows-1250) texts, file names and paths, numbers shown to people, and bit flags.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Texts. Casing acts on the ASCII letters only; bytes of 0x80 and above are never changed by it.

// Bytes 0x80..0xFF become plain look-alikes, bytes below 0x20 blanks, and with the flag '_' a blank too.
std::string to_ascii_printable(std::string text, bool blank_underscores = false);
// The 18 Polish letters of Windows-1250 become their plain letters; every other byte stays.
void transliterate_polish(std::string &text);
// The 18 Polish letters become two-byte UTF-8; every other byte is copied unchanged.
std::string win1250_to_utf8(std::string_view text);
std::string to_lower_copy(std::string_view text);
std::string to_upper_copy(std::string_view text);
std::string replace_char(std::string_view text, char from, char to);
void replace_backslashes(std::string &text);
// Splits as a line reader does: adjacent delimiters give an empty part, a trailing delimiter none.
std::vector<std::string> split_string(std::string_view text, char delimiter);
void split_string_lines(std::string_view text, char delimiter, std::vector<std::string> &parts);
// "signal12" -> ("signal", 12). The number follows std::stoi, so a run such as a lone '-' throws
// std::invalid_argument and a value beyond int std::out_of_range.
std::pair<std::string, int> split_name_and_number(std::string_view text);
bool contains_char(std::string_view text, char character);
bool contains_text(std::string_view text, std::string_view part);
bool starts_with(std::string const &text, std::string const &prefix);
bool ends_with(std::string const &text, std::string const &suffix);
bool starts_with_sv(std::string_view text, std::string_view prefix);
bool ends_with_sv(std::string_view text, std::string_view suffix);
std::size_t common_prefix_length(std::string const &first, std::string const &second);
// One file name from any text (a scenery or vehicle name): '/', '\', ':' and control bytes
// become '_', and a result of "." or ".." becomes "_", so the name can't leave its directory.
std::string make_safe_file_name(std::string_view text);

// Paths ('/' is the separator).

// Up to and including the last '/'; empty without one.
std::string path_directory(std::string_view path);
// Cuts at the last '.' of the last path component; a ".." step or a leading dot is no extension.
bool erase_extension(std::string &path);
void erase_leading_slashes(std::string &path);
// Whether the file (not a directory) opens for reading, found case-insensitively.
bool file_exists(std::string_view path);
// The first name + extension that opens, names outer and extensions inner; two empty texts when none does.
std::pair<std::string, std::string> find_existing_file(
    std::vector<std::string> const &names, std::vector<std::string> const &extensions);

// Numbers as text, always in the classic locale.

std::string to_string_int(int value);
std::string to_string_int_width(int value, int width);
std::string to_string_uint(unsigned int value);
// Six significant digits, fixed or exponent form as %g chooses.
std::string to_string_double(double value);
std::string to_string_fixed(double value, int decimals);
std::string to_string_fixed_width(double value, int decimals, int width);
// "0x" and upper-case digits, zero-padded: (255, 4) -> "0x00FF".
std::string to_hex_string(int value, int width);
// UTF-8 superscript digits 0..9 for the tenths of timetable minutes; 0 is a blank.
extern std::array<std::string_view, 10> const superscript_digits;
// The whole part right-aligned in width - 1 characters, then the tenths as a superscript digit.
std::string format_superscript_tenths(float value, bool zero_pad, int width);
// Stream extraction into a variable holding the default: an empty (or blank) text keeps it, a text
// that does not start with a number gives 0.
int parse_int_or_default(std::string_view text, int default_value);
// Current local date and time in the "%c" form.
std::string local_time_text();

// Numbers and flags.

// a only when b < a, else b (ties and NaN give b).
double max_of(double a, double b);
// a only when a < b, else b (ties and NaN give b).
double min_of(double a, double b);
// Index of the lowest set bit; -1 for 0.
int lowest_bit_index(int value);
// NaN gives 0, values beyond int give its limits.
int saturated_int(double value);
// Out of int's range and NaN give its minimum, as driver commands read their numbers.
int int_or_minimum(double value);
// Signed minutes from the first clock time to the second, wrapped over midnight; 0 when hour2 < 0.
double clock_difference_minutes(double hour1, double minute1, double hour2, double minute2);
// A positive mask sets its bits unless all are set; a negative one clears the bits of -mask when
// all are set. Returns whether the flags changed.
bool change_flags(int &flags, int mask);
// Clears the mask's bits when all are set and returns true; a zero mask changes nothing (false).
bool test_and_clear_flags(int &flags, int mask);
// Every bit of the mask is set in the value.
inline bool test_flags(int value, int mask) { return (value & mask) == mask; }
