// Picking: the queues, the pick pixel, the asynchronous read-back and its decoding, and the world position under the pointer.
#include "opengl33renderer/opengl33_renderer.h"

#include <algorithm>
#include <limits>

#include <glad/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "core/settings.h"
#include "core/utilities.h"
#include "gfx/pick_pixels.h"
#include "gl/capabilities.h"
#include "gl/framebuffer.h"
#include "gl/program.h"
#include "gl/query.h"
#include "gl/vao.h"
#include "resources/texture.h"

namespace opengl33 {

// Controls take precedence: a decoded index from 1 to controls names a control and leaves the
// position at its default. Other pixels are tried as a surface, numbered downwards from 255 in
// red, with the position in green and blue. If the index matches no control and there are two
// surfaces, {254, 51, 204, 255} gives surface 1 at (0.2, 0.8).
pick_result decode_control_pick(std::array<std::uint8_t, 4> const &pixel, std::size_t controls,
                                std::size_t surfaces) {
    pick_result result;
    auto const index = gfx::pick_index(pixel);
    if (index != 0 && static_cast<std::size_t>(index) <= controls) {
        result.control = index;
        return result;
    }
    // Red 0 yields 255, so a black pixel matches no surface while there are fewer than 256 of
    // them.
    auto const surface = 255 - pixel[0];
    if (static_cast<std::size_t>(surface) < surfaces) {
        result.surface = surface;
        result.position = {pixel[1] / 255.f, pixel[2] / 255.f};
    }
    return result;
}

// Turns a depth buffer value into device z for Unproject_Pointer, or nothing where no geometry was
// hit. With clip control the value already is device z; without it 0..1 is stretched to -1..1, so
// 0.75 becomes 0.5.
std::optional<float> pointer_depth(float depth, bool clip_control) {
    // both conventions clear to 0, the sky; without clip control the far plane is 1
    if (depth <= 0.f) {
        return std::nullopt;
    }
    if (clip_control) {
        return depth;
    }
    if (depth >= 1.f) {
        return std::nullopt;
    }
    return 2.f * depth - 1.f;
}

} // namespace opengl33

// With the cab not rendered the callback runs at once, before this call returns, with no control.
// Otherwise it waits for Resolve_Control_Pick, which may take several ticks.
void opengl33_renderer::Queue_Control_Pick(control_pick_callback callback) {
    if (!global_settings().rendercab) {
        callback(nullptr, {0.f, 0.f});
        return;
    }
    control_pick_requests.push_back(std::move(callback));
}

void opengl33_renderer::Queue_Node_Pick(node_pick_callback callback) { node_pick_requests.push_back(std::move(callback)); }

// The read takes its pixel from the bound framebuffer, so pick_fb has to be bound first. Four
// bytes are requested, the size of the array both resolve methods read back.
void opengl33_renderer::Request_Pick_Read(gl::pbo &read, glm::ivec2 pixel) {
    targets.pick_fb->bind();
    read.request_read(pixel.x, pixel.y, 1, 1, 4, GL_RGBA, GL_UNSIGNED_BYTE);
    gl::framebuffer::unbind();
}

// Each call first collects the pixel asked for by an earlier call, then draws and requests a new
// one if callbacks are waiting. While the read is busy nothing changes and the queue is kept for
// the next tick.
void opengl33_renderer::Resolve_Control_Pick() {
    if (control_pick_read->is_busy()) {
        return;
    }
    std::array<std::uint8_t, 4> pixel{};
    if (control_pick_read->read_data(1, 1, pixel.data(), 4)) {
        // The indices refer to the lists filled by the pass that drew this pixel, so decoding has
        // to come before the new pass below.
        auto const result = opengl33::decode_control_pick(pixel, picked_controls.size(), picked_surfaces.size());
        TSubModel const *picked = nullptr;
        if (result.control != 0) {
            // Control indices start at 1 because 0 means none; surface indices start at 0.
            picked = picked_controls[static_cast<std::size_t>(result.control - 1)];
        } else if (result.surface >= 0) {
            picked = picked_surfaces[static_cast<std::size_t>(result.surface)];
        }
        last_picked_control = picked;
        // The queue is emptied before the calls, so a callback may queue another pick without
        // disturbing this loop. Such a request is served by the pass drawn further down.
        auto callbacks = std::move(control_pick_requests);
        control_pick_requests.clear();
        for (auto &callback : callbacks) {
            callback(picked, result.position);
        }
    }
    if (control_pick_requests.empty()) {
        return;
    }
    auto const &settings = global_settings();
    Draw_Viewport_Pass(*viewports.front(), rendermode::pickcontrols);
    auto const pixel_position =
        vr ? glm::ivec2(513, 513) : gfx::pick_pixel(settings.cursor_position, settings.width, settings.height);
    Request_Pick_Read(*control_pick_read, pixel_position);
}

// Works like Resolve_Control_Pick, with the scenery pass and picked_nodes. Index 1 is
// picked_nodes[0], and index 0 passes a null node to the callbacks.
void opengl33_renderer::Resolve_Node_Pick() {
    if (node_pick_read->is_busy()) {
        return;
    }
    std::array<std::uint8_t, 4> pixel{};
    if (node_pick_read->read_data(1, 1, pixel.data(), 4)) {
        auto const index = gfx::decode_node_pick(pixel, picked_nodes.size());
        auto *picked = index != 0 ? picked_nodes[static_cast<std::size_t>(index - 1)] : nullptr;
        last_picked_node = picked;
        auto callbacks = std::move(node_pick_requests);
        node_pick_requests.clear();
        for (auto &callback : callbacks) {
            callback(picked);
        }
    }
    if (node_pick_requests.empty()) {
        return;
    }
    auto const &settings = global_settings();
    Draw_Viewport_Pass(*viewports.front(), rendermode::pickscenery);
    Request_Pick_Read(*node_pick_read, gfx::pick_pixel(settings.cursor_position, settings.width, settings.height));
}

// last_picked_node and picked_nodes keep raw pointers after the pass that filled them, so a node
// must be reported here before it is destroyed.
void opengl33_renderer::Forget_Node(scene::basic_node const *node) {
    gfx::forget_picked_node(node, last_picked_node, picked_nodes);
}

// Only the offset from the camera is stored. While the read is busy, or when the depth gives no
// hit, the last offset is added to the current camera.
glm::dvec3 opengl33_renderer::Resolve_Pointer_Position() {
    if (!depth_pointer_read->is_busy()) {
        auto const depth = global_settings().gfx_usegles ? Read_Pointer_Depth_Gles() : Read_Pointer_Depth();
        if (depth) {
            Unproject_Pointer(*depth);
        }
    }
    return glm::dvec3(pointer_position) + colour_pass.camera;
}

// Null stands for the default framebuffer, which Rebind_Pointer_Depth_Source selects by unbinding.
gl::framebuffer *opengl33_renderer::Pointer_Depth_Source() const {
    return global_settings().gfx_skippipeline ? nullptr : viewports.front()->msaa_fb.get();
}

// Render_Region asks for the pointer position halfway through the colour pass. Without this step
// the cells drawn next would land in the small depth target.
void opengl33_renderer::Rebind_Pointer_Depth_Source() {
    if (auto *source = Pointer_Depth_Source(); source != nullptr) {
        source->bind();
    } else {
        gl::framebuffer::unbind();
    }
}

// Returns the depth requested by an earlier call, then issues the next request; the result is
// empty if no data was ready.
std::optional<float> opengl33_renderer::Read_Pointer_Depth() {
    auto const &settings = global_settings();
    std::optional<float> depth;
    float value = std::numeric_limits<float>::max();
    if (depth_pointer_read->read_data(1, 1, &value, 4)) {
        depth = value;
    }
    auto const pixel = gfx::pointer_pixel(settings.cursor_position, settings.width, settings.height,
                                               settings.gfx_framebuffer_width, settings.gfx_framebuffer_height);
    if (settings.multisampling == 0) {
        // Without multisampling the depth is read straight from the framebuffer the caller has
        // bound.
        depth_pointer_read->request_read(pixel.x, pixel.y, 1, 1, 4, GL_DEPTH_COMPONENT, GL_FLOAT);
        return depth;
    }
    // OpenGL cannot read pixels from a multisampled framebuffer, so the one pixel is first
    // resolved into a single-sample target and read there at (0, 0).
    gl::framebuffer::blit(Pointer_Depth_Source(), targets.depth_pointer_fb.get(), pixel.x, pixel.y, 1, 1,
                          GL_DEPTH_BUFFER_BIT, GL_COLOR_ATTACHMENT0);
    targets.depth_pointer_fb->bind();
    depth_pointer_read->request_read(0, 0, 1, 1, 4, GL_DEPTH_COMPONENT, GL_FLOAT);
    Rebind_Pointer_Depth_Source();
    return depth;
}

// OpenGL ES does not offer depth through a plain pixel read. The depth is copied to a texture,
// drawn into an integer colour target and read from there, again one request behind.
std::optional<float> opengl33_renderer::Read_Pointer_Depth_Gles() {
    auto const &settings = global_settings();
    std::optional<float> depth;
    std::array<std::uint32_t, 4> values{};
    if (depth_pointer_read->read_data(1, 1, values.data(), 16)) {
        // The first channel holds the depth on a 0..65535 scale, so 16384 becomes about 0.25.
        depth = static_cast<float>(values[0]) / 65535.f;
    }
    auto const width = settings.gfx_framebuffer_width;
    auto const height = settings.gfx_framebuffer_height;
    auto const pixel = gfx::pointer_pixel(settings.cursor_position, settings.width, settings.height, width, height);
    gl::framebuffer::blit(Pointer_Depth_Source(), targets.depth_pointer_fb.get(), 0, 0, width, height,
                          GL_DEPTH_BUFFER_BIT, GL_COLOR_ATTACHMENT0);
    targets.depth_pointer_fb2->bind();
    glViewport(0, 0, width, height);
    shaders.depth_pointer->bind();
    empty_vao->bind();
    targets.depth_pointer_tex->bind_to_unit(0);
    // The helper draw must not be rejected by the depth test; the test is switched on again for
    // the rest of the pass.
    glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glEnable(GL_DEPTH_TEST);
    depth_pointer_read->request_read(pixel.x, pixel.y, 1, 1, 16, GL_RGBA_INTEGER, GL_UNSIGNED_INT);
    gl::program::unbind();
    gl::vao::unbind();
    Rebind_Pointer_Depth_Source();
    return depth;
}

void opengl33_renderer::Unproject_Pointer(float depth) {
    // The largest float is the start value in Read_Pointer_Depth and marks a depth that was never
    // written.
    if (depth == std::numeric_limits<float>::max()) {
        return;
    }
    auto const z = opengl33::pointer_depth(depth, gl::capabilities().clip_control);
    if (!z) {
        return;
    }
    auto const &settings = global_settings();
    auto const pixel = gfx::pointer_pixel(settings.cursor_position, settings.width, settings.height,
                                               settings.gfx_framebuffer_width, settings.gfx_framebuffer_height);
    glm::mat4 rotation = colour_pass.view;
    // Dropping the translation column makes the result relative to the camera, as
    // Resolve_Pointer_Position expects, and keeps large world coordinates out of float arithmetic.
    rotation[3] = glm::vec4(0.f, 0.f, 0.f, 1.f);
    auto const inverse = glm::inverse(colour_pass.projection * rotation);
    // Pixels are mapped to -1..1: x 480 in a width of 1920 gives -0.5.
    glm::vec4 const device{2.f * static_cast<float>(pixel.x) / static_cast<float>(settings.gfx_framebuffer_width) - 1.f,
                           2.f * static_cast<float>(pixel.y) / static_cast<float>(settings.gfx_framebuffer_height) - 1.f,
                           *z, 1.f};
    auto const world = inverse * device;
    // The perspective divide is skipped for w = 0, which leaves the previous position in place.
    if (world.w != 0.f) {
        pointer_position = glm::vec3(world) / world.w;
    }
}
