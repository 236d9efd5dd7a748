// One picture the modern renderer makes per frame (main window, extra window or VR eye) and its render targets.
#pragma once

#include <array>
#include <memory>

#include <glm/vec3.hpp>

struct GLFWwindow;
class opengl_texture;

namespace gl {
class bloom;
class framebuffer;
class renderbuffer;
} // namespace gl

// 0 main window (field of view), 1 configured screen, 2 VR left eye, 3 VR right eye.
enum class projection_kind : int { main_window = 0, screen = 1, vr_left = 2, vr_right = 3 };

struct viewport_config {
    viewport_config();
    ~viewport_config();

    int width = 0;
    int height = 0;
    float draw_range = 1.f;
    bool main = false;
    GLFWwindow *window = nullptr; // not owned
    bool real_window = true;      // swaps its buffers
    bool custom_backbuffer = false;
    bool shadow_fit = false;
    projection_kind projection = projection_kind::main_window;
    // bottom-left, bottom-right, top-left corners and the eye
    std::array<glm::vec3, 4> screen{};

    // multisampled scene target
    std::unique_ptr<gl::framebuffer> msaa_fb;
    std::unique_ptr<gl::renderbuffer> msaa_rbc;
    std::unique_ptr<gl::renderbuffer> msaa_rbv;
    std::unique_ptr<gl::renderbuffer> msaa_rbd;
    // single-sample resolve of the scene target (motion blur, chromatic aberration)
    std::unique_ptr<gl::framebuffer> main_fb;
    std::unique_ptr<opengl_texture> main_texv;
    std::unique_ptr<opengl_texture> main_tex;
    std::unique_ptr<opengl_texture> main_texd;
    std::unique_ptr<gl::bloom> bloom;
    // input of tone mapping
    std::unique_ptr<gl::framebuffer> main2_fb;
    std::unique_ptr<opengl_texture> main2_tex;
    // off-screen back buffer (VR eyes)
    std::unique_ptr<gl::framebuffer> backbuffer_fb;
    std::unique_ptr<opengl_texture> backbuffer_tex;

    bool initialized = false;

    // Drops every render target (a new size rebuilds them).
    void release_targets();
};
