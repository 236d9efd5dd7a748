// A GL buffer object whose binds go through the thread's bind record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gl {

class buffer {
public:
    // Index into the target table (the bind record keeps one id per target).
    enum target_index : int {
        array_buffer = 0,
        atomic_counter_buffer = 1,
        copy_read_buffer = 2,
        copy_write_buffer = 3,
        dispatch_indirect_buffer = 4,
        draw_indirect_buffer = 5,
        element_array_buffer = 6,
        pixel_pack_buffer = 7,
        pixel_unpack_buffer = 8,
        shader_storage_buffer = 9,
        texture_buffer = 10,
        transform_feedback_buffer = 11,
        uniform_buffer = 12,
    };

    buffer();
    ~buffer();
    buffer(buffer const &) = delete;
    buffer &operator=(buffer const &) = delete;

    void bind(int target) const;
    void allocate(int target, std::size_t size, std::uint32_t usage);
    void upload(int target, void const *data, std::size_t offset, std::size_t size);
    void download(int target, void *destination, std::size_t offset, std::size_t size);
    void bind_base(int target, std::uint32_t index);

    static void unbind_target(int target);
    static void unbind_all();
    static std::uint32_t gl_target(int target);

    std::uint32_t id = 0;
};

} // namespace gl
