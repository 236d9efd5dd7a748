// Overhead-wire spans: reading, export round trip, radius, line geometry and display colour.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/parser.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "scene/traction.h"
#include "tests/scene/wire_support.h"
#include "ui/traction_debug.h"

namespace {

// The body of a span along x from (0, 6, 0) to (length, 6, 0), carrier 1.5 m higher at both supports.
std::string body(double length, std::string const &resistance = "0.1", std::string const &material = "cu",
                 std::string const &tail = "0.5 0 2 0 vis")
{
    auto const l = std::to_string(length);
    // The points come as contact start, contact end, carrier start and carrier end. The tail opens
    // with the least height of the carrier over the contact wire, so the usual 0.5 gives a sag of
    // 1.5 - 0.5 = 1 m.
    return "feeder 3000 2000 " + resistance + " " + material + " 0.2 0 0 6 0 " + l + " 6 0 0 7.5 0 " + l +
           " 7.5 0 " + tail + " endtraction";
}

std::unique_ptr<TTraction> read_span(std::string const &text, glm::dvec3 const &origin = {})
{
    scene::node_header header;
    header.name = "w";
    auto span = std::make_unique<TTraction>(header);
    cParser parser(text, cParser::source_kind::text);
    span->Load(parser, origin);
    return span;
}

std::string exported(TTraction const &span)
{
    std::ostringstream text;
    span.export_body(text);
    return text.str();
}

TEST(wire_span, reads_its_body)
{
    // Mixed case is deliberate: the source and parallel names must come out in lower case, and VIS
    // must count as vis. The stray words before "parallel" and before "endtraction" must be
    // skipped.
    auto const span = read_span("Feed 3000 2000 0.01 none 0.25 129 0 6 0 40 6 30 0 7.5 0 40 7.5 30 0.5 4.5 3 0.4 "
                                "VIS junk parallel Other more endtraction next",
                                {1000, 0, 0});
    EXPECT_EQ(span->SourceName, "feed");
    EXPECT_EQ(span->WireVoltage, 3000.f);
    EXPECT_EQ(span->CurrentLimit, 2000.f);
    // The text says 0.01, which is replaced by 0.075 ohm/km and then stored per metre.
    EXPECT_EQ(span->ResistancePerMetre, 0.075f * 0.001f);
    EXPECT_EQ(span->Material, 0);
    EXPECT_EQ(span->DamageFlags, 129u);
    EXPECT_EQ(span->Point1, glm::dvec3(1000, 6, 0));
    // The origin is added to the carrier points as well as to the contact points.
    EXPECT_EQ(span->Point4, glm::dvec3(1040, 7.5, 30));
    EXPECT_EQ(span->Span, glm::dvec3(40, 0, 30));
    EXPECT_EQ(span->location, glm::dvec3(1020, 6, 15));
    EXPECT_DOUBLE_EQ(span->CarrierSag, 1.0);
    EXPECT_EQ(span->DropperIntervals, 11); // 50 m / 4.5
    EXPECT_EQ(span->WireCount, 3);
    EXPECT_EQ(span->ContactOffset, 0.4f);
    EXPECT_TRUE(span->visible);
    EXPECT_EQ(span->ParallelName, "other");
    // Half the contact length: 40 m along x and 30 m along z make 50 m.
    EXPECT_EQ(span->compute_radius(), 25.f);
}

TEST(wire_span, material_and_visibility_words)
{
    struct row {
        char const *material;
        int code;
        char const *visibility;
        bool visible;
    };
    // Steel shares code 1 with copper. Besides "unvis", an unknown word such as "hidden" also
    // hides the span.
    row const cases[] = {
        {"cu", 1, "vis", true}, {"steel", 1, "VIS", true}, {"al", 2, "unvis", false}, {"none", 0, "hidden", false},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.material);
        auto const span = read_span(body(50, "0.1", c.material, std::string("0.5 0 2 0 ") + c.visibility));
        EXPECT_EQ(span->Material, c.code);
        EXPECT_EQ(span->visible, c.visible);
    }
}

TEST(wire_span, reading_stops_at_the_end_of_input)
{
    // The text breaks off after "parallel", with neither a name nor "endtraction". Reading must
    // end there and leave the name empty instead of waiting for the closing word.
    auto const span = read_span("feeder 3000 2000 0.1 cu 0.2 0 0 6 0 50 6 0 0 7.5 0 50 7.5 0 0.5 5 2 0 vis parallel");
    EXPECT_EQ(span->DropperIntervals, 10);
    EXPECT_EQ(span->ParallelName, "");
}

TEST(wire_span, export_round_trip)
{
    struct row {
        double length;
        char const *spacing;
        int intervals;
    };
    // The spacing becomes a whole number of intervals: 10 / 3.3 is about 3.03 and gives 3, 50 / 7
    // is about 7.14 and gives 7. A spacing of 0 gives no intervals and must not be divided by.
    row const cases[] = {{45, "4.5", 10}, {10, "3.3", 3}, {50, "0", 0}, {50, "7", 7}};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.spacing);
        auto const span = read_span(body(c.length, "0.01", "al", std::string("0.5 ") + c.spacing + " 3 0.4 unvis parallel p"));
        EXPECT_EQ(span->DropperIntervals, c.intervals);
        auto const text = exported(*span);
        // The resistance goes out as 0.075 and not as the 0.01 read, converted back from ohms per
        // metre to ohms per kilometre.
        ASSERT_TRUE(text.starts_with("traction feeder 3000 2000 0.075 al 0.2 0 ")) << text;
        // The checks of the start and the end leave out the points, the height and the spacing.
        // Those are covered by reading the text again below.
        ASSERT_TRUE(text.ends_with(" 3 0.4 unvis parallel p endtraction\n")) << text;
        cParser parser(text, cParser::source_kind::text);
        // Load() expects the source name first, so the node type has to be taken off beforehand.
        ASSERT_EQ(parser.take_string(), "traction");
        scene::node_header header;
        TTraction again(header);
        again.Load(parser, {});
        EXPECT_EQ(again.DropperIntervals, c.intervals);
        EXPECT_EQ(again.Point2, span->Point2);
        EXPECT_DOUBLE_EQ(again.CarrierSag, span->CarrierSag);
        EXPECT_FLOAT_EQ(again.ResistancePerMetre, span->ResistancePerMetre);
        // A second export must give the same text, so saving a scene repeatedly does not make its
        // values drift.
        EXPECT_EQ(exported(again), text);
    }
}

TEST(wire_span, drawing_two_wires_keeps_the_offset_read)
{
    track_test::world world;
    auto span = read_span(body(50, "0.1", "cu", "0.5 5 2 0.4 vis"));
    span->BuildGeometry(global_renderer()->Make_Geometry_Bank());
    // Building the lines must not change what was read, or the export after drawing would lose the
    // 0.4.
    EXPECT_EQ(span->ContactOffset, 0.4f);
    EXPECT_NE(exported(*span).find(" 2 0.4 vis endtraction"), std::string::npos);
    // the two-wire lines ignore the offset
    auto const &vertices = global_renderer()->Geometry_Vertices(span->Geometry);
    EXPECT_EQ(vertices[0].position, glm::vec3(0, 6, 0));
}

TEST(wire_span, line_counts_by_wires_and_droppers)
{
    // Expected number of separate lines for each tail. Ten intervals make 1 contact wire + 10
    // carrier pieces + 9 droppers = 20, and a third wire adds one more contact line, which makes
    // 21.
    struct row {
        char const *tail;
        int lines;
    };
    // 50 m with spacing 5: 10 intervals, 9 inner points
    row const cases[] = {
        {"0.5 5 1 0 vis", 1},
        {"0.5 0 2 0 vis", 2},  // contact and a straight carrier
        {"0.5 5 2 0 vis", 20}, // contact, 10 carrier pieces, 9 droppers
        {"0.5 5 3 0.3 vis", 21},
        {"0.5 5 4 0.3 vis", 1 + 8 + 1 + 10 + 9 + 2},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.tail);
        track_test::world world;
        auto span = read_span(body(50, "0.1", "cu", c.tail));
        auto const bank = global_renderer()->Make_Geometry_Bank();
        EXPECT_EQ(span->BuildGeometry(bank), c.lines);
        // Each line is stored with its own two vertices, without sharing: 21 lines take 42.
        EXPECT_EQ(global_renderer()->Geometry_Vertices(span->Geometry).size(), 2u * c.lines);
        auto const chunk = span->Geometry;
        EXPECT_EQ(span->BuildGeometry(bank), c.lines);
        // Building again must refill the same chunk, since a new handle would leave the old lines
        // behind in the bank.
        EXPECT_EQ(span->Geometry, chunk);
    }
}

TEST(wire_span, three_wire_geometry_points)
{
    track_test::world world;
    // 50 m with spacing 25: one inner point at mid-span, sag 1 m
    auto span = read_span(body(50, "0.1", "cu", "0.5 25 3 0.3 vis"), {1000, 0, 0});
    // Vertices are relative to this origin. Its x cancels the 1000 m of the span's own origin, and
    // its z of 100 gives the -100 in the positions below.
    span->GeometryOrigin = {1000, 0, 100};
    span->BuildGeometry(global_renderer()->Make_Geometry_Bank());
    auto const &v = global_renderer()->Geometry_Vertices(span->Geometry);
    // Five lines in order: vertices 0-1 are the first contact wire, 2-5 the two carrier pieces,
    // 6-7 the second contact wire and 8-9 the dropper.
    ASSERT_EQ(v.size(), 10u);
    // the offset is sideways: (0, 0, -0.3) for a span along +x
    EXPECT_EQ(v[0].position, glm::vec3(0, 6, -100 + 0.3f));
    EXPECT_EQ(v[1].position, glm::vec3(50, 6, -100 + 0.3f));
    // The carrier hangs at 7.5 m at the supports, and 7.5 - 1 = 6.5 m at mid-span.
    EXPECT_EQ(v[3].position, glm::vec3(25, 6.5f, -100)); // carrier lowered by the full sag at mid-span
    EXPECT_EQ(v[6].position, glm::vec3(0, 6, -100 - 0.3f));
    // the first dropper goes down to the first contact wire
    EXPECT_EQ(v[8].position, glm::vec3(25, 6.5f, -100));
    EXPECT_EQ(v[9].position, glm::vec3(25, 6, -100 + 0.3f));
    EXPECT_EQ(v[0].normal, glm::vec3(0));
}

TEST(wire_span, a_vertical_span_has_no_sideways_offset)
{
    track_test::world world;
    // Both contact points share x and z, so the sideways direction has length zero and scaling it
    // to unit length would give NaN. Three wires are needed here because the two-wire lines do not
    // use the offset.
    auto span = read_span("f 3000 2000 0.1 cu 0.2 0 0 6 0 0 8 0 0 9 0 0 10 0 0 0 3 0.4 vis endtraction");
    span->BuildGeometry(global_renderer()->Make_Geometry_Bank());
    for (auto const &vertex : global_renderer()->Geometry_Vertices(span->Geometry)) {
        EXPECT_FALSE(std::isnan(vertex.position.x) || std::isnan(vertex.position.z));
    }
}

TEST(wire_span, display_colour)
{
    auto span = read_span(body(50));
    // The debug switch and the ambient light are global, so both are saved and put back for the
    // tests that follow. The checks in between are EXPECTs, which do not leave the function early.
    auto const debug = ui::debug_traction;
    ui::debug_traction = true;
    EXPECT_EQ(span->DisplayColor(), glm::vec3(0));
    span->FeedState = 1;
    EXPECT_EQ(span->DisplayColor(), glm::vec3(0, 174, 239) / 255.f);
    span->FeedState = 4;
    EXPECT_EQ(span->DisplayColor(), glm::vec3(239, 128, 128) / 255.f);
    // Being set is enough for the darker shade, so the span can simply point to itself. The factor
    // 0.6 is applied to the colour of the feed state.
    span->Parallel = span.get();
    EXPECT_EQ(span->DisplayColor(), glm::vec3(239, 128, 128) / 255.f * 0.6f);
    ui::debug_traction = false;

    auto const ambient = global_settings().daylight.ambient;
    // Three different channel values, so a mix-up between the channels would show in the result.
    global_settings().daylight.ambient = glm::vec4(1.f, 0.5f, 0.f, 1.f);
    // Outside debug mode the wire's colour is scaled by 0.2, the ambient light and 0.35. Parallel
    // is still set, but the 0.6 belongs to the debug colours only.
    EXPECT_EQ(span->DisplayColor(), glm::vec3(0.35098f, 0.22549f, 0.1f) * 0.2f * glm::vec3(1.f, 0.5f, 0.f) * 0.35f);
    span->DamageFlags = 1;
    span->Material = 2;
    // With the damage flag and the other material set, the base colour is a plain grey of 0.1,
    // while the scaling stays the same.
    EXPECT_EQ(span->DisplayColor(), glm::vec3(0.1f) * 0.2f * glm::vec3(1.f, 0.5f, 0.f) * 0.35f);
    global_settings().daylight.ambient = ambient;
    ui::debug_traction = debug;
}

} // namespace
