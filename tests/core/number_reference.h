// The reference conversion the number tests compare with: formatted extraction in the classic locale.
#pragma once

#include <cstring>
#include <locale>
#include <sstream>
#include <string>

namespace test_support {

template <typename T>
T extracted(std::string const &token) {
    std::istringstream stream(token);
    stream.imbue(std::locale::classic());
    T value{};
    stream >> value;
    return value;
}

// Equal to the bit, so that -0 and 0, or two NaNs, are told apart as the conversion made them.
template <typename T>
bool same_bits(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

} // namespace test_support
