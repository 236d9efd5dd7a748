// A bounds-checked cursor over one message's bytes: the decoder reads its fields straight from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include <glm/vec3.hpp>

#include "core/binary.h"

namespace network {

// A read past the end yields 0 (an empty text) and marks the reader short; it stays short.
class body_reader {
public:
    explicit body_reader(std::span<char const> bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    std::uint16_t u16() { return need(2) ? binary_load_u16(advance(2)) : 0; }
    std::uint32_t u32() { return need(4) ? binary_load_u32(advance(4)) : 0; }
    std::uint64_t u64() { return need(8) ? binary_load_u64(advance(8)) : 0; }
    float f32() { return need(4) ? binary_load_f32(advance(4)) : 0.f; }
    double f64() { return need(8) ? binary_load_f64(advance(8)) : 0.0; }
    // Two bytes; true only for exactly 1.
    bool bool16() { return u16() == 1; }
    glm::vec3 vec3() {
        if (!need(12)) {
            return glm::vec3(0.f);
        }
        auto const *bytes = advance(12);
        return {binary_load_f32(bytes), binary_load_f32(bytes + 4), binary_load_f32(bytes + 8)};
    }
    // The bytes before the next zero byte, which must lie inside the span; the zero is consumed.
    void text(std::string &out) {
        char const *zero = nullptr;
        if (!short_ && left() > 0) {
            zero = static_cast<char const *>(std::memchr(at_, 0, left()));
        }
        if (zero == nullptr) {
            short_ = true;
            out.clear();
            return;
        }
        out.assign(at_, zero);
        at_ = zero + 1;
    }
    // False (and short) when fewer than count × each bytes are left: checked before any loop.
    bool can_hold(std::uint64_t count, std::uint64_t each) {
        if (!short_ && count <= left() / each) {
            return true;
        }
        short_ = true;
        return false;
    }

    std::size_t left() const { return static_cast<std::size_t>(end_ - at_); }
    // A field, text or count ran past the end.
    bool ran_short() const { return short_; }

private:
    bool need(std::size_t bytes) {
        if (!short_ && left() >= bytes) {
            return true;
        }
        short_ = true;
        return false;
    }
    char const *advance(std::size_t bytes) {
        auto const *from = at_;
        at_ += bytes;
        return from;
    }

    char const *at_;
    char const *end_;
    bool short_ = false;
};

} // namespace network
