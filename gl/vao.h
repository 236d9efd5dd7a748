// A vertex array object, or with several windows (contexts share none) its recorded set-up replayed on bind.
#pragma once

#include <cstdint>
#include <vector>

namespace gl {

class buffer;

class vao {
public:
    vao();
    ~vao();
    vao(vao const &) = delete;
    vao &operator=(vao const &) = delete;

    void bind();
    void setup_attrib(buffer const &source, std::uint32_t index, int size, std::uint32_t type, int stride,
                      std::size_t offset);
    void setup_ebo(buffer const &source);
    static void unbind();

    // When false, vertex array objects are emulated: they cannot be shared between the
    // contexts of several windows.
    static bool use_vao;

    std::uint32_t id = 0; // 0 when emulated

private:
    struct attribute {
        buffer const *source = nullptr;
        std::uint32_t index = 0;
        int size = 0;
        std::uint32_t type = 0;
        int stride = 0;
        std::size_t offset = 0;
    };

    buffer const *element_buffer = nullptr;
    std::vector<attribute> attributes;
};

} // namespace gl
