// The "-e3d" conversion run through the built program, compared with the same model loaded in-process.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/packing.hpp>

#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "model_formats_support.h"
#include "model_test_support.h"
#include "resources/model3d.h"
#include "../core/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace model_formats_testing;

// Makes one shell word in single quotes. A quote inside closes the word, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string quoted(std::string const &text) {
    std::string out = "'";
    for (char const c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// The exit code stays -1 unless the shell ended normally, so it cannot be mistaken for success.
struct run_result {
    int exit_code = -1;
    std::string console; // stdout and stderr
};

// Runs the program with the arguments in the directory, its output caught in files beside `scratch`.
run_result run_program(fs::path const &directory, std::vector<std::string> const &arguments, fs::path const &scratch) {
    auto const out = scratch / "stdout.txt";
    auto const err = scratch / "stderr.txt";
    // The directory is changed inside the shell, so the test's own working directory stays as it
    // was. If cd fails, && keeps the program from running in the wrong place.
    std::string command = "cd " + quoted(directory.string()) + " && " + quoted(ZQ_PROGRAM_FILE);
    for (auto const &argument : arguments) {
        command += " " + quoted(argument);
    }
    // An empty standard input keeps the program from waiting for someone to type.
    command += " >" + quoted(out.string()) + " 2>" + quoted(err.string()) + " </dev/null";
    // Blocks until the program has ended, so both output files are complete when they are read.
    int const status = std::system(command.c_str());
    run_result result;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // All of stdout comes before all of stderr, so positions in the text say nothing about the
    // order of messages across the two.
    result.console = test_support::read_file(out) + test_support::read_file(err);
    return result;
}

// Finds the text anywhere in the output, also in the middle of a longer line.
bool shows(run_result const &result, std::string const &line) { return result.console.find(line) != std::string::npos; }

// The writer's numbering: a node's next sibling before its first child.
std::vector<TSubModel const *> numbered(TSubModel const *root) {
    // The list is its own work queue: the loop appends links of nodes it has already reached. The
    // root must not be null, since it is dereferenced at once.
    std::vector<TSubModel const *> nodes{root};
    // Uses an index because push_back may move the vector's storage and would invalidate an
    // iterator. The two links are copied into the inner list before anything is appended.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (auto const *link : {nodes[i]->next, nodes[i]->child}) {
            if (link != nullptr) {
                nodes.push_back(link);
            }
        }
    }
    return nodes;
}

// Stricter than ==: 0 and -0 differ, while a NaN equals its own copy. Meant for types without
// padding, whose bytes would be compared too.
template <typename Value> bool same_bits(Value const &a, Value const &b) { return std::memcmp(&a, &b, sizeof(Value)) == 0; }

// Rounds to what a 16-bit float can hold and back, the loss a packed value suffers; 0.1 becomes
// about 0.099976.
float half(float value) { return glm::unpackHalf1x16(glm::packHalf1x16(value)); }

// The flags a node reads back with: 0x200 cleared, and the pass bits a stripped or passless
// node with a named material gets from it (the null renderer's materials are opaque).
std::uint32_t expected_flags(TSubModel const &node, int options) {
    auto flags = node.flags & ~0x200u;
    // Nodes with a zero or negative material number keep their pass bits whatever the options say.
    bool const named_material = node.material > 0 && !node.material_name.empty();
    // Stripping comes before the refill below. Flags 0x220 under option 16 become 0x20, then 0,
    // then 0x10; without the option they end as 0x20.
    if (named_material && (options & 16) != 0) {
        flags &= ~0x30u;
    }
    if (named_material && (flags & 0x30u) == 0) {
        flags |= 0x10u;
    }
    // Has to come last, since it also applies when 0x10 was only just added: such a node ends with
    // 0x30.
    if (node.type == 257 && (flags & 0x10u) != 0) {
        flags |= 0x20u;
    }
    return flags;
}

void expect_vertices(gfx::vertex_list const &text, gfx::vertex_list const &binary, int options, std::string const &name) {
    // A failed ASSERT leaves only this function; the caller goes on with its next node.
    ASSERT_EQ(binary.size(), text.size()) << name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto const &a = text[i];
        auto const &b = binary[i];
        // Full vertices are stored unchanged, so every bit must agree and no rounding is allowed
        // for.
        if ((options & 8) != 0) {
            EXPECT_TRUE(same_bits(a, b)) << name << " vertex " << i;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            // Positions and texture coordinates are compared bit for bit against the rounded text
            // value, because half rounding has a single result.
            EXPECT_TRUE(same_bits(b.position[c], half(a.position[c]))) << name << " vertex " << i;
            // 1/511 is one step of a signed ten-bit component. For example 0.7071 is stored as
            // 361, which reads as 0.7065 and lies well within the step.
            EXPECT_NEAR(b.normal[c], a.normal[c], 1.f / 511.f) << name << " vertex " << i;
            EXPECT_NEAR(b.tangent[c], a.tangent[c], 1.f / 511.f) << name << " vertex " << i;
        }
        EXPECT_TRUE(same_bits(b.texture.x, half(a.texture.x))) << name << " vertex " << i;
        EXPECT_TRUE(same_bits(b.texture.y, half(a.texture.y))) << name << " vertex " << i;
    }
}

// Walks the text model in the writer's numbering and compares it node by node with the binary
// model's array. Pointers cannot be compared across two models, so links are turned into positions
// first.
void expect_same_model(TModel3d const &text, TModel3d const &binary, int options, std::string const &model) {
    auto const expected = numbered(text.root);
    ASSERT_EQ(binary.node_count, static_cast<int>(expected.size())) << model;
    // Gives -1 for a null link, which matches the -1 used for a null link on the binary side.
    auto const position = [&expected](TSubModel const *node) -> int {
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (expected[i] == node) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    auto const *nodes = binary.node_array.get();
    auto const &renderer = *global_renderer();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        auto const &a = *expected[i];
        auto const &b = nodes[i];
        auto const where = model + " node " + std::to_string(i) + " \"" + a.name + "\"";
        // Subtracting the start of the array turns the link into a node number: a sibling stored
        // at nodes + 2 gives 2.
        EXPECT_EQ(b.next == nullptr ? -1 : b.next - nodes, position(a.next)) << where;
        EXPECT_EQ(b.child == nullptr ? -1 : b.child - nodes, position(a.child)) << where;
        EXPECT_EQ(b.name, a.name) << where;
        EXPECT_EQ(b.type, a.type) << where;
        EXPECT_EQ(b.animation_mode, a.animation_mode) << where;
        EXPECT_EQ(b.flags, expected_flags(a, options)) << where;
        // Either both nodes have a matrix or neither has; stopping here keeps the dereference
        // below from meeting a null pointer.
        ASSERT_EQ(b.matrix == nullptr, a.matrix == nullptr) << where;
        if (a.matrix != nullptr) {
            EXPECT_TRUE(same_bits(*a.matrix, *b.matrix)) << where;
        }
        for (auto const &[x, y] : {std::pair{a.ambient, b.ambient}, std::pair{a.diffuse, b.diffuse},
                                   std::pair{a.specular, b.specular}, std::pair{a.emission, b.emission}}) {
            EXPECT_TRUE(same_bits(x, y)) << where;
        }
        EXPECT_TRUE(same_bits(a.max_distance, b.max_distance)) << where;
        EXPECT_TRUE(same_bits(a.min_distance, b.min_distance)) << where;
        EXPECT_TRUE(same_bits(a.light_threshold, b.light_threshold)) << where;
        // A positive number is a renderer handle to a named material, so the name is compared and
        // not the number.
        if (a.material > 0) {
            EXPECT_EQ(b.material_name, a.material_name) << where;
        } else {
            // Folds the positive handle of "colored" back to 0 to match the text model. Negative
            // numbers are not folded and must agree exactly: -1 has to stay -1.
            EXPECT_EQ(b.material > 0 ? 0 : b.material, a.material) << where; // 0 reads back as "colored"
        }
        ASSERT_EQ(b.geometry.is_null(), a.geometry.is_null()) << where;
        if (!a.geometry.is_null()) {
            // Indices are compared exactly under all options; only vertices may lose precision.
            EXPECT_EQ(renderer.Geometry_Indices(b.geometry), renderer.Geometry_Indices(a.geometry)) << where;
            expect_vertices(renderer.Geometry_Vertices(a.geometry), renderer.Geometry_Vertices(b.geometry), options,
                            where);
        }
    }
}

// The built program does the conversion in its own process, and the fixture's renderer then holds
// the geometry of both the text and the binary model for comparison. Output goes to the scratch
// directory, as content/ belongs to the source tree and must stay unchanged.
class model_convert_e2e : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings() = sim_settings{};
        global_settings().debuglog = 0; // in-process loads run in content/: no log files there
    }

    test_support::scratch_directory scratch;
    model_testing::renderer_scope renderer;
    fs::path const content{ZQ_SOURCE_DIR "/content"};
};

TEST_F(model_convert_e2e, the_demo_models_convert_node_for_node) {
    // A log may already lie there from ordinary use, so the test remembers its state and checks
    // that nothing changed instead of demanding that there is none.
    bool const had_log = fs::exists(content / "log.txt");
    for (std::string const model : {"cube", "clocktower", "lever"}) {
        for (int const options : {0, 8, 16}) {
            // An absolute path with its own name for each run, such as cube8.e3d, since the
            // program works in content/ and a relative name would land there.
            auto const output = scratch.path() / (model + std::to_string(options) + ".e3d");
            auto const input = "models/demo/" + model + ".t3d";
            auto const run = run_program(content, {"-e3d", input, output.string(), std::to_string(options), "0"},
                                         scratch.path());
            auto const where = model + " with " + std::to_string(options);
            ASSERT_EQ(run.exit_code, 0) << where << "\n" << run.console;
            EXPECT_TRUE(shows(run, "saving e3d model..")) << where;
            EXPECT_TRUE(shows(run, "..done.")) << where;

            global_settings().convertmodels = options;
            TModel3d text;
            {
                // The input name is relative to content/. The inner block limits the change of
                // directory to this one load.
                test_support::working_directory cwd(content);
                text.ReadTextModel(input, false);
            }
            // The text model is prepared before comparing, while the binary one is compared just
            // as the reader leaves it.
            text.PrepareForUse();
            TModel3d binary;
            binary.ReadBinaryModel(output.string(), false);
            expect_same_model(text, binary, options, where);
        }
    }
    EXPECT_EQ(fs::exists(content / "log.txt"), had_log); // console only
    // The converted file must not appear beside the source model either.
    EXPECT_FALSE(fs::exists(content / "models/demo/cube.e3d"));
}

TEST_F(model_convert_e2e, failures_exit_non_zero_and_leave_nothing) {
    auto const output = scratch.path() / "out.e3d";
    auto missing = run_program(content, {"-e3d", "models/demo/nothing.t3d", output.string(), "0", "0"}, scratch.path());
    EXPECT_NE(missing.exit_code, 0);
    EXPECT_TRUE(shows(missing, "Bad model: failed to load 3d model \"models/demo/nothing.t3d\"")) << missing.console;
    EXPECT_FALSE(fs::exists(output));

    // Two directory levels are missing, so the output cannot be opened although the input itself
    // is good.
    auto const nowhere = (scratch.path() / "no" / "such" / "out.e3d").string();
    auto unwritable = run_program(content, {"-e3d", "models/demo/cube.t3d", nowhere, "0", "0"}, scratch.path());
    EXPECT_NE(unwritable.exit_code, 0);
    EXPECT_TRUE(shows(unwritable, "Bad file: failed to write 3d model file \"" + nowhere + "\"")) << unwritable.console;
    EXPECT_FALSE(shows(unwritable, "..done."));
    // Not even the first missing level may be created on the way to the failure.
    EXPECT_FALSE(fs::exists(scratch.path() / "no"));

    // not the converter: a normal start, which refuses the unknown arguments
    auto const elsewhere = scratch.path() / "start";
    // An empty directory of its own, so a normal start does not run inside content/.
    fs::create_directories(elsewhere);
    // The arguments have the same shape as a conversion and only the switch differs, so the switch
    // alone must decide.
    auto normal = run_program(elsewhere, {"-x3d", "models/demo/cube.t3d", output.string(), "0", "0"}, scratch.path());
    EXPECT_NE(normal.exit_code, 0);
    EXPECT_TRUE(shows(normal, "usage: ")) << normal.console;
    EXPECT_FALSE(shows(normal, "saving e3d model.."));
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(model_convert_e2e, options_are_read_leniently_and_write_only_the_named_output) {
    // The model consists of an include, so the run also shows that included files are found
    // relative to the working directory.
    scratch.write("work/model.t3d", "include part.inc end\n");
    model_testing::text_block block;
    block.geometry = model_testing::triangle_geometry("0 0 0 0 0 1 0 0 1 0 0 1 0 0 1");
    scratch.write("work/part.inc", block.text());
    // a settings file the converter must not read
    scratch.write("work/zq41.ini", "convertmodels 8\nconvertindexrange 1\ndebuglog 3\n");
    auto const work = scratch.path() / "work";

    // Both number arguments are not numbers, yet the run must succeed.
    auto const lenient = run_program(work, {"-e3d", "model.t3d", "lenient.e3d", "x", "x"}, scratch.path());
    ASSERT_EQ(lenient.exit_code, 0) << lenient.console;
    EXPECT_TRUE(shows(lenient, "including: part.inc")) << lenient.console;
    auto const file = test_support::read_file(work / "lenient.e3d");
    EXPECT_NE(find_chunk(sub_chunks(file), "VNT1"), nullptr); // option "x" reads as 0
    EXPECT_FALSE(fs::exists(work / "log.txt"));

    auto const beside = run_program(work, {"-e3d", "model.t3d", "named.e3d", "1", "0"}, scratch.path());
    ASSERT_EQ(beside.exit_code, 0) << beside.console;
    EXPECT_TRUE(fs::exists(work / "named.e3d"));
    // Option 1 must not put an additional file named after the input next to it.
    EXPECT_FALSE(fs::exists(work / "model.e3d"));
}

TEST_F(model_convert_e2e, the_default_index_range_is_used) {
    // a strip of quads in one smoothing group: shared corners lie several vertices apart
    auto const corner = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y) + " 0 0 0 "; };
    std::string listing;
    for (int x = 0; x < 4; ++x) {
        // Each line is one triangle, led by its smoothing group 1. The two triangles of a quad
        // share an edge, and neighbouring quads share two corners.
        listing += "1 " + corner(x, 0) + corner(x + 1, 0) + corner(x, 1);
        listing += "1 " + corner(x + 1, 0) + corner(x + 1, 1) + corner(x, 1);
    }
    model_testing::text_block block;
    // Four quads of two triangles make 8 x 3 = 24 listed vertices, though only ten corners are
    // distinct.
    block.geometry = "numverts: 24 " + listing;
    scratch.write("strip.t3d", block.text());

    // Loads the strip with the given range and returns how many vertices are left after merging.
    auto const vertices_with = [&](int range) {
        global_settings().convertindexrange = range;
        TModel3d model;
        model.ReadTextModel((scratch.path() / "strip.t3d").string(), false);
        model.PrepareForUse();
        return global_renderer()->Geometry_Vertices(model.root->geometry).size();
    };
    auto const merged = vertices_with(1000);
    ASSERT_NE(vertices_with(1), merged); // the fixture tells the two ranges apart

    // If the converter read this file, its vertex count would match range 1 and not the merged
    // count.
    scratch.write("zq41.ini", "convertindexrange 1\n");
    // The program is a separate process, so the range last set in this one does not reach it and
    // it has to use its own default.
    auto const run = run_program(scratch.path(), {"-e3d", "strip.t3d", "strip.e3d", "8", "0"}, scratch.path());
    ASSERT_EQ(run.exit_code, 0) << run.console;
    TModel3d binary;
    binary.ReadBinaryModel((scratch.path() / "strip.e3d").string(), false);
    EXPECT_EQ(global_renderer()->Geometry_Vertices(binary.root->geometry).size(), merged);
}

} // namespace
