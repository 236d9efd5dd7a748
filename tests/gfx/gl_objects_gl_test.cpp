// The GL wrappers on a real context: emulated vertex arrays, blits, completeness, read-back, queries and stale records.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "gl/bind_record.h"
#include "gl/buffer.h"
#include "gl/framebuffer.h"
#include "gl/query.h"
#include "gl/vao.h"
#include "gl_gfx_support.h"
#include "resources/texture.h"
#include "tests/support/gl_window.h"
#include "tests/support/log_capture.h"

namespace {

using gfx_test::counted;
using gfx_test::replaced;

// Checks the GL wrappers from the outside, by counting the glad calls they make, by reading GL
// state back and by reading pixels. The counted and replaced helpers swap global glad pointers
// until their scope ends, so a test builds its objects first and declares the helpers just before
// the calls under test. Several tests also read gl::bindings(), the shared record of what is
// bound, because a record that disagrees with GL would make a later bind go wrong.
class gl_objects : public test_support::gl_test {};

class emulated_arrays : public gl_objects {
protected:
    void SetUp() override {
        gl_objects::SetUp();
        // No GL call may follow a skipped or failed window. real_array then stays 0, which is the
        // value TearDown tests before deleting.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        gl::vao::use_vao = false;
        // core profiles have no default array: the emulation lives in one real one
        glGenVertexArrays(1, &real_array);
        glBindVertexArray(real_array);
    }
    void TearDown() override {
        if (real_array != 0) {
            glDeleteVertexArrays(1, &real_array);
        }
        // The switch is static and so outlives the fixture; without this line later tests would
        // run on the emulation as well.
        gl::vao::use_vao = true;
        gl_objects::TearDown();
    }
    GLuint real_array = 0;
};

TEST_F(emulated_arrays, a_bind_replays_the_recorded_attributes_and_element_buffer) {
    gl::buffer vertices;
    gl::buffer elements;
    vertices.allocate(gl::buffer::array_buffer, 480, GL_STATIC_DRAW);
    elements.allocate(gl::buffer::element_array_buffer, 64, GL_STATIC_DRAW);
    gl::vao full;
    // Attributes 0 to 3 start at bytes 0, 12, 24 and 36. Three floats take 12 bytes, so the four
    // fill the 48-byte stride exactly, and 480 bytes hold ten vertices.
    for (std::uint32_t index = 0; index < 4; ++index) {
        full.setup_attrib(vertices, index, 3, GL_FLOAT, 48, index * 12);
    }
    full.setup_ebo(elements);
    gl::vao half;
    half.setup_attrib(vertices, 0, 3, GL_FLOAT, 48, 0);
    half.setup_attrib(vertices, 1, 3, GL_FLOAT, 48, 12);
    // Bound before the counters start, so the next bind goes from two enabled arrays to four and
    // the set-up calls stay out of the counts.
    half.bind();

    counted<glad_glVertexAttribPointer> pointers;
    counted<glad_glEnableVertexAttribArray> enables;
    counted<glad_glDisableVertexAttribArray> disables;
    counted<glad_glBindBuffer> buffer_binds;
    full.bind();
    EXPECT_EQ(pointers.count(), 4);
    EXPECT_EQ(enables.count(), 4);
    EXPECT_EQ(disables.count(), 0);
    GLint element_binding = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element_binding);
    EXPECT_EQ(static_cast<GLuint>(element_binding), elements.id);

    pointers.reset();
    disables.reset();
    // Attributes 2 and 3 must go off, hence two disables, and the element binding must fall to 0
    // because half recorded none; otherwise it would draw with the indices of full.
    half.bind();
    EXPECT_EQ(pointers.count(), 2);
    EXPECT_EQ(disables.count(), 2);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element_binding);
    EXPECT_EQ(element_binding, 0);
    pointers.reset();
    // Binding the array that is already current sets no pointer again.
    half.bind();
    EXPECT_EQ(pointers.count(), 0);
}

std::unique_ptr<opengl_texture> colour_target(int size) {
    auto texture = make_opengl_texture();
    texture->setup_render_target(GL_RGBA8, GL_RGBA, size, size, 1, 1, GL_CLAMP_TO_EDGE);
    return texture;
}

// Reads from whichever framebuffer and read buffer are current, so callers select those first.
std::array<std::uint8_t, 4> pixel_at(int x, int y) {
    std::array<std::uint8_t, 4> pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

TEST_F(gl_objects, blits_of_attachment_1_set_the_draw_buffers_the_destination_takes) {
    auto first = colour_target(8);
    auto second = colour_target(8);
    auto copy = colour_target(8);
    gl::framebuffer source;
    source.attach_texture(*first, GL_COLOR_ATTACHMENT0);
    source.attach_texture(*second, GL_COLOR_ATTACHMENT1);
    // With GL_NONE in slot 0 the clear paints only attachment 1 green. The texture on attachment 0
    // belongs to both framebuffers and is left alone.
    GLenum const only_second[] = {GL_NONE, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, only_second);
    glClearColor(0.f, 1.f, 0.f, 1.f);
    source.clear_buffers(GL_COLOR_BUFFER_BIT);
    gl::framebuffer destination;
    destination.attach_texture(*first, GL_COLOR_ATTACHMENT0);
    destination.attach_texture(*copy, GL_COLOR_ATTACHMENT1);

    destination.copy_from(&source, 8, 8, GL_COLOR_BUFFER_BIT, GL_COLOR_ATTACHMENT1);
    EXPECT_EQ(gl::bindings().current_framebuffer, nullptr);
    // Needed because the copy leaves the window bound, and the draw buffer queries answer for the
    // bound framebuffer.
    destination.bind();
    GLint draw_buffers[2] = {};
    glGetIntegerv(GL_DRAW_BUFFER0, &draw_buffers[0]);
    glGetIntegerv(GL_DRAW_BUFFER1, &draw_buffers[1]);
    EXPECT_EQ(draw_buffers[0], GL_NONE);
    EXPECT_EQ(draw_buffers[1], GL_COLOR_ATTACHMENT1);
    glReadBuffer(GL_COLOR_ATTACHMENT1);
    EXPECT_EQ(pixel_at(3, 3), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));

    // the window takes the single GL_BACK
    gl::framebuffer::unbind();
    glClearColor(1.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    source.blit_to(nullptr, 8, 8, GL_COLOR_BUFFER_BIT, GL_COLOR_ATTACHMENT1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glReadBuffer(GL_BACK);
    EXPECT_EQ(pixel_at(2, 2), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    // Lies outside the 8 x 8 blit, so it must keep the red of the clear.
    EXPECT_EQ(pixel_at(20, 20), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(gl_objects, an_incomplete_framebuffer_is_reported_with_its_status) {
    test_support::log_capture log;
    gl::framebuffer empty;
    EXPECT_FALSE(empty.check_status());
    // Hex digits may be printed in either case; the two counts together must give exactly one
    // report.
    EXPECT_EQ(log.count("framebuffer status: error 0x8cd7") + log.count("framebuffer status: error 0x8CD7"), 1U);
}

// File-level state, since a glad entry point is a plain function pointer and slow_sync can carry
// nothing with it.
int unsignalled_checks = 0;
PFNGLGETSYNCIVPROC real_get_sync = nullptr;
// Answers unsignalled while the counter lasts, then forwards to the real function. In the first
// case it writes through length, so the caller must pass a valid pointer there.
void GLAD_API_PTR slow_sync(GLsync sync, GLenum name, GLsizei size, GLsizei *length, GLint *values) {
    if (unsignalled_checks > 0) {
        --unsignalled_checks;
        *length = 1;
        *values = GL_UNSIGNALED;
        return;
    }
    real_get_sync(sync, name, size, length, values);
}

TEST_F(gl_objects, a_read_back_delivers_once_per_completed_request_of_its_size) {
    glClearColor(0.f, 0.f, 1.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    replaced<glad_glGetSynciv> sync(slow_sync);
    real_get_sync = sync.real;
    gl::pbo read_back;
    std::array<std::uint8_t, 4> pixel{};
    // The first two status checks say unsignalled however fast the GPU is, so the early read fails
    // without depending on timing.
    unsignalled_checks = 2;
    read_back.request_read(1, 1, 1, 1, 4, GL_RGBA, GL_UNSIGNED_BYTE);
    // A pack buffer left bound would turn the pointer of later glReadPixels calls into an offset
    // within that buffer.
    EXPECT_EQ(gl::bindings().buffers[gl::buffer::pixel_pack_buffer], 0U);
    EXPECT_TRUE(read_back.is_busy());
    EXPECT_FALSE(read_back.read_data(1, 1, pixel.data(), 4));
    glFinish();
    // A refused size must not use up the result, which the matching read below still receives.
    EXPECT_FALSE(read_back.read_data(2, 1, pixel.data(), 4)) << "another size";
    EXPECT_TRUE(read_back.read_data(1, 1, pixel.data(), 4));
    EXPECT_EQ(pixel, (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_FALSE(read_back.read_data(1, 1, pixel.data(), 4)) << "only once";
    EXPECT_EQ(gl::bindings().buffers[gl::buffer::pixel_pack_buffer], 0U);
}

void GLAD_API_PTR never_available(GLuint, GLenum name, GLint *value) { *value = 0; }

TEST_F(gl_objects, a_query_without_its_result_answers_empty) {
    gl::query elapsed(gl::query::time_elapsed);
    elapsed.begin();
    EXPECT_EQ(gl::bindings().queries[gl::query::time_elapsed], &elapsed);
    replaced<glad_glGetQueryObjectiv> unavailable(never_available);
    EXPECT_FALSE(elapsed.result().has_value());
    // Asking for the result also frees the slot, even when no value came; a slot still taken would
    // point at a query that is about to die.
    EXPECT_EQ(gl::bindings().queries[gl::query::time_elapsed], nullptr);
}

TEST_F(gl_objects, a_wrapper_made_after_one_died_is_bound_for_real) {
    counted<glad_glBindBuffer> binds;
    counted<glad_glBindFramebuffer> framebuffer_binds;
    for (int round = 0; round < 2; ++round) {
        // the same name, and often the same address, comes back
        auto data = std::make_unique<gl::buffer>();
        data->bind(gl::buffer::array_buffer);
        auto target = std::make_unique<gl::framebuffer>();
        target->bind();
    }
    // One real bind per round. A record that still named the dead object could take the new one
    // for already bound and skip the call.
    EXPECT_EQ(binds.count(), 2);
    EXPECT_EQ(framebuffer_binds.count(), 2);
}

} // namespace
