// A cube-map texture object.
#pragma once

#include <cstdint>

namespace gl {

class cubemap {
public:
    cubemap();
    ~cubemap();
    cubemap(cubemap const &) = delete;
    cubemap &operator=(cubemap const &) = delete;

    // All six faces, level 0, no data; leaves no cube map bound.
    void allocate(std::uint32_t internal_format, int width, int height, std::uint32_t format, std::uint32_t type);
    // unit is the enumeration, such as GL_TEXTURE9
    void bind(std::uint32_t unit);
    void generate_mipmaps();

    std::uint32_t id = 0;
};

} // namespace gl
