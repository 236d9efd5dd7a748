// The demo world's overhead wires: they load over the track, join into chains and all reach the substation.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/gfx_renderer.h"
#include "tests/core/test_support.h"
#include "tests/scene/wire_support.h"
#include "tests/support/log_capture.h"

namespace {

TEST(wire_demo, loads_joins_and_feeds_every_span)
{
    test_support::working_directory cwd(std::string(ZQ_SOURCE_DIR) + "/content");
    wire_test::world world;
    test_support::log_capture log;
    world.loader.load_file("scenery/demo/track.inc");
    world.loader.load_file("scenery/demo/tr/wires.inc");
    world.bind();
    world.connect();
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
    ASSERT_EQ(simulation::power_source_registry.size(), 1u);
    auto *const feeder = world.source("demo_feeder");
    ASSERT_NE(feeder, nullptr);
    ASSERT_GT(simulation::traction_registry.size(), 60u);

    int open_ends = 0;
    auto const bank = global_renderer()->Make_Geometry_Bank();
    for (auto const &span : simulation::traction_registry) {
        SCOPED_TRACE(span->name);
        EXPECT_EQ(span->FeedingSource, feeder);
        EXPECT_EQ(span->EndSources[0], feeder);
        EXPECT_EQ(span->EndSources[1], feeder);
        EXPECT_EQ(span->FeedState, 4);
        auto const length = glm::length(span->Span);
        EXPECT_GE(length, 50.0);
        EXPECT_LE(length, 65.0);
        open_ends += (span->Neighbours[0] == nullptr) + (span->Neighbours[1] == nullptr);
        EXPECT_GT(span->BuildGeometry(bank), 0);
        for (auto const &vertex : global_renderer()->Geometry_Vertices(span->Geometry)) {
            EXPECT_TRUE(std::isfinite(vertex.position.x + vertex.position.y + vertex.position.z));
        }
    }
    // the main line and the loop are two chains with two ends each
    EXPECT_EQ(open_ends, 4);
}

} // namespace
