// The demo world's overhead wires: they load where the pantographs meet them, join into chains and all reach the substation.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/gfx_renderer.h"
#include "scene/segment.h"
#include "scene/track.h"
#include "tests/core/test_support.h"
#include "tests/scene/wire_support.h"
#include "tests/support/log_capture.h"

namespace {

// Where a pantograph head meets a wire 5.6 m up: over the track's centre, shifted on canted track
// to the side the vehicle leans to.
std::vector<glm::dvec2> head_line()
{
    std::vector<glm::dvec2> points;
    for (auto const &track : simulation::track_registry) {
        TSegment const *through = track->SwitchExtension ? track->SwitchExtension->Segments[0].get() : nullptr;
        for (TSegment const *segment : {static_cast<TSegment const *>(track->Segment.get()), through}) {
            if (segment == nullptr) {
                continue;
            }
            for (double s = 0.0; s <= segment->Length; s += 0.1) {
                glm::dvec3 position;
                glm::dvec3 angles;
                double const heading = segment->PlaceAtDistance(s, position, angles);
                double const shift = 5.6 * std::tan(angles.x);
                points.emplace_back(position.x - shift * std::cos(heading), position.z + shift * std::sin(heading));
            }
        }
    }
    return points;
}

double distance_to(std::vector<glm::dvec2> const &line, glm::dvec3 const &point)
{
    double best = std::numeric_limits<double>::max();
    for (auto const &p : line) {
        best = std::min(best, std::hypot(p.x - point.x, p.y - point.z));
    }
    return best;
}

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

    auto const head = head_line();
    int open_ends = 0;
    auto const bank = global_renderer()->Make_Geometry_Bank();
    for (auto const &span : simulation::traction_registry) {
        SCOPED_TRACE(span->name);
        EXPECT_EQ(span->FeedingSource, feeder);
        EXPECT_EQ(span->EndSources[0], feeder);
        EXPECT_EQ(span->EndSources[1], feeder);
        EXPECT_EQ(span->FeedState, 4);
        auto const length = glm::length(span->Span);
        EXPECT_GE(length, 10.0);
        EXPECT_LE(length, 65.0);
        // the demo shoe is 0.6 m wide: ends and middle keep well inside it
        for (double t : {0.0, 0.5, 1.0}) {
            EXPECT_LE(distance_to(head, span->Point1 + t * span->Span), 0.15) << t;
        }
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
