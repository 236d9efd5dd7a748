// A cursor drives over the demo layout from the buffer stop of station a to that of station b and back.
#include <gtest/gtest.h>

#include "cursor_support.h"
#include "scene/segment.h"
#include "tests/core/test_support.h"

namespace {

using names = std::vector<std::string>;

class cursor_demo : public ::testing::Test {
protected:
    // Steps of 1 m toward the far end of the last piece, the final step landing on that end exactly.
    names drive_to_end_of(TTrack const *last, double sense)
    {
        auto &cursor = train->AxleFront;
        names visited{cursor.Track->name};
        for (int guard = 0; guard < 10000; ++guard) {
            double const left = sense * cursor.Direction > 0 ? cursor.Segment->Length - cursor.Distance
                                                             : cursor.Distance;
            bool const finishing = cursor.Track == last && left <= 1.0;
            EXPECT_TRUE(cursor.Move(sense * (finishing ? left : 1.0), true)) << "after " << visited.back();
            if (cursor.Track->name != visited.back()) {
                visited.push_back(cursor.Track->name);
            }
            if (finishing) {
                break;
            }
        }
        return visited;
    }

    test_support::working_directory cwd{std::string(ZQ_SOURCE_DIR) + "/content"};
    cursor_test::world world;
    cursor_test::vehicle train{"demo"};
};

TEST_F(cursor_demo, a_cursor_drives_from_buffer_stop_to_buffer_stop_and_back)
{
    world.load_file("scenery/demo/track.inc");
    world.bind();
    auto const pieces = simulation::track_registry.size();
    auto *first = world.track("sta_head");
    auto *last = world.track("stb1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    // Only the front cursor is used.
    train->AxleFront.Init(first, train.get(), 1.0);
    first->AddVehicle(train.get());

    names const line{"sta_head", "sta_sw1", "sta1", "sta_sw2", "line1", "bridge1", "line2", "line3", "curve1",
        "line4", "curve2", "line5", "curve3", "line6", "curve4", "stb_head", "stb_sw", "stb1"};
    EXPECT_EQ(drive_to_end_of(last, 1.0), line);
    EXPECT_EQ(train->Track, last);
    EXPECT_NEAR(train->AxleFront.Distance, last->Segment->Length, 1e-9);
    // Standing at the joint with the far buffer stop.
    auto const &buffer_b = world.track("*buf_b")->Segment->EndPoint;
    EXPECT_NEAR(train->AxleFront.Position.z, buffer_b.z, 1e-6);
    EXPECT_NEAR(train->AxleFront.Position.x, buffer_b.x, 1e-6);

    names back(line.rbegin(), line.rend());
    EXPECT_EQ(drive_to_end_of(first, -1.0), back);
    EXPECT_EQ(train->Track, first);
    EXPECT_NEAR(train->AxleFront.Distance, 0.0, 1e-9);
    EXPECT_EQ(simulation::track_registry.size(), pieces); // no open end was met

    // The buffer stop itself refuses the vehicle.
    EXPECT_FALSE(train->AxleFront.Move(-1.0, true));
    EXPECT_EQ(train->Track, nullptr);
}

} // namespace
