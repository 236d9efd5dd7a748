// The pick colour of an index.
#include "gfx/pick_colour.h"

namespace gfx {

glm::vec4 index_to_pick_color(std::uint32_t index) {
    return {static_cast<float>((index >> 16) & 0xFF) / 255.f, static_cast<float>((index >> 8) & 0xFF) / 255.f,
            static_cast<float>(index & 0xFF) / 255.f, 1.f};
}

} // namespace gfx
