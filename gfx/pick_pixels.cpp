// Pick pixels, the decoding of a read colour, and forgetting a freed node.
#include "gfx/pick_pixels.h"

#include <algorithm>

#include "core/utilities.h"

namespace gfx {

namespace {

// truncated like a cast, but a pointer far outside the window saturates
int clamped(float value, int high) { return std::clamp(saturated_int(value), 0, high); }

} // namespace

// Inverse of index_to_pick_color for the low 24 bits; alpha is ignored. {1, 2, 3} gives 66051.
int pick_index(std::array<std::uint8_t, 4> const &rgba) { return rgba[0] * 65536 + rgba[1] * 256 + rgba[2]; }

int decode_node_pick(std::array<std::uint8_t, 4> const &rgba, std::size_t nodes) {
    auto const index = pick_index(rgba);
    // The number is 1-based, so an index equal to the count is still valid: with 3 nodes, 3 passes
    // and 4 gives 0.
    return index != 0 && static_cast<std::size_t>(index) <= nodes ? index : 0;
}

glm::ivec2 pick_pixel(glm::vec2 pointer, int window_width, int window_height) {
    if (window_width <= 0 || window_height <= 0) {
        return {0, 0};
    }
    auto const x = pointer.x * pick_target_size / static_cast<float>(window_width);
    // Window y runs down and target y runs up, hence the flip. In an 800x600 window, pointer (400,
    // 150) gives (512, 768); y = 0 gives 1024, which the clamp brings to 1023.
    auto const y =
        (static_cast<float>(window_height) - pointer.y) * pick_target_size / static_cast<float>(window_height);
    return {clamped(x, pick_target_size - 1), clamped(y, pick_target_size - 1)};
}

glm::ivec2 pointer_pixel(glm::vec2 pointer, int window_width, int window_height, int framebuffer_width,
                         int framebuffer_height) {
    if (window_width <= 0 || window_height <= 0) {
        return {0, 0};
    }
    auto const x = pointer.x * static_cast<float>(framebuffer_width) / static_cast<float>(window_width);
    auto const y = (static_cast<float>(window_height) - pointer.y) * static_cast<float>(framebuffer_height) /
                   static_cast<float>(window_height);
    // The inner maximum keeps the upper bound at 0 or more for an empty framebuffer, since
    // std::clamp needs low <= high.
    return {clamped(x, std::max(framebuffer_width - 1, 0)), clamped(y, std::max(framebuffer_height - 1, 0))};
}

void forget_picked_node(scene::basic_node const *node, scene::basic_node *&last_picked,
                        std::vector<scene::basic_node *> &picked) {
    if (node == nullptr) {
        return;
    }
    if (last_picked == node) {
        last_picked = nullptr;
    }
    // The slot is nulled rather than erased, so later entries keep their positions. The cast only
    // matches the element type; the node is compared by address and never dereferenced.
    std::replace(picked.begin(), picked.end(), const_cast<scene::basic_node *>(node),
                 static_cast<scene::basic_node *>(nullptr));
}

} // namespace gfx
