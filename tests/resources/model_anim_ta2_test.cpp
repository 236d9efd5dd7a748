// Keyframe animations: layouts, one- and two-input sampling, rotation sense, reading and sampling faults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/ext/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "core/parser.h"
#include "core/settings.h"
#include "resources/anim2.h"
#include "../core/test_support.h"

namespace {

// Whatever Parse throws passes straight to the caller, which lets the error tests use this same
// helper.
TAnim2 parsed(std::string const &text) {
    cParser parser(text, cParser::source_kind::text);
    TAnim2 animation;
    animation.Parse(parser);
    return animation;
}

// Passes the vector's own size as the input count, so a test can offer too few inputs just by
// giving a shorter vector.
glm::mat4 sample(TAnim2 const &animation, std::vector<float> const &inputs) {
    return animation.Sample(inputs.data(), inputs.size());
}

// glm matrices are indexed by column, so m[3] is the fourth column, which holds the translation.
glm::vec3 translation(glm::mat4 const &m) { return glm::vec3(m[3]); }

// Uses EXPECT rather than ASSERT, so a single run shows every element that differs.
void expect_near(glm::mat4 const &actual, glm::mat4 const &expected, float tolerance = 1e-5f) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "element " << c << "," << r;
        }
    }
}

// Gives the message of a fault from either reading or sampling, or an empty string if there was
// none. Without inputs the sampling step is skipped, so an error then must come from Parse. Only
// std::runtime_error is caught; std::out_of_range is not derived from it and would escape.
std::string error_of(std::string const &text, std::vector<float> const &inputs = {}) {
    try {
        auto const animation = parsed(text);
        if (!inputs.empty()) {
            sample(animation, inputs);
        }
    } catch (std::runtime_error const &error) {
        return error.what();
    }
    return "";
}

// Five keyframes along x: 0, 10, 20, 30, 40.
constexpr char clamp_five[] = "layout x pass keyframes 5 1 wrap clamp clamp data 0 10 20 30 40";
// Four keyframes along x: 0, 10, 20, 30, repeating.
constexpr char repeat_four[] = "layout x pass keyframes 4 1 wrap repeat clamp data 0 10 20 30";

TEST(model_anim_layout, zx_pass_moves_b_along_x_and_a_along_z) {
    // Each keyframe gives its numbers in layout order, so 3 belongs to z and 7 to x. Both
    // keyframes are equal, which leaves the input with no influence on the result.
    auto const animation = parsed("layout zx pass keyframes 2 1 data 3 7 3 7");
    auto const m = sample(animation, {0.f});
    expect_near(m, glm::translate(glm::mat4(1.f), glm::vec3(7.f, 0.f, 3.f)));
}

TEST(model_anim_sampling, one_input_clamp_and_repeat) {
    struct row {
        char const *text;
        float input;
        float expected_x;
    };
    // Clamp spreads N keyframes over N - 1 steps: 0.6 * (5 - 1) = 2.4, which is 20 + 0.4 * 10 =
    // 24. Repeat uses N steps, the last leading back to keyframe 0: 1.25 keeps its fraction 0.25,
    // and 0.25 * 4 = 1 gives 10; -0.25 becomes 0.75, and 0.75 * 4 = 3 gives 30. Inputs that are
    // not finite end on keyframe 0.
    row const rows[] = {
        {clamp_five, 0.f, 0.f},    {clamp_five, 1.f, 40.f},    {clamp_five, 0.5f, 20.f},
        {clamp_five, 0.6f, 24.f},  {clamp_five, -3.f, 0.f},    {clamp_five, 7.f, 40.f},
        {repeat_four, 1.25f, 10.f}, {repeat_four, 0.9f, 12.f}, // 30 + (0 - 30) * 0.6
        {repeat_four, -0.25f, 30.f}, {repeat_four, 0.75f, 30.f}, {repeat_four, 0.6f, 24.f},
        {repeat_four, -1e-9f, 0.f}, // rounds to s = N: must wrap to keyframe 0
        {clamp_five, std::numeric_limits<float>::quiet_NaN(), 0.f},
        {repeat_four, std::numeric_limits<float>::infinity(), 0.f},
    };
    for (auto const &r : rows) {
        auto const x = translation(sample(parsed(r.text), {r.input})).x;
        EXPECT_NEAR(x, r.expected_x, 1e-4f) << r.text << " at " << r.input;
    }
    // a keyframe hit is exact
    EXPECT_EQ(translation(sample(parsed(clamp_five), {0.5f})).x, 20.f);
    EXPECT_EQ(translation(sample(parsed(repeat_four), {1.25f})).x, 10.f);
}

TEST(model_anim_sampling, two_inputs_index_records_by_i0_plus_i1_times_n0) {
    // keyframe (i0, i1) holds x = i0 + 10 * i1
    auto const animation = parsed("layout x pass keyframes 2 2 wrap clamp clamp data 0 1 10 11");
    // The first input moves along neighbouring records and the second jumps by n0 = 2 records.
    // With both at 0.5 the four records weigh the same: (0 + 1 + 10 + 11) / 4 = 5.5.
    EXPECT_NEAR(translation(sample(animation, {1.f, 0.f})).x, 1.f, 1e-6f);
    EXPECT_NEAR(translation(sample(animation, {0.f, 1.f})).x, 10.f, 1e-6f);
    EXPECT_NEAR(translation(sample(animation, {0.5f, 0.5f})).x, 5.5f, 1e-5f);
}

TEST(model_anim_rotation, degrees_are_stored_in_single_precision_radians) {
    auto const animation = parsed("layout pass x keyframes 2 1 data 90 -45");
    ASSERT_EQ(animation.data.size(), 2u);
    // Compared exactly, since a conversion carried out in double precision could differ in the
    // last bit.
    EXPECT_EQ(animation.data[0], 90.f * 0.017453292f);
    EXPECT_EQ(animation.data[1], -45.f * 0.017453292f);
}

TEST(model_anim_rotation, reflected_layouts_reverse_the_sense) {
    struct row {
        char const *layout;
        glm::vec3 axis;
        float sense;
    };
    // With layout y, a stored 30 degrees must come out as -30 degrees about the positive y axis; x
    // and z keep the sign.
    row const rows[] = {
        {"x", {1.f, 0.f, 0.f}, 1.f},
        {"y", {0.f, 1.f, 0.f}, -1.f},
        {"z", {0.f, 0.f, 1.f}, 1.f}, // columns z, x, y: a rotation of the axes, no reflection
    };
    for (auto const &r : rows) {
        // Both keyframes hold the same angle, so only the sense of the rotation is tested and not
        // the blending.
        auto const animation = parsed(std::string("layout pass ") + r.layout + " keyframes 2 1 data 30 30");
        auto const expected = glm::rotate(glm::mat4(1.f), r.sense * 30.f * 0.017453292f, r.axis);
        SCOPED_TRACE(r.layout);
        expect_near(sample(animation, {0.f}), expected);
    }
}

TEST(model_anim_rotation, slerp_halfway_turns_half_the_angle) {
    // No wrap is given, and 0.5 must fall halfway between the two keyframes, as clamp places it.
    // Under repeat, 0.5 * 2 = 1 would hit the second keyframe and give 90 degrees.
    auto const animation = parsed("layout pass x keyframes 2 1 data 0 90");
    expect_near(sample(animation, {0.5f}), glm::rotate(glm::mat4(1.f), 45.f * 0.017453292f, glm::vec3(1, 0, 0)));
}

TEST(model_anim_reading, short_data_repeats_the_last_number_in_its_own_unit) {
    // Two keyframes of one shift and one angle need four numbers, but one is given. The 5 is
    // repeated as written and converted only in the angle slots; repeating the stored value
    // instead could carry radians into a shift or convert an angle twice.
    auto const animation = parsed("layout x x keyframes 2 1 data 5");
    ASSERT_EQ(animation.data.size(), 4u);
    EXPECT_EQ(animation.data[0], 5.f);
    EXPECT_EQ(animation.data[1], 5.f * 0.017453292f);
    EXPECT_EQ(animation.data[2], 5.f);
    EXPECT_EQ(animation.data[3], 5.f * 0.017453292f);
}

TEST(model_anim_errors, reading_and_sampling_faults) {
    struct row {
        std::string text;
        std::vector<float> inputs;
        std::string error;
    };
    // Rows without inputs must fail while reading, rows with inputs only when sampled. The large
    // counts are refused before sampling: 100000000 * 100000000 does not fit in 32 bits, and
    // 1048576 keyframes of six numbers would need 6291456 values. An animation that has no data at
    // all still reads without error.
    std::vector<row> const rows = {
        {"layout x pass keyframes 1 1 data 1", {}, "Invalid dimension of keyframes"},
        {"keyframes 2 1 data 1 2", {}, "Invalid zero-size keyframe layout"},
        {"layout pass pass keyframes 2 1 data 1 2", {}, "Invalid zero-size keyframe layout"},
        {"layout x pass data 1 2", {}, "Invalid dimension of keyframes"},
        {"layout x pass keyframes 100000000 100000000 data 1", {}, "Invalid dimension of keyframes"},
        {"layout xyz xyz keyframes 1048576 1 data 1", {}, "Invalid dimension of keyframes"},
        {"layout x pass keyframes 2 1 data 1 2 bogus", {}, "Unexpected token"},
        {"layout x pass keyframes 2 2 data 1 2 3 4", {0.5f}, "Not enough inputs to evaluate animation"},
        {"layout x pass keyframes 4 1", {0.5f}, "Invalid animation data"},
        {"layout x pass", {0.5f}, "Invalid animation data"},
        // counts changed after the data: the sampler would read past it
        {"layout x pass keyframes 2 1 data 1 2 keyframes 50 1", {0.5f}, "Invalid animation data"},
        {"layout x pass keyframes 2 1 data 1 2 keyframes 0 3", {0.5f, 0.5f}, "Invalid animation data"},
        {"layout x pass keyframes 2 1 data 1 2 layout xyz xyz", {0.5f}, "Invalid animation data"},
    };
    for (auto const &r : rows) {
        EXPECT_EQ(error_of(r.text, r.inputs), r.error) << r.text;
    }
    // An animation with one keyframe dimension still needs one input, so a count of zero must
    // throw before the null pointer is read.
    auto const one_input = parsed("layout x pass keyframes 2 1 data 1 2");
    EXPECT_THROW(one_input.Sample(nullptr, 0), std::runtime_error);
}

TEST(model_anim_errors, unknown_layout_and_wrap_words_are_out_of_range) {
    // Checked by type and not through error_of, which would let this exception pass.
    EXPECT_THROW(parsed("layout q pass"), std::out_of_range);
    EXPECT_THROW(parsed("wrap repeat sometimes"), std::out_of_range);
}

TEST(model_anim_file, open_reads_the_file_or_gives_nothing) {
    test_support::scratch_directory scratch;
    scratch.write("anims/arm.ta2", "// arm\nlayout pass x\nkeyframes 3 1\nwrap clamp clamp\ndata 0 30 60\n");
    // The name given to OpenFile is relative to the working directory and has no extension. This
    // object is declared after the scratch directory, so it is destroyed first.
    test_support::working_directory cwd(scratch.path());
    global_settings().debuglog = 0;

    auto const arm = TAnim2::OpenFile("anims/arm");
    ASSERT_NE(arm, nullptr);
    // The temporary vector lives until the end of the full expression, so the pointer stays valid
    // throughout the Sample call.
    expect_near(arm->Sample(std::vector<float>{1.f}.data(), 1),
                glm::rotate(glm::mat4(1.f), 60.f * 0.017453292f, glm::vec3(1, 0, 0)));
    // A missing file gives a null pointer and no exception, so callers have to test the result.
    EXPECT_EQ(TAnim2::OpenFile("anims/missing"), nullptr);
}

TEST(model_anim_file, the_demo_lever_swings_from_0_to_60_degrees) {
    test_support::working_directory cwd(ZQ_SOURCE_DIR "/content");
    global_settings().debuglog = 0;
    auto const lever = TAnim2::OpenFile("models/demo/lever");
    ASSERT_NE(lever, nullptr);
    // Tied to the content file: changing the number of keyframes in the lever animation, or its
    // end angle, means changing this test as well.
    EXPECT_EQ(lever->keyframe_counts[0], 5);
    float const top = 1.f;
    expect_near(lever->Sample(&top, 1), glm::rotate(glm::mat4(1.f), 60.f * 0.017453292f, glm::vec3(1, 0, 0)));
}

} // namespace
