// What a shader program declares of its textures and parameters, as the materials read it.
#pragma once

#include <cstdint>

namespace gl {

// What the renderer puts into a parameter that the material leaves unset.
enum class param_default : std::uint32_t {
    required = 0,
    nan = 1,
    zero = 2,
    one = 3,
    ambient = 4,
    diffuse = 5,
    specular = 6,
    glossiness = 7,
};

struct texture_declaration {
    std::uint32_t unit = 0;       // 0..7; unit 0 is the material's texture slot 1
    std::uint32_t components = 0; // GL format such as GL_SRGB_ALPHA
};

struct param_declaration {
    std::uint32_t slot = 0;   // 0..2; slot 0 is the material's parameter 1
    std::uint32_t offset = 0; // first component 0..3
    std::uint32_t size = 0;   // number of components
    param_default default_kind = param_default::required;
};

} // namespace gl
