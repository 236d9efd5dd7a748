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
// to the side the vehicle leans to; one line of points 0.5 m apart for each segment.
std::vector<std::vector<glm::dvec2>> head_lines()
{
    std::vector<std::vector<glm::dvec2>> lines;
    for (auto const &track : simulation::track_registry) {
        TSegment const *through = track->SwitchExtension ? track->SwitchExtension->Segments[0].get() : nullptr;
        for (TSegment const *segment : {static_cast<TSegment const *>(track->Segment.get()), through}) {
            if (segment == nullptr) {
                continue;
            }
            auto &points = lines.emplace_back();
            int const steps = std::max(1, static_cast<int>(std::ceil(segment->Length / 0.5)));
            for (int step = 0; step <= steps; ++step) {
                glm::dvec3 position;
                glm::dvec3 angles;
                double const heading = segment->PlaceAtDistance(segment->Length * step / steps, position, angles);
                double const shift = 5.6 * std::tan(angles.x);
                points.emplace_back(position.x - shift * std::cos(heading), position.z + shift * std::sin(heading));
            }
        }
    }
    return lines;
}

// The distance across from a wire point to the nearest head line, between its points too.
double distance_to(std::vector<std::vector<glm::dvec2>> const &lines, glm::dvec3 const &point)
{
    glm::dvec2 const target(point.x, point.z);
    double best = std::numeric_limits<double>::max();
    for (auto const &line : lines) {
        for (std::size_t i = 1; i < line.size(); ++i) {
            auto const chord = line[i] - line[i - 1];
            auto const squared = glm::dot(chord, chord);
            double const u = squared > 0.0 ? std::clamp(glm::dot(target - line[i - 1], chord) / squared, 0.0, 1.0) : 0.0;
            best = std::min(best, glm::length(target - (line[i - 1] + u * chord)));
        }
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

    auto const head = head_lines();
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
        // the demo shoe is 0.6 m wide: the whole span, sampled every metre, keeps well inside it
        int const steps = static_cast<int>(std::ceil(length));
        for (int step = 0; step <= steps; ++step) {
            double const t = static_cast<double>(step) / steps;
            EXPECT_LE(distance_to(head, span->Point1 + t * span->Span), 0.12) << t;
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
