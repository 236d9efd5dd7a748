// GL queries, fences and the asynchronous pixel read-back buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "gl/buffer.h"

namespace gl {

class query {
public:
    // Index into the kind table (the bind record keeps the active one of each).
    enum kind_index : int {
        samples_passed = 0,
        any_samples_passed = 1,
        any_samples_passed_conservative = 2,
        primitives_generated = 3,
        transform_feedback_primitives_written = 4,
        time_elapsed = 5,
    };

    explicit query(int kind);
    ~query();
    query(query const &) = delete;
    query &operator=(query const &) = delete;

    void begin();
    void end();
    // Empty while the result is not available.
    std::optional<std::int64_t> result();

    std::uint32_t id = 0;
    int kind = 0;
};

class fence {
public:
    fence();
    ~fence();
    fence(fence const &) = delete;
    fence &operator=(fence const &) = delete;

    bool is_signalled() const;

private:
    void *sync = nullptr;
};

class pbo {
public:
    void request_read(int x, int y, int width, int height, int pixel_size, std::uint32_t format, std::uint32_t type);
    bool is_busy();
    // True once per completed request of this size.
    bool read_data(int width, int height, void *destination, int pixel_size);

private:
    buffer storage;
    std::unique_ptr<fence> pending;
    std::size_t size = 0;
    bool data_ready = false;
};

} // namespace gl
