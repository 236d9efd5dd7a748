// Token-to-number conversions: a fast path for plain numbers, stream extraction for the rest.
#include "core/parser_numbers.h"

#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>

namespace {

// Formatted extraction in the classic locale is the reference for every conversion.
template <typename T>
T extract(std::string const &token) {
    thread_local std::istringstream stream = [] {
        std::istringstream classic;
        classic.imbue(std::locale::classic());
        return classic;
    }();
    stream.clear();
    stream.str(token);
    T value{};
    stream >> value;
    return value;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// An optional sign and at most `max_digits` decimal digits at the token's start, the
// digits followed by anything. False when the token needs the general path.
struct leading_integer {
    std::uint64_t magnitude = 0;
    int significant = 0; // digits from the first one that is not 0
    bool negative = false;
    std::size_t end = 0;
};

[[gnu::always_inline]] inline bool read_leading_integer(std::string const &token, int max_digits, leading_integer &out) {
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) {
        out.negative = token[i] == '-';
        ++i;
    }
    if (i == token.size() || !is_digit(token[i])) {
        return false;
    }
    int digits = 0;
    for (; i < token.size() && is_digit(token[i]); ++i) {
        if (++digits > max_digits) {
            return false;
        }
        out.magnitude = out.magnitude * 10 + static_cast<std::uint64_t>(token[i] - '0');
        out.significant += out.magnitude != 0 ? 1 : 0;
    }
    out.end = i;
    return true;
}

// Plain decimals (no exponent) whose digits and scale are exact in T are divided
// exactly once, which rounds correctly, as the library's conversion does.
template <typename T>
bool read_plain_decimal(std::string const &token, int max_digits, T &value) {
    static constexpr T powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                                   1e11, 1e12, 1e13, 1e14, 1e15};
    leading_integer number;
    if (!read_leading_integer(token, max_digits, number)) {
        return false;
    }
    auto i = number.end;
    auto mantissa = number.magnitude;
    int digits = number.significant;
    int scale = 0;
    if (i < token.size() && token[i] == '.') {
        for (++i; i < token.size() && is_digit(token[i]); ++i) {
            if (mantissa != 0 || token[i] != '0') {
                ++digits;
            }
            if (digits > max_digits) {
                return false;
            }
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(token[i] - '0');
            ++scale;
        }
    }
    if (scale > max_digits) {
        return false;
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        return false;
    }
    value = static_cast<T>(mantissa) / powers[scale];
    if (number.negative) {
        value = -value;
    }
    return true;
}

} // namespace

int token_to_int(std::string const &token) {
    leading_integer number;
    if (!read_leading_integer(token, 18, number)) {
        return extract<int>(token);
    }
    auto const value = number.negative ? -static_cast<std::int64_t>(number.magnitude)
                                       : static_cast<std::int64_t>(number.magnitude);
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

unsigned int token_to_uint(std::string const &token) {
    leading_integer number;
    if (!read_leading_integer(token, 18, number)) {
        return extract<unsigned int>(token);
    }
    if (number.magnitude > std::numeric_limits<unsigned int>::max()) {
        return std::numeric_limits<unsigned int>::max();
    }
    auto const magnitude = static_cast<unsigned int>(number.magnitude);
    return number.negative ? 0u - magnitude : magnitude; // a negative text wraps, as extraction does
}

float token_to_float(std::string const &token) {
    float value = 0;
    // 7 digits stay below 2^24 and 10^7 is exact in a float.
    return read_plain_decimal(token, 7, value) ? value : extract<float>(token);
}

double token_to_double(std::string const &token) {
    double value = 0;
    // 15 digits stay below 2^53 and 10^15 is exact in a double.
    return read_plain_decimal(token, 15, value) ? value : extract<double>(token);
}
