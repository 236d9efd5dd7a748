// Typed reads of key=value pairs from one line of the vehicle physics file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text after the first " key=" of " " + line, blanks after '=' skipped, up to the next
// blank or the end of the line; empty when the key is not on the line.
std::string fiz_value_of_key(std::string_view key, std::string_view line);

// Each read takes the key's value, or the default text when the key is missing (an empty default
// keeps the destination as it was), and returns whether the key had a value on the line.
// Numbers are read as by a classic-locale stream: the longest leading number counts, no number
// stores 0, a number out of range stores the type's limit. A present value without a number
// still returns true.
bool fiz_read_int(int &destination, std::string_view key, std::string_view line, std::string_view default_text);
// The same 32-bit range as fiz_read_int, into a long destination.
bool fiz_read_long(long &destination, std::string_view key, std::string_view line, std::string_view default_text);
bool fiz_read_float(float &destination, std::string_view key, std::string_view line, std::string_view default_text);
bool fiz_read_double(double &destination, std::string_view key, std::string_view line, std::string_view default_text);
// The first blank-delimited word.
bool fiz_read_string(std::string &destination, std::string_view key, std::string_view line,
    std::string_view default_text);
// True only for "yes" in any letter case.
bool fiz_read_bool(bool &destination, std::string_view key, std::string_view line, std::string_view default_text);

// A present value without a leading number (the read stores 0 and returns true).
struct fiz_bad_number {
    std::string key;
    std::string value;
};
// While a collector is set, every numeric read that meets such a value appends it there; null
// stops collecting. Default texts are never collected. Main thread only.
void fiz_collect_bad_numbers(std::vector<fiz_bad_number> *collector);
// Whether stream extraction finds a number at the text's start: an integer, or a real.
bool fiz_has_leading_number(std::string_view text, bool integer);
