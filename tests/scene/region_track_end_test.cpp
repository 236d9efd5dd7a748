// Free track ends by position and the rejoin of a piece's free ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/track.h"
#include "scene/world_region.h"

namespace {

std::unique_ptr<TTrack> straight(std::string name, glm::dvec3 start, glm::dvec3 end)
{
    scene::node_header header;
    header.name = std::move(name);
    header.type = "track";
    auto track = std::make_unique<TTrack>(header);
    track->CreateSegments();
    track->Segment->InitStraight(start, end, 10.0, 0, 0);
    track->location = (start + track->Segment->PointAt(0.5) + end) / 3.0;
    return track;
}

class region_track_end : public ::testing::Test {
protected:
    scene::world_region region;
    std::unique_ptr<TTrack> a = straight("a", {0, 0, 0}, {0, 0, 100});
    std::unique_ptr<TTrack> b = straight("b", {0, 0, 100}, {0, 0, 200});

    void SetUp() override
    {
        region.add_track(a.get());
        region.add_track(b.get());
    }
};

TEST_F(region_track_end, finds_the_first_other_piece_with_a_free_end)
{
    struct row {
        glm::dvec3 point;
        TTrack const *skip;
        int code;
        TTrack const *found;
    };
    row const rows[] = {
        {{0, 0, 100}, nullptr, 1, a.get()},         // registration order: a first, by its end
        {{0, 0, 100}, a.get(), 0, b.get()},         // b by its start
        {{0.02, -0.02, 100.02}, a.get(), 0, b.get()}, // inclusive tolerance
        {{0, 0, 100.03}, a.get(), -1, nullptr},
        {{0, 0, 0}, a.get(), -1, nullptr},           // only a lies there
        {{0, 0, 50}, nullptr, -1, nullptr},         // no end at a midpoint
        {{250000, 0, 100}, nullptr, -1, nullptr},   // outside the region
    };
    for (auto const &r : rows) {
        auto const result = region.find_track_end(r.point, r.skip);
        EXPECT_EQ(result.code, r.code) << r.point.z;
        EXPECT_EQ(result.track, r.found) << r.point.z;
    }
}

TEST_F(region_track_end, joined_ends_are_no_longer_free)
{
    a->JoinEndToStart(b.get(), 0);
    EXPECT_EQ(region.find_track_end({0, 0, 100}, nullptr).track, nullptr);
}

TEST_F(region_track_end, reconnect_joins_both_free_ends)
{
    // A reversed bridge over b: its start meets b's end and d's end, its end meets a's end.
    auto d = straight("d", {0, 0, 300}, {0, 0, 200});
    region.add_track(d.get());
    auto bridge = straight("bridge", {0, 0, 200}, {0, 0, 100});
    region.reconnect_track(bridge.get());
    // Start at (0,0,200): b's end (code 1) and d's end (code 1): b was registered first.
    EXPECT_EQ(bridge->PreviousTrack, b.get());
    EXPECT_EQ(bridge->PreviousConnection, 1);
    EXPECT_EQ(b->NextTrack, bridge.get());
    // End at (0,0,100): a's end (code 1) comes before b's start.
    EXPECT_EQ(bridge->NextTrack, a.get());
    EXPECT_EQ(bridge->NextConnection, 1);
    EXPECT_EQ(a->NextTrack, bridge.get());
    EXPECT_EQ(a->NextConnection, 1);
    EXPECT_EQ(d->NextTrack, nullptr);
}

TEST_F(region_track_end, reconnect_joins_starts_and_leaves_joined_ends)
{
    auto bridge = straight("bridge", {0, 0, 0}, {0, 0, -50});
    auto other = straight("other", {0, 0, -50}, {0, 0, -150});
    region.add_track(other.get());
    region.reconnect_track(bridge.get());
    EXPECT_EQ(bridge->PreviousTrack, a.get()); // start to start
    EXPECT_EQ(bridge->PreviousConnection, 0);
    EXPECT_EQ(a->PreviousTrack, bridge.get());
    EXPECT_EQ(a->PreviousConnection, 0);
    EXPECT_EQ(bridge->NextTrack, other.get()); // end to start
    EXPECT_EQ(bridge->NextConnection, 0);
    EXPECT_EQ(other->PreviousTrack, bridge.get());
    EXPECT_EQ(other->PreviousConnection, 1);

    TTrack *const before = bridge->NextTrack;
    auto late = straight("late", {0, 0, -50}, {0, 0, -60});
    region.add_track(late.get());
    region.reconnect_track(bridge.get()); // both ends are taken: nothing changes
    EXPECT_EQ(bridge->NextTrack, before);
    EXPECT_EQ(late->PreviousTrack, nullptr);
}

} // namespace
