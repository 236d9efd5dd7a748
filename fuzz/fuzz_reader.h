// fuzz_support::reader: a fuzz input read front to back as bytes, raw numbers and texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzz_support {

// Missing bytes read as 0, so every input is a whole sequence.
class reader {
public:
    reader(std::uint8_t const *data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return position_ >= size_; }
    std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }
    // The next sizeof(T) bytes as a T, little-endian hosts' layout.
    template <typename T> T raw()
    {
        unsigned char bytes[sizeof(T)]{};
        for (auto &b : bytes) {
            b = byte();
        }
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    double raw_double() { return raw<double>(); }
    std::string text(std::size_t length)
    {
        std::string result;
        for (std::size_t i = 0; i < length && !done(); ++i) {
            result.push_back(static_cast<char>(byte()));
        }
        return result;
    }

private:
    std::uint8_t const *data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

} // namespace fuzz_support
