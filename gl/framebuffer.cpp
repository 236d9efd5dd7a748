// Framebuffers, renderbuffers and blits.
#include "gl/framebuffer.h"

#include <algorithm>
#include <vector>

#include <glad/gl.h>

#include "core/logs.h"
#include "core/utilities.h"
#include "gl/bind_record.h"
#include "gl/cubemap.h"
#include "resources/texture.h"

namespace gl {

// Wraps renderbuffers and framebuffers whose binds are skipped when the thread's record already
// names the object. Attaching, clearing and checking bind the framebuffer first and leave it
// bound. Blits bind raw names past the record, so they finish with unbind(), which brings record
// and context back into step.
renderbuffer::renderbuffer() { glGenRenderbuffers(1, &id); }

renderbuffer::~renderbuffer() {
    auto &record = bindings();
    // The record holds a plain pointer: a new object at the same address would otherwise look
    // bound and never reach GL.
    if (record.current_renderbuffer == this) {
        record.current_renderbuffer = nullptr;
    }
    glDeleteRenderbuffers(1, &id);
}

void renderbuffer::bind() {
    auto &record = bindings();
    if (record.current_renderbuffer == this) {
        return;
    }
    record.current_renderbuffer = this;
    glBindRenderbuffer(GL_RENDERBUFFER, id);
}

void renderbuffer::allocate_storage(std::uint32_t internal_format, int width, int height, int samples) {
    bind();
    // A count of 1 means ordinary storage; any other value goes to the multisample call.
    if (samples == 1) {
        glRenderbufferStorage(GL_RENDERBUFFER, internal_format, width, height);
    } else {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal_format, width, height);
    }
}

framebuffer::framebuffer() { glGenFramebuffers(1, &id); }

framebuffer::~framebuffer() {
    auto &record = bindings();
    if (record.current_framebuffer == this) {
        record.current_framebuffer = nullptr;
    }
    glDeleteFramebuffers(1, &id);
}

void framebuffer::bind() {
    auto &record = bindings();
    if (record.current_framebuffer == this) {
        return;
    }
    record.current_framebuffer = this;
    glBindFramebuffer(GL_FRAMEBUFFER, id);
}

void framebuffer::bind_id(std::uint32_t id) { glBindFramebuffer(GL_FRAMEBUFFER, id); }

void framebuffer::unbind() {
    // Unlike bind(), this always calls GL. A null entry means nothing is known to be bound, so the
    // next bind() goes through.
    bindings().current_framebuffer = nullptr;
    bind_id(0);
}

void framebuffer::attach_texture(opengl_texture const &texture, std::uint32_t attachment) {
    bind();
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, texture.target, static_cast<GLuint>(texture.id), 0);
}

void framebuffer::attach_texture_layer(std::uint32_t texture, std::uint32_t attachment, int layer) {
    bind();
    glFramebufferTextureLayer(GL_FRAMEBUFFER, attachment, texture, 0, layer);
}

void framebuffer::attach_cubemap_face(cubemap const &texture, int face, std::uint32_t attachment) {
    bind();
    // Faces count from 0 in GL's order +X, -X, +Y, -Y, +Z, -Z, so face 3 is negative Y.
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face),
                           texture.id, 0);
}

void framebuffer::attach_renderbuffer(renderbuffer const &buffer, std::uint32_t attachment) {
    bind();
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer.id);
}

void framebuffer::detach(std::uint32_t attachment) {
    bind();
    // Attaching renderbuffer 0 empties the attachment point, whether it held a texture or a
    // renderbuffer.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
}

void framebuffer::clear_buffers(std::uint32_t mask) {
    bind();
    if ((mask & GL_DEPTH_BUFFER_BIT) != 0) {
        // glClear obeys the depth mask, so a pass that switched depth writes off would leave the
        // old depth in place. The mask stays on afterwards.
        glDepthMask(GL_TRUE);
    }
    glClear(mask);
}

bool framebuffer::check_status() {
    bind();
    auto const status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        return true;
    }
    report_error("framebuffer status: error " + to_hex_string(static_cast<int>(status), 4), log_types::generic);
    return false;
}

void framebuffer::set_draw_buffers(int count) {
    bind();
    std::vector<GLenum> buffers;
    // A count of 3 enables attachments 0, 1 and 2, and more than 8 is cut to 8. Zero gives an
    // empty list, which switches colour output off, as for a depth-only target.
    for (int index = 0; index < std::min(count, 8); ++index) {
        buffers.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index));
    }
    glDrawBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
}

void framebuffer::blit(framebuffer *source, framebuffer *destination, int x, int y, int width, int height,
                       std::uint32_t mask, std::uint32_t attachment) {
    // Null stands for the window's framebuffer, name 0, on either side.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source != nullptr ? source->id : 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination != nullptr ? destination->id : 0);
    if ((mask & GL_COLOR_BUFFER_BIT) != 0) {
        // the window takes only the single GL_BACK on either side; a list with GL_NONE in it is refused
        glReadBuffer(source != nullptr ? attachment : GL_BACK);
        if (destination != nullptr) {
            // Entry i of the list may only be GL_NONE or attachment i under OpenGL ES, so
            // attachment 2 needs {none, none, attachment 2}. The attachment must therefore be a
            // colour one here. The list is part of the destination's state and stays after the
            // blit.
            std::vector<GLenum> buffers(attachment - GL_COLOR_ATTACHMENT0 + 1, GL_NONE);
            buffers.back() = attachment;
            glDrawBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
        } else {
            GLenum const back = GL_BACK;
            glDrawBuffers(1, &back);
        }
    }
    // The source rectangle starts at x, y but always lands at 0, 0 in the same size, so nothing is
    // scaled. GL accepts only GL_NEAREST when the mask includes depth or stencil.
    glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, mask, GL_NEAREST);
    // Without this the record could still name the framebuffer bound before the blit, and its next
    // bind() would be skipped.
    unbind();
}

void framebuffer::copy_from(framebuffer *source, int width, int height, std::uint32_t mask,
                            std::uint32_t attachment) {
    blit(source, this, 0, 0, width, height, mask, attachment);
}

void framebuffer::blit_to(framebuffer *destination, int width, int height, std::uint32_t mask,
                          std::uint32_t attachment) {
    blit(this, destination, 0, 0, width, height, mask, attachment);
}

} // namespace gl
