// Picking: cab controls and scenery nodes drawn in index colours and read back, and the world point under the pointer.
#include "gfx/legacy/opengl_renderer.h"

#include <array>
#include <cmath>

#include <glad/gl.h>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "core/settings.h"
#include "gfx/pick_pixels.h"
#include "simulation/state_controller.h"

// Finds what lies under the pointer. Requests queue up as callbacks until a resolve step draws the
// pick pass, reads one pixel, decodes it to an entry of the pass's list, remembers that entry and
// answers all waiting callbacks with it, or with null for a miss. The pointer's world position
// takes another path: it is unprojected from the depth buffer with the colour pass's matrices.
void opengl_renderer::Queue_Control_Pick(control_pick_callback callback) {
    control_pick_requests.push_back(std::move(callback));
}

void opengl_renderer::Queue_Node_Pick(node_pick_callback callback) { node_pick_requests.push_back(std::move(callback)); }

void opengl_renderer::Answer_Control_Picks(TSubModel const *picked) {
    // The queue is moved out first, so a callback that queues another pick adds to the emptied
    // member and waits for the next answer instead of changing the vector being looped over.
    auto callbacks = std::move(control_pick_requests);
    control_pick_requests.clear();
    for (auto &callback : callbacks) {
        callback(picked, glm::vec2(0.f));
    }
}

void opengl_renderer::Answer_Node_Picks(scene::basic_node *picked) {
    auto callbacks = std::move(node_pick_requests);
    node_pick_requests.clear();
    for (auto &callback : callbacks) {
        callback(picked);
    }
}

// The last pick and the pick list hold plain pointers, which would dangle if the node were
// destroyed without this call.
void opengl_renderer::Forget_Node(scene::basic_node const *node) {
    gfx::forget_picked_node(node, last_picked_node, picked_nodes);
}

// The entry of the mode's list under the pointer, 1-based; 0 for none.
int opengl_renderer::Read_Pick(rendermode mode) {
    auto const &settings = global_settings();
    // an empty window has no pixel to read; before the scene is ready the target holds an old picture
    if (!simulation::is_ready || settings.width <= 0 || settings.height <= 0) {
        return 0;
    }
    Bind_Framebuffer(pick_target.framebuffer);
    // Must run before the read: it draws the index colours that are decoded against the list
    // below.
    Render_Pass(mode);
    auto const pixel = framebuffers ? gfx::pick_pixel(settings.cursor_position, settings.width, settings.height)
                                    : gfx::pointer_pixel(settings.cursor_position, settings.width, settings.height,
                                                         settings.framebuffer_width, settings.framebuffer_height);
    std::array<std::uint8_t, 4> bgra{};
    glReadPixels(pixel.x, pixel.y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    Bind_Framebuffer(0);
    // Swaps blue and red back: bytes read as 3, 2, 1, 255 become 1, 2, 3, 255.
    std::array<std::uint8_t, 4> const rgba{bgra[2], bgra[1], bgra[0], bgra[3]};
    return gfx::decode_node_pick(rgba, mode == pickcontrols ? picked_controls.size() : picked_nodes.size());
}

void opengl_renderer::Resolve_Control_Pick() {
    auto const index = Read_Pick(pickcontrols);
    // The index is 1-based, so 1 means element 0, and 0 clears the last pick.
    last_picked_control = index != 0 ? picked_controls[static_cast<std::size_t>(index - 1)] : nullptr;
    Answer_Control_Picks(last_picked_control);
}

void opengl_renderer::Resolve_Node_Pick() {
    auto const index = Read_Pick(pickscenery);
    last_picked_node = index != 0 ? picked_nodes[static_cast<std::size_t>(index - 1)] : nullptr;
    Answer_Node_Picks(last_picked_node);
}

// Reads depth from the framebuffer bound at the time of the call, which must hold the picture
// drawn with colour_pass.
glm::dvec3 opengl_renderer::Resolve_Pointer_Position() {
    auto const &settings = global_settings();
    auto const width = settings.framebuffer_width;
    auto const height = settings.framebuffer_height;
    if (width > 0 && height > 0 && settings.width > 0 && settings.height > 0) {
        auto const pixel = gfx::pointer_pixel(settings.cursor_position, settings.width, settings.height, width, height);
        float depth = 1.f;
        glReadPixels(pixel.x, pixel.y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        // A depth of 1 is the far plane, where nothing was drawn; the last offset then stays in
        // use.
        if (depth < 1.f) {
            auto rotation = colour_pass.modelview;
            // Dropping the translation makes the result relative to the camera, which keeps the
            // float numbers small; the camera's double position is added at the end.
            rotation[3] = {0.f, 0.f, 0.f, 1.f};
            auto const inverse = glm::inverse(colour_pass.projection * rotation);
            // Maps pixel and depth to the range -1 to 1: pixel 320 of a width of 1280 gives -0.5,
            // and depth 0.75 gives 0.5.
            glm::vec4 const device{2.f * static_cast<float>(pixel.x) / static_cast<float>(width) - 1.f,
                                   2.f * static_cast<float>(pixel.y) / static_cast<float>(height) - 1.f,
                                   2.f * depth - 1.f, 1.f};
            auto const point = inverse * device;
            // a degenerate unprojection keeps the last offset
            if (point.w != 0.f && std::isfinite(point.w)) {
                auto const offset = glm::vec3(point) / point.w;
                if (std::isfinite(offset.x) && std::isfinite(offset.y) && std::isfinite(offset.z)) {
                    pointer_offset = glm::dvec3(offset);
                }
            }
        }
    }
    return pointer_offset + colour_pass.camera;
}
