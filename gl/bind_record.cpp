// The per-thread bind record.
#include "gl/bind_record.h"

namespace gl {

// Holds one record per thread that the GL wrappers compare with before binding; clearing an entry
// forces the next bind through to GL.
bind_record &bindings() {
    thread_local bind_record record;
    return record;
}

void forget_context_bindings() {
    auto &record = bindings();
    record.current_program = nullptr;
    record.current_framebuffer = nullptr;
    record.current_vao = nullptr;
    record.current_renderbuffer = nullptr;
    record.buffers.fill(0);
}

void forget_buffer_name(std::uint32_t id) {
    // One name can be bound to several targets, so the search goes on after a match.
    for (auto &bound : bindings().buffers) {
        if (bound == id) {
            bound = 0;
        }
    }
}

} // namespace gl
