// The shipped shaders under GLES (EGL, gladLoadGLES2): every file compiles (geometry stages from ES 3.1) and every
// program links, with and without ES 3.1.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "gl/capabilities.h"
#include "gl/program.h"
#include "gl/shader.h"
#include "gl/shader_source.h"
#include "gl_gfx_support.h"
#include "tests/support/gl_window.h"
#include "tests/support/log_capture.h"

namespace {

// Compiles the shipped shader files and links the shipped pairs in a GLES context, once with ES
// 3.1 and once with that capability switched off. SetUp opens the window, selects GLES and builds
// the common text before a shader is made; compile_everything then does the work for the version
// line it is given.
class gles_shaders : public test_support::gl_test {
protected:
    void SetUp() override {
        open_window({.gles = true, .major = 3, .minor = 0});
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        global_settings().gfx_usegles = true;
        gl::build_common_text();
    }

    void compile_everything(std::string const &version_line) {
        gfx_test::shader_tree tree;
        // Checked first, since a wrong version line would let the rest pass for the wrong ES
        // version.
        ASSERT_TRUE(gl::shader_preamble("a.frag", {.gles = true, .gles31 = gl::capabilities().gles31})
                        .starts_with(version_line));
        test_support::log_capture log;
        for (auto const &entry : std::filesystem::recursive_directory_iterator(tree.path() / "shaders")) {
            auto const name = entry.path().lexically_relative(tree.path() / "shaders").string();
            // Files that are no stage of their own give 0 and are not compiled alone.
            if (gl::shader_stage(name) == 0) {
                continue;
            }
            // ES 3.0 has no geometry stage; its users (the map's markers) are made on desktop GL only
            if (name.ends_with(".geom") && !gl::capabilities().gles31) {
                continue;
            }
            SCOPED_TRACE(name);
            EXPECT_NO_THROW(gl::shader compiled(name));
        }
        for (auto const &[vertex, fragment] : gfx_test::shipped_programs) {
            SCOPED_TRACE(vertex + " + " + fragment);
            EXPECT_NO_THROW(gl::program linked(
                {std::make_shared<gl::shader>(vertex), std::make_shared<gl::shader>(fragment)}));
        }
        EXPECT_EQ(log.count_starting("bad shader: "), 0U);
    }
};

TEST_F(gles_shaders, compile_and_link_under_es_3_1) {
    ASSERT_TRUE(gl::capabilities().gles31) << "Mesa offers ES 3.2";
    compile_everything("#version 310 es\n");
}

TEST_F(gles_shaders, compile_and_link_under_es_3_0) {
    // The capabilities are shared, so they are read anew afterwards. A failed ASSERT inside
    // compile_everything leaves only that helper, and the restoring line still runs.
    gl::capabilities().gles31 = false;
    compile_everything("#version 300 es\n");
    gl::read_capabilities();
}

} // namespace
