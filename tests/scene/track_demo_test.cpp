// The demo world's track layout: it loads and binds without a message and without an open end, and its curves
// lean inwards.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/segment.h"
#include "scene/track.h"

#include "tests/core/test_support.h"
#include "tests/scene/track_support.h"
#include "tests/support/log_capture.h"

namespace {

// Runs each test from the content folder, because the demo's scenery is opened by a path relative
// to it.
class track_demo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Held by pointer so that the folder changes in SetUp and is given back in TearDown,
        // before the members are destroyed.
        cwd = std::make_unique<test_support::working_directory>(std::string(ZQ_SOURCE_DIR) + "/content");
    }
    void TearDown() override { cwd.reset(); }

    std::unique_ptr<test_support::working_directory> cwd;
    track_test::world world;
};

TEST_F(track_demo, binds_without_messages_or_open_ends)
{
    test_support::log_capture log;
    world.loader.load_file("scenery/demo/track.inc");
    world.bind();
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
    // An empty or cut-off layout would pass the loop below without checking much, so the size is
    // tested first.
    ASSERT_GT(simulation::track_registry.size(), 30u);

    for (auto const &piece : simulation::track_registry) {
        SCOPED_TRACE(piece->name);
        bool const buffer = piece->name.starts_with("*");
        EXPECT_EQ((piece->Subtype & track_subtype::dead_end) != 0, buffer);
        switch (piece->Kind) {
        case track_kind::normal:
            // A buffer's start may be open, but its end must be joined like that of any other
            // plain piece, which is also what earns it the dead end mark.
            EXPECT_TRUE(buffer || piece->PreviousTrack != nullptr);
            EXPECT_NE(piece->NextTrack, nullptr);
            break;
        case track_kind::switchtrack:
            for (int route = 0; route < 2; ++route) {
                EXPECT_NE(piece->SwitchExtension->PreviousTracks[route], nullptr);
                EXPECT_NE(piece->SwitchExtension->NextTracks[route], nullptr);
            }
            break;
        case track_kind::cross:
            // Three arms: slot 3 lies on slot 0.
            EXPECT_EQ(piece->SwitchExtension->CrossArms, 3);
            // These three slots are the three arms. The last one, NextTracks[1], is left unchecked
            // because it shares its place with slot 0.
            EXPECT_NE(piece->SwitchExtension->PreviousTracks[0], nullptr);
            EXPECT_NE(piece->SwitchExtension->NextTracks[0], nullptr);
            EXPECT_NE(piece->SwitchExtension->PreviousTracks[1], nullptr);
            break;
        default:
            // A kind without checks of its own fails here, so adding one to the demo means adding
            // a case above.
            ADD_FAILURE() << "unexpected kind " << piece->Kind;
        }
    }
    EXPECT_FALSE(world.track("sta_sw1")->SwitchExtension->SideFlag);
    EXPECT_TRUE(world.track("sta_sw2")->SwitchExtension->SideFlag);
    EXPECT_EQ(world.track("sta1")->Isolated.at(0)->name, "sta1c");
    EXPECT_EQ(world.track("sta2")->Isolated.at(0)->name, "sta2c");
    EXPECT_EQ(world.track("bridge1")->Environment, 4);
    EXPECT_EQ(world.track("curve3")->Radius, 300.0);
}

TEST_F(track_demo, main_line_runs_from_buffer_to_buffer)
{
    world.loader.load_file("scenery/demo/track.inc");
    world.bind();
    auto *piece = world.track("*buf_a");
    double direction = 1.0;
    double length = 0.0;
    int steps = 0;
    // The step limit ends the walk if the line runs in a circle. The piece is then not null, and
    // the name check below fails instead.
    while (piece != nullptr && piece->name != "*buf_b" && steps++ < 100) {
        length += piece->Segment->Length;
        piece = piece->Neighbour(direction > 0.0 ? 1 : -1, direction);
    }
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->name, "*buf_b");
    EXPECT_GT(length, 3000.0);
    EXPECT_LT(length, 4000.0);
}

// Cant leans a vehicle towards the inside of its curve: the roll's sign is the opposite of the heading's
// turn (a right-hand curve, heading growing, takes a negative roll), and each curve of the line has one.
TEST_F(track_demo, every_canted_curve_leans_towards_its_inside)
{
    world.loader.load_file("scenery/demo/track.inc");
    world.bind();
    for (auto const &piece : simulation::track_registry) {
        SCOPED_TRACE(piece->name);
        auto const &segment = *piece->Segment;
        // Starting at 1 and stopping 1 before the end keeps both s - 1 and s + 1 on the segment: a
        // length of 50 is sampled from 1 to 49.
        for (double s = 1.0; s + 1.0 <= segment.Length; s += 1.0) {
            glm::dvec3 position;
            glm::dvec3 angles;
            double const before = segment.PlaceAtDistance(s - 1.0, position, angles);
            double const after = segment.PlaceAtDistance(s + 1.0, position, angles);
            // Must come last of the three calls, since each overwrites angles and the roll wanted
            // is the one at s.
            segment.PlaceAtDistance(s, position, angles);
            // Headings wrap around, so the difference is folded back: from 3.1 to -3.1 is -6.2 by
            // subtraction but a turn of about +0.08.
            double const turn = std::remainder(after - before, 2.0 * M_PI);
            // straights turn by rounding only
            if (std::abs(turn) > 1e-6) {
                // A roll of 0 passes too, so flat curves are allowed here; the loop below asks for
                // real cant on the four named ones.
                EXPECT_LE(angles.x * turn, 0.0) << s;
            }
        }
    }
    for (char const *name : {"curve1", "curve2", "curve3", "curve4"}) {
        glm::dvec3 position;
        glm::dvec3 angles;
        auto const &segment = *world.track(name)->Segment;
        segment.PlaceAtDistance(0.5 * segment.Length, position, angles);
        // Taken at mid-length. Only the size counts, 3 degrees or about 0.0524 radians, because
        // the sign was checked above.
        EXPECT_NEAR(std::abs(angles.x), 3.0 * M_PI / 180.0, 1e-6) << name;
    }
}

} // namespace
