// A uniform buffer with the binding index it belongs on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gl/buffer.h"

namespace gl {

class ubo : public buffer {
public:
    ubo(std::size_t size, std::uint32_t index, std::uint32_t usage);
    // The index may have been taken by another buffer meanwhile.
    void bind_to_index();
    void upload_range(void const *data, std::size_t offset, std::size_t size);

    std::uint32_t binding_index = 0;
};

} // namespace gl
