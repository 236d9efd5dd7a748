// The shader text processing without GL: preamble, includes and the #texture / #param declarations.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/file_resolver.h"
#include "core/settings.h"
#include "gl/shader_source.h"
#include "platform/program_location.h"
#include "resources/shader_exception.h"
#include "tests/core/test_support.h"

namespace {

using gl::param_default;

// Feeds shader text to the processor from files held in memory and compares the expanded text, the
// recorded declarations and the reported problems. Most cases go through process, which stores one
// body under shaders/ and runs it with the default options. A faulty declaration ends up in the
// result's problem list, while an unknown stage, an unreadable file or an include cycle throws,
// and thrown_text turns that into a string. The last test reads real folders, so it depends on the
// working directory and on the file resolver's cache.
struct file_set {
    std::map<std::string, std::string> files;
    // The lambda keeps a pointer to this set, so the set must outlive the reader. Paths are
    // matched exactly, including the shaders/ prefix, and an absent one gives an empty optional.
    gl::shader_file_reader reader() const {
        return [this](std::string const &path) -> std::optional<std::string> {
            auto const found = files.find(path);
            return found != files.end() ? std::optional(found->second) : std::nullopt;
        };
    }
};

// The extension of the name selects the stage, so the default is processed as a fragment shader.
gl::processed_shader process(std::string const &body, std::string const &name = "t.frag") {
    file_set set{{{"shaders/" + name, body}}};
    return gl::process_shader_source(name, {}, set.reader());
}

// Only shader_exception is caught. The fallback text makes a missing exception show up as an
// ordinary string mismatch.
std::string thrown_text(std::function<void()> const &action) {
    try {
        action();
    } catch (gl::shader_exception const &error) {
        return error.what();
    }
    return "nothing thrown";
}

TEST(shader_source, preambles_by_api_and_stage) {
    auto const gles = gl::shader_preamble("a.frag", {.gles = true});
    // The version directive has to come first in GLSL. ES fragment shaders have no default float
    // precision, hence the precision lines, and without shadergamma FBOUT returns its argument
    // unchanged.
    EXPECT_EQ(gles, "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                    "precision highp sampler2DShadow;\nprecision highp sampler2DArrayShadow;\n"
                    "vec4 FBOUT(vec4 x) { return x; }\n");
    // On desktop GL no precision lines stand between the version and FBOUT.
    EXPECT_TRUE(gl::shader_preamble("a.vert", {}).starts_with("#version 330 core\nvec4 FBOUT"));
    // An extension directive must precede ordinary GLSL code, so it sits between the version and
    // the precision lines.
    EXPECT_TRUE(gl::shader_preamble("g.geom", {.gles = true, .gles31 = true})
                    .starts_with("#version 310 es\n#extension GL_EXT_geometry_shader : require\nprecision"));
    // With shadergamma on, FBOUT encodes the colour: a linear 0.5 becomes about 0.73.
    EXPECT_NE(gl::shader_preamble("a.frag", {.shadergamma = true}).find("pow(x.rgb, vec3(1.0 / 2.2))"),
              std::string::npos);
    EXPECT_EQ(thrown_text([] { gl::shader_preamble("x.txt", {}); }), "unknown shader x.txt");
    file_set none;
    // Only the start is compared, because the folders listed after it depend on where the test
    // runs.
    EXPECT_TRUE(thrown_text([&] { gl::process_shader_source("nope.frag", {}, none.reader()); })
                    .starts_with("cannot read shader: shaders/nope.frag (looked in "));
}

TEST(shader_source, texture_declarations) {
    struct row {
        char const *declaration;
        bool recorded;
        std::uint32_t unit;
        std::uint32_t format;
        char const *problem; // after "bad shader: t.frag: "
    };
    // Being recorded and having a problem are independent. Unit 9 drops the declaration, while the
    // unknown RGBX keeps it with the same format value as the sRGB_A row and still reports a
    // problem.
    row const rows[] = {
        {"#texture (diffuse, 0, sRGB_A)", true, 0, 0x8C42, nullptr},
        {"#texture (d, 3, RG)", true, 3, 0x8227, nullptr},
        {"#texture (d, 9, RGB)", false, 0, 0, "invalid texture binding: 9"},
        {"#texture (d, 1)", false, 0, 0, "invalid argument count to #texture"},
        {"#texture (, 1, R)", false, 0, 0, "empty name"},
        {"#texture (d, 2, RGBX)", true, 2, 0x8C42, "unknown components: RGBX"},
    };
    for (auto const &entry : rows) {
        SCOPED_TRACE(entry.declaration);
        auto const shader = process(std::string("A\n") + entry.declaration + "\nB\n");
        // The declaration is cut out but its line break stays, so the lines after it keep their
        // numbers.
        EXPECT_TRUE(shader.text.ends_with("A\n\nB\n")) << shader.text;
        // Fatal on purpose: begin() is dereferenced next, which an empty map would not allow.
        ASSERT_EQ(shader.texture_declarations.size(), entry.recorded ? 1U : 0U);
        if (entry.recorded) {
            auto const &declared = shader.texture_declarations.begin()->second;
            EXPECT_EQ(declared.unit, entry.unit);
            EXPECT_EQ(declared.components, entry.format);
        }
        if (entry.problem != nullptr) {
            ASSERT_EQ(shader.problems.size(), 1U);
            EXPECT_EQ(shader.problems[0], std::string("bad shader: t.frag: ") + entry.problem);
        } else {
            EXPECT_TRUE(shader.problems.empty());
        }
    }
}

TEST(shader_source, param_declarations) {
    struct row {
        char const *declaration;
        bool recorded;
        gl::param_declaration expected;
        char const *problem;
    };
    // The expected fields are slot, offset, size and default. A range has to fit in four
    // components: offset 3 with size 1 ends at 4 and passes, offset 2 with size 3 ends at 5 and is
    // refused. Slot 3 is refused, in line with the MAX_PARAMS of 3 in the common text. An unknown
    // default is still recorded, as required, along with a problem.
    row const rows[] = {
        {"#param (gloss, 1, 3, 1, glossiness)", true, {1, 3, 1, param_default::glossiness}, nullptr},
        {"#param (p, 0, 2, 3, zero)", false, {}, "invalid size: 3"},
        {"#param (p, 0, 2, 1)", false, {}, "invalid argument count to #param"},
        {"#param (p, 3, 0, 1, one)", false, {}, "invalid param binding: 3"},
        {"#param (p, 0, 4, 0, one)", false, {}, "invalid offset: 4"},
        {"#param (p, 0, 0, 1, blue)", true, {0, 0, 1, param_default::required}, "unknown param default: blue"},
    };
    for (auto const &entry : rows) {
        SCOPED_TRACE(entry.declaration);
        // The X follows the bracket directly, so the ending checked next shows that the cut stops
        // exactly at the closing bracket. The brace before it closes FBOUT in the preamble.
        auto const shader = process(std::string(entry.declaration) + "X");
        EXPECT_TRUE(shader.text.ends_with("}\nX")) << shader.text;
        ASSERT_EQ(shader.param_declarations.size(), entry.recorded ? 1U : 0U);
        if (entry.recorded) {
            auto const &declared = shader.param_declarations.begin()->second;
            EXPECT_EQ(declared.slot, entry.expected.slot);
            EXPECT_EQ(declared.offset, entry.expected.offset);
            EXPECT_EQ(declared.size, entry.expected.size);
            EXPECT_EQ(declared.default_kind, entry.expected.default_kind);
        }
        EXPECT_EQ(shader.problems.size(), entry.problem != nullptr ? 1U : 0U);
        // The count check above does not stop the test, so the list is tested again before its
        // first entry is read.
        if (entry.problem != nullptr && !shader.problems.empty()) {
            EXPECT_EQ(shader.problems[0], std::string("bad shader: t.frag: ") + entry.problem);
        }
    }
}

TEST(shader_source, a_name_declared_twice_keeps_its_first_declaration) {
    auto const shader = process("#texture (d, 1, R)\n#texture (d, 4, RGBA)\n");
    ASSERT_EQ(shader.texture_declarations.count("d"), 1U);
    // The two declarations differ in unit, so 1 rather than 4 proves that the first was kept.
    EXPECT_EQ(shader.texture_declarations.at("d").unit, 1U);
}

TEST(shader_source, includes_expand_in_place_with_the_common_text_and_nested_declarations) {
    // The common text is built from the settings, so the switch has to be set before the build; it
    // appears below as SHADOWMAP_ENABLED 0.
    global_settings().gfx_shadowmap_enabled = false;
    gl::build_common_text();
    file_set set{{{"shaders/a.frag", "top\n#include <b.glsl>\nend\n"},
                  {"shaders/b.glsl", "in b\n#include <common>\n#texture (inner, 5, RGB)\n"}}};
    auto const shader = gl::process_shader_source("a.frag", {}, set.reader());
    EXPECT_NE(shader.text.find("top\nin b\n#define SHADOWMAP_ENABLED 0\n#define ENVMAP_ENABLED 1\n"),
              std::string::npos);
    EXPECT_NE(shader.text.find("#define MAX_LIGHTS 50U\n#define MAX_CASCADES 3U\n#define MAX_PARAMS 3U\n"),
              std::string::npos);
    EXPECT_EQ(shader.text.find("#include"), std::string::npos);
    // The first line break is left by the cut #texture line in b.glsl, the second follows the
    // include in a.frag.
    EXPECT_TRUE(shader.text.ends_with("\n\nend\n"));
    EXPECT_EQ(shader.texture_declarations.at("inner").unit, 5U);
    // The settings are global to the process; resetting them keeps the disabled shadow maps out of
    // later tests.
    global_settings() = sim_settings{};
}

TEST(shader_source, include_cycles_and_missing_includes_throw) {
    file_set cycle{{{"shaders/a.frag", "#include <b.glsl>"}, {"shaders/b.glsl", "#include <a.frag>"}}};
    // The message names the file holding the offending include first, then the file it leads back
    // to.
    EXPECT_EQ(thrown_text([&] { gl::process_shader_source("a.frag", {}, cycle.reader()); }),
              "include cycle in b.glsl: a.frag");
    file_set missing{{{"shaders/a.frag", "#include <gone.glsl>"}}};
    EXPECT_TRUE(thrown_text([&] { gl::process_shader_source("a.frag", {}, missing.reader()); })
                    .starts_with("cannot read shader: shaders/gone.glsl (looked in "));
}

// A run folder copied without the link to shaders/, or checked out with the link as a text file,
// still finds the shaders beside the program; a shaders/ folder of its own is the only one read.
TEST(shader_source, the_working_directory_without_a_shaders_folder_reads_the_one_beside_the_program) {
    enum class entry { none, text_file, folder };
    for (auto const kind : {entry::none, entry::text_file, entry::folder}) {
        test_support::scratch_directory scratch;
        // Declared after the scratch folder and so destroyed before it, while that folder still
        // exists.
        test_support::working_directory working{scratch.path()};
        auto const here = scratch.path() / "shaders";
        auto const beside = program_directory() / "shaders";
        if (kind == entry::text_file) {
            scratch.write("shaders", "../shaders");
        } else if (kind == entry::folder) {
            scratch.write("shaders/only.frag", "void main() {}\n");
        }
        // Lookups cached by an earlier round or test could answer for another working directory.
        clear_file_resolver_cache();
        auto const folders = gl::shader_folders();
        auto const message = thrown_text([] { gl::process_shader_source("gone.frag", {}, gl::read_shader_file); });
        if (kind == entry::folder) {
            EXPECT_EQ(folders, std::vector<std::filesystem::path>{here});
            EXPECT_EQ(gl::read_shader_file("shaders/only.frag"), "void main() {}\n");
            EXPECT_EQ(message, "cannot read shader: shaders/gone.frag (looked in " + here.string() + ")");
        } else {
            // The working directory comes first although it has no usable folder, and the message
            // lists both places in the same order.
            EXPECT_EQ(folders, (std::vector<std::filesystem::path>{here, beside})) << static_cast<int>(kind);
            EXPECT_EQ(message, "cannot read shader: shaders/gone.frag (looked in " + here.string() + ", " +
                                   beside.string() + ")");
        }
    }
    // Drops what was cached for the scratch folders, which are gone by now.
    clear_file_resolver_cache();
}

} // namespace
