// Typed reads of key=value pairs from one line of the vehicle physics file.
#include "physics/fiz_values.h"

#include <cstdint>
#include <locale>
#include <sstream>

#include "core/utilities.h"

namespace {

template <typename T>
T stream_read(std::string_view text) {
    std::istringstream stream{std::string(text)};
    stream.imbue(std::locale::classic());
    // A stream that finds no number leaves this 0; one out of range stores the limit.
    T value{};
    stream >> value;
    return value;
}

template <>
std::string stream_read<std::string>(std::string_view text) {
    std::istringstream stream{std::string(text)};
    stream.imbue(std::locale::classic());
    std::string word;
    stream >> word;
    return word;
}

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

template <typename T>
T convert_number(std::string_view text) {
    return stream_read<T>(text);
}

bool convert_bool(std::string_view text) { return to_lower_copy(stream_read<std::string>(text)) == "yes"; }

} // namespace

std::string fiz_value_of_key(std::string_view key, std::string_view line) {
    std::string search;
    search.reserve(line.size() + 1);
    search += ' ';
    search += line;
    std::string pattern;
    pattern.reserve(key.size() + 2);
    pattern += ' ';
    pattern += key;
    pattern += '=';
    auto const found = search.find(pattern);
    if (found == std::string::npos) {
        return {};
    }
    auto start = found + pattern.size();
    while (start < search.size() && search[start] == ' ') {
        ++start;
    }
    auto const end = search.find(' ', start);
    return search.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool fiz_read_int(int &destination, std::string_view key, std::string_view line, std::string_view default_text) {
    return read_value(destination, key, line, default_text, convert_number<int>);
}

bool fiz_read_long(long &destination, std::string_view key, std::string_view line, std::string_view default_text) {
    // a 32-bit read, whatever the width of long
    return read_value(destination, key, line, default_text,
        [](std::string_view text) { return static_cast<long>(convert_number<std::int32_t>(text)); });
}

bool fiz_read_float(float &destination, std::string_view key, std::string_view line, std::string_view default_text) {
    return read_value(destination, key, line, default_text, convert_number<float>);
}

bool fiz_read_double(double &destination, std::string_view key, std::string_view line, std::string_view default_text) {
    return read_value(destination, key, line, default_text, convert_number<double>);
}

bool fiz_read_string(std::string &destination, std::string_view key, std::string_view line,
    std::string_view default_text) {
    return read_value(destination, key, line, default_text, stream_read<std::string>);
}

bool fiz_read_bool(bool &destination, std::string_view key, std::string_view line, std::string_view default_text) {
    return read_value(destination, key, line, default_text, convert_bool);
}
