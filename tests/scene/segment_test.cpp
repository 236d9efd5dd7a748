// Track segment geometry: initialisation, evaluation, placement, nearest point, outline and bad data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <glm/geometric.hpp>

#include "core/settings.h"
#include "scene/segment.h"
#include "scene/track.h"
#include "tests/support/logged_test.h"

namespace {

constexpr double tolerance = 1e-9;

scene::node_header named(std::string name)
{
    scene::node_header header;
    header.name = std::move(name);
    header.type = "track";
    return header;
}

// Holds one track and one segment that belongs to it. Members are built in the order they are
// declared, so owner exists before straight takes its address, and rollfix_before is read before a
// test body can change the setting.
class segment_test : public test_support::logged_test {
protected:
    // rows switch the roll fix; later tests in the same process read the default
    ~segment_test() override { global_settings().rollfix = rollfix_before; }

    bool const rollfix_before = global_settings().rollfix;
    TTrack owner{named("s1")};
    TSegment straight{&owner};

    void init_straight_100(double step = 10.0) { straight.InitStraight({0, 0, 0}, {0, 0, 100}, step, 0, 0); }
};

TEST_F(segment_test, straight_of_100_m_with_step_10)
{
    init_straight_100();
    EXPECT_NEAR(straight.Length, 100.0, tolerance);
    EXPECT_EQ(straight.DivisionCount, 10);
    EXPECT_NEAR(straight.Step, 10.0, tolerance);
    ASSERT_EQ(straight.DivisionParameters.size(), 11u);
    EXPECT_EQ(straight.DivisionParameters.front(), 0.0);
    EXPECT_EQ(straight.DivisionParameters.back(), 1.0);
    for (int i = 1; i < 10; ++i) {
        EXPECT_NEAR(straight.ArcLength(0.0, straight.DivisionParameters[i]), 10.0 * i, 0.001) << i;
    }
    auto const middle = straight.PointAt(0.5);
    EXPECT_NEAR(middle.x, 0.0, tolerance);
    EXPECT_NEAR(middle.y, 0.0, tolerance);
    EXPECT_NEAR(middle.z, 50.0, tolerance);
    EXPECT_TRUE(logged().empty());
}

TEST_F(segment_test, switch_owned_division_count_follows_fidelity_only)
{
    owner.Kind = track_kind::switchtrack;
    struct row {
        float fidelity;
        int divisions;
    };
    // A step of 2.0 would cut 100 m into 50 divisions, but with a switch as owner the count is six
    // times the fidelity: 1.5 gives 9. The step is then worked back from the count, so 6 divisions
    // are about 16.67 m long.
    for (auto const r : {row{1.0f, 6}, row{1.5f, 9}, row{4.0f, 24}}) {
        global_settings().splinefidelity = r.fidelity;
        TSegment segment(&owner);
        segment.InitStraight({0, 0, 0}, {0, 0, 100}, 2.0, 0, 0);
        EXPECT_EQ(segment.DivisionCount, r.divisions) << r.fidelity;
        EXPECT_NEAR(segment.Step, segment.Length / r.divisions, tolerance);
        EXPECT_EQ(segment.DivisionParameters.size(), static_cast<std::size_t>(r.divisions) + 1);
    }
}

TEST_F(segment_test, chord_of_3_cm_is_reported_as_zero_length)
{
    // The chord is 0.03 m, yet Length becomes exactly 0.01, a fixed value for this case and not
    // the measured one. The message gives the start point, with two decimals.
    straight.InitStraight({1, 2, 3}, {1, 2, 3.03}, 10.0, 0, 0);
    EXPECT_EQ(straight.Length, 0.01);
    EXPECT_EQ(straight.DivisionCount, 1);
    EXPECT_TRUE(was_logged("Bad track: zero length spline \"s1\" (location: 1.00, 2.00, 3.00)"));
}

TEST_F(segment_test, roll_raise_table)
{
    // This is the sine of 10 degrees, written in radians, times 0.75: 0.17365 * 0.75 = 0.1302. The
    // absolute value makes a roll of -10 lift as much as one of +10, which the third row expects.
    double const raise = std::fabs(std::sin(0.17453292) * 0.75);
    ASSERT_NEAR(raise, 0.1302, 1e-4);
    struct row {
        bool rollfix;
        double start_roll;
        double end_roll;
        double start_raise;
        double end_raise;
        double bed_raise;
    };
    row const rows[] = {
        {true, 10.0, 0.0, raise, 0.0, raise},  // the start raise lifts the owner's bed too
        {true, 0.0, 10.0, 0.0, raise, 0.0},    // the end raise does not tell the owner
        {true, -10.0, 10.0, raise, raise, raise},
        {false, 10.0, 10.0, 0.0, 0.0, 0.0},
    };
    for (auto const &r : rows) {
        global_settings().rollfix = r.rollfix;
        // BedHeight and RollRaise are kept on the track, so a new one per row stops the raise of
        // one row from showing in the next.
        TTrack track(named("r"));
        TSegment segment(&track);
        // The four points lie at y = 0, so whatever y they have afterwards is the raise. A control
        // point is lifted together with its own end, which leaves the direction at that end
        // unchanged.
        segment.InitCurve({0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}, 10.0, r.start_roll, r.end_roll);
        EXPECT_NEAR(segment.StartPoint.y, r.start_raise, 1e-6);
        EXPECT_NEAR(segment.StartControl.y, r.start_raise, 1e-6);
        EXPECT_NEAR(segment.EndControl.y, r.end_raise, 1e-6);
        EXPECT_NEAR(segment.EndPoint.y, r.end_raise, 1e-6);
        EXPECT_NEAR(track.BedHeight, 0.6 + r.bed_raise, 1e-6);
        EXPECT_NEAR(track.RollRaise, r.bed_raise, 1e-6);
        EXPECT_NEAR(segment.StartRoll, static_cast<float>(r.start_roll * 3.14159265358979 / 180.0), 1e-7);
    }
}

TEST_F(segment_test, tangent_at_the_ends_is_the_control_vector)
{
    straight.InitCurve({0, 0, 0}, {1, 0, 10}, {3, 0, 20}, {4, 0, 30}, 5.0, 0, 0);
    // At parameter 0 the result is start control minus start, and at 1 it is end minus end
    // control: (4, 0, 30) - (3, 0, 20) = (1, 0, 10). The second argument plays no part there. At
    // 0.5 it is the offset to both sides, and the difference is not divided by it.
    EXPECT_EQ(straight.TangentAt(0.0, 0.001), glm::dvec3(1, 0, 10));
    EXPECT_EQ(straight.TangentAt(1.0, 0.001), glm::dvec3(1, 0, 10));
    EXPECT_EQ(straight.TangentAt(0.5, 0.1), straight.PointAt(0.6) - straight.PointAt(0.4));
}

TEST_F(segment_test, parameter_at_distance_at_the_ends_and_beyond)
{
    straight.InitCurve({0, 0, 0}, {0, 0, 40}, {30, 0, 70}, {30, 0, 100}, 10.0, 0, 0);
    EXPECT_EQ(straight.ParameterAtDistance(0.0), 0.0);
    auto const total = straight.ArcLength(0.0, 1.0);
    auto const end = straight.ParameterAtDistance(total);
    EXPECT_NEAR(straight.ArcLength(0.0, end), total, 0.001);
    EXPECT_NEAR(end, 1.0, 1e-4);
    EXPECT_LT(straight.ParameterAtDistance(-5.0), 0.0); // not clamped
}

TEST_F(segment_test, nearest_point_beside_the_first_division_and_beyond_the_end)
{
    init_straight_100();
    // The point is 3 m to the side at z = 4, within the first division from 0 to 10. The answer
    // must be its foot on that stretch, (0, 0, 4), and not a division end.
    auto const beside = straight.NearestPoint({3, 0, 4}, 1.f);
    EXPECT_NEAR(beside.x, 0.f, 1e-4);
    EXPECT_NEAR(beside.z, 4.f, 1e-4);
    EXPECT_LE(beside.z, straight.Step);
    auto const beyond = straight.NearestPoint({1, 0, 150}, 1.f);
    EXPECT_NEAR(glm::distance(glm::dvec3(beyond), straight.EndPoint), 0.0, 1e-4);

    TSegment unset(&owner);
    EXPECT_EQ(unset.NearestPoint({5, 5, 5}, 1.f), glm::vec3(0.f));
}

TEST_F(segment_test, outline_at_half_density_on_10_divisions)
{
    init_straight_100();
    gfx::vertex_list vertices(1); // appends to what is there
    straight.AppendOutline(vertices, 0.5f);
    // The one vertex already in the list stays at index 0 and twelve are appended, hence 13 in all
    // and the start of the segment at index 1.
    ASSERT_EQ(vertices.size(), 13u);
    EXPECT_EQ(vertices.back().position, glm::vec3(straight.EndPoint));
    EXPECT_EQ(vertices[1].position, glm::vec3(0.f));
    EXPECT_EQ(vertices.back().normal, glm::vec3(0.f));
}

TEST_F(segment_test, reinitialising_with_fewer_divisions_shrinks_the_table)
{
    init_straight_100(2.0);
    EXPECT_EQ(straight.DivisionParameters.size(), 51u);
    // The first call leaves 50 divisions and 51 entries. This one needs 30 / 10 = 3 divisions, so
    // a table that could only grow would keep old entries behind the four valid ones.
    straight.InitStraight({0, 0, 0}, {0, 0, 30}, 10.0, 0, 0);
    EXPECT_EQ(straight.DivisionCount, 3);
    EXPECT_EQ(straight.DivisionParameters.size(), 4u);
    EXPECT_NEAR(straight.Length, 30.0, tolerance);
}

TEST_F(segment_test, pitch_is_the_slope_angle_whatever_the_length)
{
    // A 1 % grade.
    for (double length : {100.0, 1000.0}) {
        // The rise is 1 m on 100 and 10 m on 1000, so the angle must be atan(0.01) both times. A
        // pitch that changed with the length would fail for at least one of them.
        TSegment segment(&owner);
        segment.InitStraight({0, 0, 0}, {0, 0.01 * length, length}, 10.0, 0, 0);
        glm::dvec3 position, angles;
        auto const heading = segment.PlaceAtDistance(length / 2, position, angles);
        EXPECT_NEAR(angles.y, std::atan(0.01), 1e-9) << length;
        EXPECT_NEAR(glm::length(position), length / 2, 1e-3); // distance along the slope
        EXPECT_NEAR(angles.z, 0.0, 1e-12);
        EXPECT_NEAR(heading, 0.0, 1e-12);
    }
}

TEST_F(segment_test, placement_interpolates_roll_and_gives_heading)
{
    // With the fix on, the end roll of 10 would raise the end point and tilt the line.
    global_settings().rollfix = false;
    straight.InitStraight({0, 0, 0}, {100, 0, 0}, 10.0, 0.0, 10.0);
    glm::dvec3 position, angles;
    auto const returned = straight.PlaceAtDistance(50.0, position, angles);
    EXPECT_NEAR(angles.x, 0.5 * straight.EndRoll, 1e-6);
    // The two headings have opposite signs: along +x the return value is pi/2 while angles.z holds
    // -pi/2.
    EXPECT_NEAR(angles.z, -std::atan2(1.0, 0.0), 1e-9); // heading along +x
    EXPECT_NEAR(returned, std::atan2(1.0, 0.0), 1e-9);
    EXPECT_NEAR(position.x, 50.0, 1e-3);
}

TEST_F(segment_test, bad_points_give_the_zero_length_case_with_one_division)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // The last end is finite but 100001 m away, which is refused too, while 99000 m is accepted in
    // a later test.
    glm::dvec3 const ends[] = {{nan, 0, 100}, {0, std::numeric_limits<double>::infinity(), 0}, {0, 0, 100001}};
    for (auto const &end : ends) {
        TSegment segment(&owner);
        segment.InitStraight({0, 0, 0}, end, 10.0, 0, 0);
        EXPECT_EQ(segment.Length, 0.01);
        EXPECT_EQ(segment.DivisionCount, 1);
        EXPECT_EQ(segment.DivisionParameters.size(), 2u);
        EXPECT_TRUE(std::isfinite(segment.ParameterAtDistance(5.0)));
    }
    EXPECT_TRUE(was_logged("Bad track: invalid spline \"s1\" (location: 0.00, 0.00, 0.00)"));

    // A short chord whose control vector lies far away would make a curve of millions of divisions.
    TSegment far_control(&owner);
    far_control.InitCurve({0, 0, 0}, {1e9, 0, 0}, {0, 0, 100}, {0, 0, 100}, 1.0, 0, 0);
    EXPECT_EQ(far_control.Length, 0.01);
    EXPECT_EQ(far_control.DivisionCount, 1);

    init_straight_100();
    EXPECT_TRUE(std::isfinite(straight.ParameterAtDistance(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isfinite(straight.ParameterAtDistance(std::numeric_limits<double>::infinity())));
}

TEST_F(segment_test, a_curve_of_99_km_still_initialises)
{
    straight.InitStraight({0, 0, 0}, {0, 0, 99000}, 10.0, 0, 0);
    EXPECT_NEAR(straight.Length, 99000.0, 1e-6);
    EXPECT_EQ(straight.DivisionCount, 9900);
}

TEST_F(segment_test, shape_estimation_failure_is_reported_once_per_initialisation)
{
    // A loop that starts with a zero control vector: Newton cannot settle at half its length.
    glm::dvec3 const start(0, 0, 0), far_control(84.9292, 64.0003, -31.2057), end(0, 0, 0.5);
    auto const failures = [this] {
        int count = 0;
        for (auto const &line : logged()) {
            count += line == "Bad track: shape estimation failed for spline \"s1\" (location: 0.00, 0.00, 0.00)" ? 1 : 0;
        }
        return count;
    };
    for (int initialisation = 1; initialisation <= 2; ++initialisation) {
        // Passing start twice gives the zero control vector. Five lookups at the same distance add
        // one line between them, and a new InitCurve call allows one more, so the total is 1 after
        // the first pass and 2 after the second.
        straight.InitCurve(start, start, far_control, end, 10.0, 0, 0);
        auto const half = 0.5 * straight.ArcLength(0.0, 1.0);
        for (int call = 0; call < 5; ++call) {
            EXPECT_TRUE(std::isfinite(straight.ParameterAtDistance(half)));
        }
        EXPECT_EQ(failures(), initialisation);
    }
}

} // namespace
