// Matrix stacks, the upload hook and the off-axis projection.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "gfx/transform_stacks.h"

namespace {

// The fixed GL matrix mode values, written out because no GL header is included here.
constexpr int gl_modelview = 0x1700;
constexpr int gl_projection = 0x1701;
constexpr int gl_texture = 0x1702;

// glm matrices are indexed column first, so a failure message such as 3,0 means the x translation.
void expect_near(glm::mat4 const &actual, glm::mat4 const &expected, float tolerance) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(actual[column][row], expected[column][row], tolerance) << column << "," << row;
        }
    }
}

// The eye looks down -z, so a positive distance ahead becomes a negative z. Dividing by w gives
// the depth after projection.
float depth_of(glm::mat4 const &projection, float ahead) {
    auto const clip = projection * glm::vec4(0.f, 0.f, -ahead, 1.f);
    return clip.z / clip.w;
}

// A 2 by 2 square at distance 2 from an eye at the origin. Half its width over the distance is
// 1/2, so the frustum bounds on the near plane are plus and minus near / 2.
gfx::screen_definition square_screen() {
    return {{-1.f, -1.f, -2.f}, {1.f, -1.f, -2.f}, {-1.f, 1.f, -2.f}, {0.f, 0.f, 0.f}};
}

} // namespace

TEST(transform_stacks, push_pop_and_the_bottom_entry) {
    gfx::transform_stacks stacks;
    EXPECT_EQ(stacks.mode, gfx::transform_stacks::projection);
    // The last entry has to survive a pop, since current().top() needs something to return.
    stacks.pop();
    EXPECT_EQ(stacks.current().depth(), 1u);
    EXPECT_EQ(stacks.current().top(), glm::mat4(1.f));

    stacks.translate(1.f, 2.f, 3.f);
    auto const before = stacks.current().top();
    stacks.push();
    stacks.rotate(33.0, 1.0, 1.0, 0.0);
    stacks.multiply_double(glm::dmat4(2.0));
    stacks.pop();
    EXPECT_EQ(stacks.current().top(), before);
}

TEST(transform_stacks, rotate_takes_degrees) {
    gfx::transform_stacks stacks;
    stacks.mode = gfx::transform_stacks::modelview;
    stacks.rotate(90.0, 0.0, 0.0, 1.0);
    // With w = 0 only the rotation acts. Taken as radians, 90 would give about (-0.45, 0.89)
    // instead of (0, 1).
    auto const x = stacks.current().top() * glm::vec4(1.f, 0.f, 0.f, 0.f);
    EXPECT_NEAR(x.x, 0.f, 1e-6f);
    EXPECT_NEAR(x.y, 1.f, 1e-6f);
}

TEST(transform_stacks, top_by_gl_matrix_mode) {
    gfx::transform_stacks stacks;
    stacks.load(glm::mat4(2.f)); // projection
    stacks.mode = gfx::transform_stacks::texture;
    stacks.load(glm::mat4(4.f));
    stacks.mode = gfx::transform_stacks::modelview;
    stacks.load(glm::mat4(3.f));
    EXPECT_EQ(stacks.top(gl_projection), glm::mat4(2.f));
    EXPECT_EQ(stacks.top(gl_modelview), glm::mat4(3.f));
    EXPECT_EQ(stacks.top(gl_texture), glm::mat4(4.f));
    // A value that is no known matrix mode falls back to the modelview stack, which holds 3.
    EXPECT_EQ(stacks.top(0), glm::mat4(3.f));
}

TEST(transform_stacks, scale_multiplies_the_first_three_columns) {
    gfx::transform_stack stack;
    stack.translate({5.f, 0.f, 0.f}, nullptr);
    stack.scale(2.f, 3.f, 4.f, nullptr);
    // The scale is applied on the right of the translation, so the fourth column keeps 5 instead
    // of becoming 10.
    EXPECT_EQ(stack.top(), glm::scale(glm::translate(glm::mat4(1.f), {5.f, 0.f, 0.f}), {2.f, 3.f, 4.f}));
}

TEST(transform_stacks, every_top_change_is_uploaded_while_the_flag_is_set) {
    gfx::transform_stacks stacks;
    std::vector<glm::mat4> uploaded;
    // nothing installed: the changes go nowhere
    stacks.load_identity();
    stacks.set_upload_hook([&uploaded](glm::mat4 const &matrix) { uploaded.push_back(matrix); });
    stacks.push();
    EXPECT_TRUE(uploaded.empty()) << "a push changes no top";
    // From here six calls upload: translate, rotate, multiply, load, load_identity and the first
    // pop. Multiplying by the identity counts too, as the upload does not depend on the value
    // having changed. The load is the fourth, hence index 3 below.
    stacks.translate(1.f, 0.f, 0.f);
    stacks.rotate(10.0, 0.0, 1.0, 0.0);
    stacks.multiply(glm::mat4(1.f));
    stacks.load(glm::mat4(2.f));
    stacks.load_identity();
    stacks.pop();
    stacks.pop(); // one entry left: no change
    ASSERT_EQ(uploaded.size(), 6u);
    EXPECT_EQ(uploaded[3], glm::mat4(2.f));
    EXPECT_EQ(uploaded.back(), stacks.current().top());

    stacks.upload = false;
    stacks.translate(1.f, 0.f, 0.f);
    EXPECT_EQ(uploaded.size(), 6u);
}

TEST(off_axis_projection, symmetric_screen_gives_the_plain_frustum) {
    float const n = 0.5f;
    float const f = 1000.f;
    auto const result = gfx::off_axis_projection(square_screen(), n, f, false);
    expect_near(result.culling, glm::frustum(-n / 2, n / 2, -n / 2, n / 2, n, f), 1e-6f);
    // without clip control only z is reversed
    auto flipped = result.culling;
    for (int column = 0; column < 4; ++column) {
        // Index 2 within a column is the z row. Negating it turns the near depth from -1 to 1 and
        // the far depth from 1 to -1.
        flipped[column][2] = -flipped[column][2];
    }
    expect_near(result.drawing, flipped, 1e-6f);
}

TEST(off_axis_projection, clip_control_maps_near_to_one_and_far_towards_zero) {
    auto const result = gfx::off_axis_projection(square_screen(), 1.f, 1000.f, true);
    EXPECT_NEAR(depth_of(result.drawing, 1.f), 1.f, 1e-6f);
    // This point lies well past the far distance of 1000. A depth of near / ahead gives 1e-7 here,
    // while a reversed depth ending at 1000 would already be negative, so the two checks tell them
    // apart.
    float const far_away = depth_of(result.drawing, 1e7f);
    EXPECT_LT(far_away, 1e-6f);
    EXPECT_GT(far_away, 0.f);
}

TEST(off_axis_projection, eye_offset_shifts_the_frustum) {
    auto screen = square_screen();
    screen.pe = {0.5f, 0.f, 0.f};
    float const n = 1.f;
    auto const result = gfx::off_axis_projection(screen, n, 100.f, false);
    // d = 2: l = -1.5 n / 2, r = 0.5 n / 2, then the eye's translation
    auto const expected = glm::frustum(-0.75f, 0.25f, -0.5f, 0.5f, n, 100.f) *
                          glm::translate(glm::mat4(1.f), glm::vec3(-0.5f, 0.f, 0.f));
    // The translation belongs to the expected matrix because glm::frustum assumes an eye at the
    // origin. The right screen edge at x = 1 is 0.5 from the eye and lands on 0.25 at the near
    // plane.
    expect_near(result.culling, expected, 1e-6f);
}
