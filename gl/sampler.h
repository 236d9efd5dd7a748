// A GL sampler object: sampling state bound to a unit over whatever texture the unit holds.
#pragma once

#include <cstdint>

namespace gl {

class sampler {
public:
    sampler();
    ~sampler();
    sampler(sampler const &) = delete;
    sampler &operator=(sampler const &) = delete;

    void set(std::uint32_t name, int value);
    void set(std::uint32_t name, float value);
    void bind(int unit) const;
    // The unit samples with its texture's own state again.
    static void unbind(int unit);

    std::uint32_t id = 0;
};

} // namespace gl
