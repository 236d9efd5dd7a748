// The flat colour a pick pass draws an object in, from its index in the pick list.
#pragma once

#include <cstdint>

#include <glm/vec4.hpp>

namespace gfx {

// Red the high byte, blue the low one; alpha 1.
glm::vec4 index_to_pick_color(std::uint32_t index);

} // namespace gfx
