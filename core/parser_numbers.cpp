// Token-to-number conversions (a fast path for plain numbers, stream extraction for the rest) and the parser's numeric pops.
#include "core/parser_numbers.h"

#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>

#include "core/parser.h"

namespace {

// Formatted extraction in the classic locale is the reference for every conversion. Kept out of
// line: the quick forms it backs are inlined into every caller.
template <typename T>
[[gnu::noinline]] T extract(std::string const &token) {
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
    return static_cast<unsigned char>(c - '0') <= 9;
}

// An optional sign and at most `max_digits` decimal digits at the token's start, the
// digits followed by anything. False when the token needs the general path.
struct leading_integer {
    std::uint64_t magnitude = 0;
    int significant = 0; // digits from the first one that is not 0
    bool negative = false;
    std::size_t end = 0;
};

bool read_leading_integer(std::string const &token, int max_digits, leading_integer &out) {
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

template <typename T>
constexpr T powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Plain decimals (no exponent) whose digits and scale are exact in T are divided
// exactly once, which rounds correctly, as the library's conversion does. This form counts
// leading zeros apart, for texts too long for the quick scan below.
template <typename T>
bool read_long_plain_decimal(std::string const &token, int max_digits, T &value) {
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
    value = static_cast<T>(mantissa) / powers_of_ten<T>[scale];
    if (number.negative) {
        value = -value;
    }
    return true;
}

// The same decision as above in one pass without a count per digit: the terminator ends every
// digit run, and while at most 19 digits are read the mantissa holds them all, so its size tells
// the significant digits.
template <typename T>
[[gnu::always_inline]] inline bool read_plain_decimal(std::string const &token, int max_digits, T &value) {
    static constexpr std::uint64_t digit_limits[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull,
                                                     1000000ull, 10000000ull, 100000000ull, 1000000000ull,
                                                     10000000000ull, 100000000000ull, 1000000000000ull,
                                                     10000000000000ull, 100000000000000ull, 1000000000000000ull};
    auto const *at = token.c_str();
    bool const negative = *at == '-';
    at += (*at == '-' || *at == '+') ? 1 : 0;
    auto const *const integer = at;
    std::uint64_t mantissa = 0;
    for (; is_digit(*at); ++at) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*at - '0');
    }
    auto const integer_digits = at - integer;
    if (integer_digits == 0 || integer_digits > max_digits) {
        return false;
    }
    std::ptrdiff_t scale = 0;
    if (*at == '.') {
        auto const *const fraction = ++at;
        for (; is_digit(*at); ++at) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*at - '0');
        }
        scale = at - fraction;
        if (scale > max_digits) {
            return false;
        }
    }
    if (*at == 'e' || *at == 'E') {
        return false;
    }
    if (integer_digits + scale > 19) {
        return read_long_plain_decimal(token, max_digits, value);
    }
    if (mantissa >= digit_limits[max_digits]) {
        return false;
    }
    value = static_cast<T>(mantissa) / powers_of_ten<T>[scale];
    if (negative) {
        value = -value;
    }
    return true;
}

// An optional sign and at most 18 digits: the value fits in 64 bits. False for everything else.
[[gnu::always_inline]] inline bool read_short_integer(std::string const &token, std::int64_t &value) {
    auto const *at = token.c_str();
    bool const negative = *at == '-';
    at += (*at == '-' || *at == '+') ? 1 : 0;
    auto const *const digits = at;
    std::uint64_t magnitude = 0;
    for (; is_digit(*at); ++at) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(*at - '0');
    }
    auto const count = at - digits;
    if (count == 0 || count > 18) {
        return false;
    }
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

[[gnu::always_inline]] inline int int_of(std::string const &token) {
    std::int64_t value = 0;
    if (!read_short_integer(token, value)) {
        return extract<int>(token);
    }
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

[[gnu::always_inline]] inline unsigned int uint_of(std::string const &token) {
    std::int64_t value = 0;
    if (!read_short_integer(token, value)) {
        return extract<unsigned int>(token);
    }
    auto const magnitude = static_cast<std::uint64_t>(value < 0 ? -value : value);
    if (magnitude > std::numeric_limits<unsigned int>::max()) {
        return std::numeric_limits<unsigned int>::max();
    }
    auto const low = static_cast<unsigned int>(magnitude);
    return value < 0 ? 0u - low : low; // a negative text wraps, as extraction does
}

[[gnu::always_inline]] inline float float_of(std::string const &token) {
    float value = 0;
    // 7 digits stay below 2^24 and 10^7 is exact in a float.
    return read_plain_decimal(token, 7, value) ? value : extract<float>(token);
}

[[gnu::always_inline]] inline double double_of(std::string const &token) {
    double value = 0;
    // 15 digits stay below 2^53 and 10^15 is exact in a double.
    return read_plain_decimal(token, 15, value) ? value : extract<double>(token);
}

} // namespace

int token_to_int(std::string const &token) {
    return int_of(token);
}

unsigned int token_to_uint(std::string const &token) {
    return uint_of(token);
}

float token_to_float(std::string const &token) {
    return float_of(token);
}

double token_to_double(std::string const &token) {
    return double_of(token);
}

// Here, beside the conversions, so that their quick forms are inlined into the pops.
cParser &cParser::pop_int(int &value) {
    if (!tokens.empty()) {
        value = int_of(tokens.front());
        tokens.pop_front();
    }
    return *this;
}

cParser &cParser::pop_uint(unsigned int &value) {
    if (!tokens.empty()) {
        value = uint_of(tokens.front());
        tokens.pop_front();
    }
    return *this;
}

cParser &cParser::pop_float(float &value) {
    if (!tokens.empty()) {
        value = float_of(tokens.front());
        tokens.pop_front();
    }
    return *this;
}

cParser &cParser::pop_double(double &value) {
    if (!tokens.empty()) {
        value = double_of(tokens.front());
        tokens.pop_front();
    }
    return *this;
}
