// Uploads of rendered screens on the main thread: formats, row alignment, filters, and generated textures.
#include <array>
#include <memory>
#include <vector>

#include <glad/gl.h>
#include <gtest/gtest.h>

#include "gl/bind_record.h"
#include "resources/texture.h"
#include "tests/scripting/python_queue_support.h"
#include "tests/support/gl_window.h"

namespace {

using test_support::wait_until;

// Adds a GL context on the test's thread. The worker still just stores pictures; textures change
// when the test calls drain_uploads().
class render_upload : public test_support::python_queue_test {
protected:
    void SetUp() override {
        ZQ_REQUIRE_DISPLAY();
        window = std::make_unique<test_support::gl_window>(test_support::gl_window_request{});
        // A fatal failure here keeps the test body from running, but TearDown() still runs, so it
        // must cope with a partial setup.
        ASSERT_NE(window->get(), nullptr) << window->failure();
        python_queue_test::SetUp();
        ASSERT_TRUE(start());
    }
    void TearDown() override {
        // The order is fixed: the queue stops first, then the textures are deleted while their
        // context exists, and the window goes last.
        python_queue_test::TearDown();
        for (auto const name : names) {
            glDeleteTextures(1, &name);
        }
        window.reset();
    }

    // A texture holding a grey 2 x 2 placeholder, as the cab makes one.
    std::shared_ptr<python_rt> placeholder_target() {
        GLuint name = 0;
        glGenTextures(1, &name);
        names.push_back(name);
        glBindTexture(GL_TEXTURE_2D, name);
        std::array<std::uint8_t, 16> const grey{192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192};
        // A row of two RGB pixels has 6 bytes. With the default alignment of 4, GL would look for
        // the second row at byte 8 instead of 6.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, grey.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        auto target = std::make_shared<python_rt>();
        target->texture_name = name;
        return target;
    }
    // Asks GL rather than the target, so it shows what was really uploaded. Leaves the texture
    // bound, as do the two helpers below.
    static glm::ivec2 level_size(GLuint name, int level) {
        glBindTexture(GL_TEXTURE_2D, name);
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        return {width, height};
    }
    static std::vector<std::uint8_t> level_0_rgb(GLuint name, glm::ivec2 size) {
        glBindTexture(GL_TEXTURE_2D, name);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.x * size.y * 3));
        // Rows have to be written without gaps: for 5 x 3 pixels an alignment of 4 would put the
        // third row at byte 32 and end at 47, past the 45 bytes reserved.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return pixels;
    }
    static GLint min_filter(GLuint name) {
        glBindTexture(GL_TEXTURE_2D, name);
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        return filter;
    }

    std::unique_ptr<test_support::gl_window> window;
    std::vector<GLuint> names;
};

// 5 x 3 pixels: rows of 15 bytes, which the default unpack alignment of 4 would shift.
char const *const five_by_three = "screen.size = (5, 3)\nresult = bytes(range(10, 55))";

TEST_F(render_upload, drain_uploads_the_picture_with_alignment_1_and_restores_the_callers) {
    struct row {
        bool mipmaps;
        GLint filter;
        GLint alignment;
    };
    // Neither alignment is 1, the value the upload needs, so one that was not put back would show.
    for (auto const &[mipmaps, filter, alignment] : {row{true, GL_LINEAR_MIPMAP_LINEAR, 4}, row{false, GL_LINEAR, 8}}) {
        SCOPED_TRACE(mipmaps);
        global_settings().python_mipmaps = mipmaps;
        auto target = placeholder_target();
        ASSERT_TRUE(render(target, five_by_three));
        // Set after placeholder_target(), which leaves the alignment at 4, to stand for the state
        // of a caller.
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        // render() has returned, so the picture is waiting in the target and this call has
        // something to upload.
        queue.drain_uploads();
        GLint after = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &after);
        EXPECT_EQ(after, alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        EXPECT_EQ(level_size(target->texture_name, 0), glm::ivec2(5, 3));
        std::vector<std::uint8_t> expected;
        // The same 45 values as the script's range(10, 55); a row read from the wrong offset would
        // shift every later byte.
        for (int i = 10; i < 55; ++i) {
            expected.push_back(static_cast<std::uint8_t>(i));
        }
        EXPECT_EQ(level_0_rgb(target->texture_name, {5, 3}), expected);
        EXPECT_EQ(min_filter(target->texture_name), filter);
        if (mipmaps) {
            // Each level halves the one before and rounds down: 5 x 3 becomes 2 x 1.
            EXPECT_EQ(level_size(target->texture_name, 1), glm::ivec2(2, 1));
        }
        EXPECT_EQ(target.use_count(), 1); // the upload freed its task
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(render_upload, without_uploadmain_the_placeholder_stays) {
    // Set before the request; the script still runs and stores its picture, so render() succeeds.
    global_settings().python_uploadmain = false;
    auto target = placeholder_target();
    ASSERT_TRUE(render(target, five_by_three));
    queue.drain_uploads();
    EXPECT_EQ(level_size(target->texture_name, 0), glm::ivec2(2, 2));
    // The task is released although nothing was uploaded; otherwise targets would pile up with
    // this setting off.
    EXPECT_EQ(target.use_count(), 1);
}

// Follows the whole path of a generated texture: creating the GL object makes the request, the
// worker renders it, and draining puts the picture into the same texture name.
TEST_F(render_upload, a_generated_texture_gets_its_scripts_picture) {
    opengl_texture texture;
    texture.name = "python/local/testboard?c=200";
    texture.source_type = "make:";
    texture.fill_placeholder();
    ASSERT_TRUE(texture.make_gl_object(false)); // asks the queue for its content
    auto const name = static_cast<GLuint>(texture.id);
    ASSERT_GT(name, 0u);
    ASSERT_TRUE(wait_until([&] {
        // Draining belongs inside the poll because the worker finishes at an unknown time, and the
        // picture reaches the texture through a drain after that.
        queue.drain_uploads();
        // The test's helpers bind textures directly through GL, so the bindings the texture class
        // remembers may no longer be true.
        opengl_texture::forget_unit_bindings();
        // 2 x 2 pixels of 3 channels give 12 bytes, each the 200 asked for by "c=200" in the name.
        return level_0_rgb(name, {2, 2}) == std::vector<std::uint8_t>(12, 200);
    }));
    opengl_texture::forget_unit_bindings();
    texture.release_gl_object();
}

} // namespace
