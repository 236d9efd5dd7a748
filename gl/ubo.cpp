// Uniform buffers.
#include "gl/ubo.h"

namespace gl {

// The index is kept after the first bind so that bind_to_index can repeat it without the caller
// knowing the number.
ubo::ubo(std::size_t size, std::uint32_t index, std::uint32_t usage) : binding_index(index) {
    allocate(uniform_buffer, size, usage);
    bind_base(uniform_buffer, binding_index);
}

void ubo::bind_to_index() { bind_base(uniform_buffer, binding_index); }

void ubo::upload_range(void const *data, std::size_t offset, std::size_t size) {
    upload(uniform_buffer, data, offset, size);
}

} // namespace gl
