// Framebuffer and renderbuffer objects; binds go through the thread's bind record.
#pragma once

#include <cstdint>

class opengl_texture;

namespace gl {

class cubemap;

class renderbuffer {
public:
    renderbuffer();
    ~renderbuffer();
    renderbuffer(renderbuffer const &) = delete;
    renderbuffer &operator=(renderbuffer const &) = delete;

    void bind();
    // Samples 1 gives single-sample storage.
    void allocate_storage(std::uint32_t internal_format, int width, int height, int samples);

    std::uint32_t id = 0;
};

class framebuffer {
public:
    framebuffer();
    ~framebuffer();
    framebuffer(framebuffer const &) = delete;
    framebuffer &operator=(framebuffer const &) = delete;

    void bind();
    // Raw bind outside the record; 0 = the window.
    static void bind_id(std::uint32_t id);
    // Clears the record and binds the window.
    static void unbind();

    void attach_texture(opengl_texture const &texture, std::uint32_t attachment);
    void attach_texture_layer(std::uint32_t texture, std::uint32_t attachment, int layer);
    void attach_cubemap_face(cubemap const &texture, int face, std::uint32_t attachment);
    void attach_renderbuffer(renderbuffer const &buffer, std::uint32_t attachment);
    void detach(std::uint32_t attachment);
    void clear_buffers(std::uint32_t mask);
    bool check_status();
    void set_draw_buffers(int count);

    // None stands for the window.
    static void blit(framebuffer *source, framebuffer *destination, int x, int y, int width, int height,
                     std::uint32_t mask, std::uint32_t attachment);
    void copy_from(framebuffer *source, int width, int height, std::uint32_t mask, std::uint32_t attachment);
    void blit_to(framebuffer *destination, int width, int height, std::uint32_t mask, std::uint32_t attachment);

    std::uint32_t id = 0;
};

} // namespace gl
