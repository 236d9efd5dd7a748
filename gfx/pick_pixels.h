// Where a pick reads: the pick-target or framebuffer pixel under the pointer, the entry a read colour names, and
// the lists a freed node leaves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace scene {
class basic_node;
}

namespace gfx {

inline constexpr int pick_target_size = 1024;

// Red x 65536 + green x 256 + blue of an RGBA pixel.
int pick_index(std::array<std::uint8_t, 4> const &rgba);
// Node number 1-based, 0 none (also for an index beyond the list).
int decode_node_pick(std::array<std::uint8_t, 4> const &rgba, std::size_t nodes);
// The pick target pixel under the pointer (window coordinates, origin top-left), clamped to the target.
glm::ivec2 pick_pixel(glm::vec2 pointer, int window_width, int window_height);
// The framebuffer pixel under the pointer, clamped to the framebuffer.
glm::ivec2 pointer_pixel(glm::vec2 pointer, int window_width, int window_height, int framebuffer_width,
                         int framebuffer_height);

// A node about to be freed: the last pick forgets it, and its slot in a pick list (kept so that a read's index
// still names the other nodes) holds none.
void forget_picked_node(scene::basic_node const *node, scene::basic_node *&last_picked,
                        std::vector<scene::basic_node *> &picked);

} // namespace gfx
