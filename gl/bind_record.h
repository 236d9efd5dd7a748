// The calling thread's record of what is bound, so a repeated bind makes no GL call.
#pragma once

#include <array>
#include <cstdint>

namespace gl {

class program;
class framebuffer;
class vao;
class renderbuffer;
class query;

constexpr int buffer_target_count = 13;
constexpr int query_kind_count = 6;

struct bind_record {
    program const *current_program = nullptr;
    framebuffer const *current_framebuffer = nullptr;
    vao const *current_vao = nullptr;
    renderbuffer const *current_renderbuffer = nullptr;
    std::array<std::uint32_t, buffer_target_count> buffers{};
    std::array<query *, query_kind_count> queries{};
};

// One per thread, zero on first use.
bind_record &bindings();

// What a context switch invalidates: program, framebuffer, vertex array, renderbuffer and
// buffers. Queries stay, they belong to the context that began them.
void forget_context_bindings();

// A dying wrapper or a deleted buffer name must not look bound to its successor.
void forget_buffer_name(std::uint32_t id);

} // namespace gl
