// Dropper spacings too small for their span: the interval count stays bounded and reads back the same.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/parser.h"
#include "gfx/gfx_renderer.h"
#include "scene/traction.h"
#include "tests/scene/wire_support.h"

namespace {

// A two-wire span along x of the given length, 6 m up, carrier 1.5 m higher, with the dropper spacing.
std::unique_ptr<TTraction> span_with_spacing(std::string const &length, std::string const &spacing)
{
    scene::node_header header;
    header.name = "w";
    auto span = std::make_unique<TTraction>(header);
    cParser parser("feeder 3000 2000 0.1 cu 0.2 0 0 6 0 " + length + " 6 0 0 7.5 0 " + length + " 7.5 0 0.5 " +
                       spacing + " 2 0 vis endtraction",
                   cParser::source_kind::text);
    span->Load(parser, {});
    return span;
}

TEST(region_e2e_wire, more_than_a_thousand_dropper_intervals_count_as_no_droppers)
{
    struct row {
        char const *length;
        char const *spacing;
        int intervals;
        int lines; // contact wire, carrier pieces and droppers
    };
    row const cases[] = {
        {"50", "5", 10, 20},
        {"50", "0.05", 1000, 2000}, // the most still drawn
        {"50", "0.0499", 0, 2},     // 1002 intervals: as if no spacing were given
        {"50", "1e-9", 0, 2},
        {"50", "1e-300", 0, 2},     // the count saturates first, then drops
        {"10000000", "5", 0, 2},    // a span absurdly long for its spacing
        {"50", "-5", -10, 2},       // a negative count draws no droppers either
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(std::string(c.length) + " / " + c.spacing);
        track_test::world world;
        auto span = span_with_spacing(c.length, c.spacing);
        EXPECT_EQ(span->DropperIntervals, c.intervals);
        EXPECT_EQ(span->BuildGeometry(global_renderer()->Make_Geometry_Bank()), c.lines);

        // The spacing written reads back to the same count.
        std::ostringstream text;
        span->export_body(text);
        cParser parser(text.str(), cParser::source_kind::text);
        parser.take_string(); // "traction"
        scene::node_header header;
        TTraction again(header);
        again.Load(parser, {});
        EXPECT_EQ(again.DropperIntervals, c.intervals) << text.str();
    }

    // A count set by code beyond the bound is not drawn either.
    track_test::world world;
    auto span = span_with_spacing("50", "0");
    span->DropperIntervals = 2'000'000'000;
    EXPECT_EQ(span->BuildGeometry(global_renderer()->Make_Geometry_Bank()), 2);
}

} // namespace
