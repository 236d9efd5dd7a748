// Shaders and programs on a real context: declarations, fixed units and blocks, errors, the shipped files and the block layout.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "gl/program.h"
#include "gl/shader.h"
#include "gl/shader_source.h"
#include "gl_gfx_support.h"
#include "resources/shader_exception.h"
#include "tests/support/gl_window.h"
#include "tests/support/log_capture.h"

namespace {

using gfx_test::shader_tree;
using shader_list = std::vector<std::shared_ptr<gl::shader>>;

// Wraps the shader in a shared_ptr, the form in which a program takes its stages. A stage that
// does not compile throws from here, before the program's constructor runs, so a link test needs
// two stages that each compile alone.
std::shared_ptr<gl::shader> load(std::string const &name) { return std::make_shared<gl::shader>(name); }

// Asks GL for the value stored in the linked program, not the program object's own records. A name
// that is no active uniform has location -1; the query then fails and leaves unit at -1, which
// matches no expected unit.
GLint sampler_unit(gl::program const &linked, char const *name) {
    GLint unit = -1;
    glGetUniformiv(linked.id, glGetUniformLocation(linked.id, name), &unit);
    return unit;
}

// Works like sampler_unit for uniform blocks: for a block the linker dropped, the index is
// GL_INVALID_INDEX, the query writes nothing and -1 comes back.
GLint block_value(gl::program const &linked, char const *block, GLenum what) {
    GLint value = -1;
    glGetActiveUniformBlockiv(linked.id, glGetUniformBlockIndex(linked.id, block), what, &value);
    return value;
}

class program_gl : public test_support::gl_test {
protected:
    void SetUp() override {
        gl_test::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be asked for here; otherwise the next call would run without a context.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        gl::build_common_text();
    }
};

TEST_F(program_gl, samplers_take_declared_and_fixed_units_and_blocks_their_bindings) {
    shader_tree tree;
    tree.add_fixture("decl_vertex.vert");
    tree.add_fixture("decl_fragment.frag");
    tree.add_fixture("block_probe.frag");
    gl::program both({load("decl_vertex.vert"), load("decl_fragment.frag")});
    // The declaration as recorded and the unit GL holds are compared separately, so a unit that
    // was read from the source but not set would show.
    EXPECT_EQ(both.texture_declarations.at("diffuse").unit, 2U);
    EXPECT_EQ(sampler_unit(both, "diffuse"), 2);
    EXPECT_EQ(sampler_unit(both, "shadowmap"), 8);
    EXPECT_EQ(sampler_unit(both, "envmap"), 9);
    EXPECT_EQ(sampler_unit(both, "headlightmap"), 10);

    gl::program probe({load("quad.vert"), load("block_probe.frag")});
    EXPECT_EQ(block_value(probe, "scene_ubo", GL_UNIFORM_BLOCK_BINDING), 0);
    EXPECT_EQ(block_value(probe, "model_ubo", GL_UNIFORM_BLOCK_BINDING), 1);
    EXPECT_EQ(block_value(probe, "light_ubo", GL_UNIFORM_BLOCK_BINDING), 2);

    // a program without blocks makes no binding call
    gfx_test::counted<glad_glUniformBlockBinding> bindings;
    // Built after the counter, so the three bindings made for probe above stay out of the count.
    gl::program plain({load("decl_vertex.vert"), load("decl_fragment.frag")});
    EXPECT_EQ(bindings.count(), 0);
}

TEST_F(program_gl, the_blocks_match_the_cpu_records_byte_for_byte) {
    shader_tree tree;
    tree.add_fixture("block_probe.frag");
    gl::program probe({load("quad.vert"), load("block_probe.frag")});
    // The last scene member, time, sits at 332 and takes 4 bytes, which gives 336. The light
    // block's size fits a 32-byte head (lights_count at 28 plus 4) and 50 elements of 176 - 32 =
    // 144 bytes.
    EXPECT_EQ(block_value(probe, "scene_ubo", GL_UNIFORM_BLOCK_DATA_SIZE), 336);
    EXPECT_EQ(block_value(probe, "model_ubo", GL_UNIFORM_BLOCK_DATA_SIZE), 256);
    EXPECT_EQ(block_value(probe, "light_ubo", GL_UNIFORM_BLOCK_DATA_SIZE), 7232);
    std::pair<char const *, GLint> const offsets[] = {
        {"param[0]", 112}, {"opacity", 224}, {"shadow_tone", 240}, {"lights_count", 28},
        {"lights[0].headlight_projection", 96}, {"lights[1].pos", 176}, {"time", 332}};
    for (auto const &[name, offset] : offsets) {
        SCOPED_TRACE(name);
        // An unknown name yields GL_INVALID_INDEX. The ASSERT below stops there, because the
        // offset query would reject such an index and leave found at -1.
        GLuint index = GL_INVALID_INDEX;
        glGetUniformIndices(probe.id, 1, &name, &index);
        ASSERT_NE(index, GL_INVALID_INDEX);
        GLint found = -1;
        glGetActiveUniformsiv(probe.id, 1, &index, GL_UNIFORM_OFFSET, &found);
        EXPECT_EQ(found, offset);
    }
}

TEST_F(program_gl, compile_errors_are_logged_and_thrown_link_errors_only_thrown) {
    shader_tree tree;
    tree.add_fixture("syntax_error.frag");
    tree.add_fixture("link_error.vert");
    tree.add_fixture("link_error.frag");
    test_support::log_capture log;
    try {
        gl::shader broken("syntax_error.frag");
        FAIL() << "compiled";
    } catch (gl::shader_exception const &error) {
        std::string const text = error.what();
        // Fatal on purpose: the substr below cuts by the length of this prefix and would throw on
        // a shorter text.
        ASSERT_TRUE(text.starts_with("failed to compile syntax_error.frag: ")) << text;
        auto const compiler_log = text.substr(std::string("failed to compile syntax_error.frag: ").size());
        EXPECT_FALSE(compiler_log.empty());
        EXPECT_EQ(log.count("bad shader: syntax_error.frag: " + compiler_log), 1U);
    }
    // Cleared so that the last check sees the link step alone. Both stages compile there, hence no
    // line is expected.
    log.clear();
    try {
        gl::program broken({load("link_error.vert"), load("link_error.frag")});
        FAIL() << "linked";
    } catch (gl::shader_exception const &error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("failed to link program: ")) << error.what();
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(program_gl, binds_go_through_the_record) {
    shader_tree tree;
    gl::program first({load("quad.vert"), load("copy.frag")});
    gl::program second({load("quad.vert"), load("copy.frag")});
    // Puts the record in a known state, so the first bind must reach GL. The repeated bind adds no
    // call; the two changes after it bring the count from 1 to 3.
    gl::program::unbind();
    gfx_test::counted<glad_glUseProgram> uses;
    first.bind();
    first.bind();
    EXPECT_EQ(uses.count(), 1);
    second.bind();
    first.bind();
    EXPECT_EQ(uses.count(), 3);
}

TEST_F(program_gl, every_shipped_shader_compiles_and_every_program_links) {
    shader_tree tree;
    for (bool const motion_blur : {true, false}) {
        // The order matters: the setting first, then the common text built from it, then the
        // shaders that include that text. Both variants are compiled this way.
        global_settings().gfx_postfx_motionblur_enabled = motion_blur;
        gl::build_common_text();
        test_support::log_capture log;
        for (auto const &entry : std::filesystem::recursive_directory_iterator(tree.path() / "shaders")) {
            auto const name = entry.path().lexically_relative(tree.path() / "shaders").string();
            if (gl::shader_stage(name) == 0) {
                continue;
            }
            SCOPED_TRACE(name);
            EXPECT_NO_THROW(gl::shader compiled(name));
        }
        for (auto const &[vertex, fragment] : gfx_test::shipped_programs) {
            SCOPED_TRACE(vertex + " + " + fragment);
            EXPECT_NO_THROW(gl::program linked({load(vertex), load(fragment)}));
        }
        EXPECT_EQ(log.count_starting("bad shader: "), 0U);
    }
}

} // namespace
