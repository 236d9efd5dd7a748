// Reading the "track" node: kinds, numbers, segments, names with '@', properties and their messages.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/scene/track_support.h"
#include "tests/support/log_capture.h"

namespace {

using track_test::straight;
using track_test::track_node;

// Each test gets its own world, so registries, region and settings start fresh and are put back
// afterwards. Tests parse node text, look at the resulting TTrack and often at the text it
// exports. A test that loads a second single piece calls world.reload() first, because load_one
// expects exactly one track in the loader.
class track_load : public ::testing::Test {
protected:
    // The reference points into the current world, so anything needed after world.reload() has to
    // be copied out beforehand.
    TTrack &load_one(std::string const &text)
    {
        world.load(text);
        EXPECT_EQ(world.loader.tracks.size(), 1u);
        return *world.loader.tracks.back();
    }
    // Returns the text from "track" to "endtrack" without the node header; putting "node -1 0 name
    // " in front makes it loadable again.
    static std::string body_of(TTrack const &piece)
    {
        std::ostringstream text;
        piece.export_body(text);
        return text.str();
    }

    track_test::world world;
};

TEST_F(track_load, reads_kinds_and_the_vis_block)
{
    // The word read and the word written can differ: "table" comes back as "turn", and the unknown
    // "monorail" becomes kind 0, written "none".
    struct row {
        char const *word;
        int kind;
        int subtype;
        char const *written;
    };
    row const rows[] = {
        {"normal", 1, 1, "normal"}, {"road", 1, 2, "road"},   {"river", 1, 4, "river"},
        {"turn", 3, 1, "turn"},     {"table", 3, 1, "turn"},  {"monorail", 0, 1, "none"},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.word);
        world.reload();
        auto &piece = load_one(straight("x", "0 0 0", "0 0 50", "", r.word));
        EXPECT_EQ(piece.Kind, r.kind);
        EXPECT_EQ(piece.Subtype, r.subtype);
        // The trailing space makes the whole word match, not just its beginning.
        EXPECT_TRUE(body_of(piece).starts_with(std::string("track ") + r.written + " "));
        ASSERT_TRUE(piece.Segment); // every kind has a segment to stand on
    }

    world.reload();
    // A texture length of 0.005 is replaced by 4, and the bank height 1.5 is stored as -1.5. The
    // export writes the corrected 4 but turns the height back to 1.5, so the sign does not flip on
    // each round trip.
    auto &river = load_one(track_node("w", "river 0 10 0.15 -1 20 0 bridge vis water 0.005 bank 1.5 2 1 "
                                           "0 0 0 0 0 0 0 0 0 0 0 0 50 0 0"));
    EXPECT_EQ(river.TextureLength, 4.f);
    EXPECT_EQ(river.BedHeight, -1.5f);
    EXPECT_EQ(river.Environment, 4);
    EXPECT_EQ(world.material_name(river.PrimaryMaterial), "water");
    EXPECT_EQ(world.material_name(river.SecondaryMaterial), "bank");
    EXPECT_NE(body_of(river).find(" vis water 4 bank 1.5 2 1 "), std::string::npos);
}

TEST_F(track_load, keeps_paths_as_read_and_raises_only_rail_segments)
{
    // The origin shifts only what stands before "endorigin": (0, 1, 0) becomes (10, 1, 20), while
    // road "r" stays where it was written.
    world.load("origin 10 0 20\n" + straight("a", "0 1 0", "0 1 60") + "endorigin\n" +
               straight("r", "0 1 0", "0 1 60", "", "road"));
    auto const &rail = *world.track("a");
    EXPECT_EQ(rail.Paths[0].start_point, glm::dvec3(10, 1, 20));
    EXPECT_EQ(rail.Paths[0].end_point, glm::dvec3(10, 1, 80));
    // Only the segment is raised, 1 + 0.18 = 1.18; Paths above keeps height 1, and the road's
    // segment stays at 1.0.
    EXPECT_DOUBLE_EQ(rail.Segment->StartPoint.y, 1.18);
    // The location is the mean of the two end points and the middle of the curve.
    EXPECT_NEAR(rail.location.x, 10.0, 1e-9);
    EXPECT_NEAR(rail.location.y, 1.18, 1e-9);
    // The shifted ends lie at z 20 and 80, so their middle is 50.
    EXPECT_NEAR(rail.location.z, 50.0, 1e-9);
    EXPECT_DOUBLE_EQ(world.track("r")->Segment->StartPoint.y, 1.0);
}

TEST_F(track_load, step_follows_radius_chord_and_fidelity)
{
    // Fidelity is process-wide and changes the step, so it is pinned here; the world's destructor
    // restores the settings.
    global_settings().splinefidelity = 1.f;
    struct row {
        char const *radius;
        int divisions; // of a 60 m piece
    };
    // Over 60 m, 10 divisions are steps of 6 m, 30 are 2 m and 6 are 10 m. The sign of the radius
    // makes no difference.
    row const rows[] = {{"300", 10}, {"-300", 10}, {"50", 30}, {"1000", 6}};
    for (auto const &r : rows) {
        SCOPED_TRACE(r.radius);
        world.reload();
        // The geometry is the same straight line in each row; only the last number, the declared
        // radius, changes, so the division count must come from it.
        auto &piece = load_one(track_node(
            "x", std::string("normal 0 1.435 0.15 25 20 0 flat unvis 0 0 0 0 0 0 0 0 0 0 0 0 60 0 ") + r.radius));
        EXPECT_EQ(piece.Segment->DivisionCount, r.divisions);
    }
    // A straight without radius takes 10 m whatever the fidelity.
    global_settings().splinefidelity = 4.f;
    world.reload();
    EXPECT_EQ(load_one(straight("x", "0 0 0", "0 0 60")).Segment->DivisionCount, 6);
}

TEST_F(track_load, first_control_vector_on_the_chord_makes_a_straight)
{
    // (P2 - P1) / 3 = (0, 0, 20); the second control vector is curved and is not looked at.
    auto &piece = load_one(track_node("x", "normal 0 1.435 0.15 25 20 0 flat unvis "
                                           "0 0 0 0 0.01 0 20.01 5 0 -15 0 0 60 0 0"));
    // The first vector (0.01, 0, 20.01) is close enough to (0, 0, 20) to count as straight, so the
    // end control point is put on the chord at 60 - 20 = 40. Using the vector as read would have
    // given (5, 0, 45).
    EXPECT_NEAR(piece.Segment->EndControl.z, 40.0, 1e-9);
    EXPECT_NEAR(piece.Segment->EndControl.x, 0.0, 1e-9);
    EXPECT_EQ(piece.Paths[0].end_control, glm::dvec3(5, 0, -15)); // as read
}

TEST_F(track_load, at_sign_names_a_circuit)
{
    struct row {
        char const *node_name;
        char const *name;
        char const *circuit;
    };
    // The name loses the '@' and also the one character before it: "abc_@c1" gives "abc", and
    // "a@b" leaves nothing. With no character before the '@', as in "@b", the full name stays.
    row const rows[] = {{"a@b", "", "b"}, {"ab@", "a", ""}, {"@b", "@b", "b"}, {"abc_@c1", "abc", "c1"}};
    for (auto const &r : rows) {
        SCOPED_TRACE(r.node_name);
        world.reload();
        auto &piece = load_one(straight(r.node_name, "0 0 0", "0 0 50"));
        EXPECT_EQ(piece.name, r.name);
        // An empty circuit name, as from "ab@", still makes one entry. The check is an ASSERT
        // because the next line indexes the list.
        ASSERT_EQ(piece.Isolated.size(), 1u);
        EXPECT_EQ(piece.Isolated[0]->name, r.circuit);
    }
    // The export writes the cut name and the circuit as a property.
    std::ostringstream text;
    // No reload follows the loop, so this is the piece of the last row, "abc_@c1".
    world.loader.tracks.back()->export_text(text);
    EXPECT_TRUE(text.str().starts_with("node -1 0 abc track normal "));
    EXPECT_NE(text.str().find(" isolated c1 endtrack"), std::string::npos);
}

TEST_F(track_load, ignores_properties_that_do_not_apply)
{
    test_support::log_capture log;
    // A property that does not apply must still consume its value. Otherwise "s49" or "x" would be
    // taken for the next property and logged as unknown, and the log would not stay empty.
    world.load(straight("rd", "0 0 0", "0 0 50", "railprofile s49", "road") +
               straight("pl", "10 0 0", "10 0 50", "trackbed bed angle2 3 fouling2 x"));
    EXPECT_EQ(world.track("rd")->RailProfileName, "");
    EXPECT_EQ(world.track("pl")->SecondaryMaterial, 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(track_load, switch_velocity_below_one_lasts_until_the_first_change)
{
    // Two paths of 15 numbers each: start, roll, two control vectors, end, roll, radius. They
    // share a start and end at x 0 and x 3.
    std::string const paths = "0 0 0 0 0 0 0 0 0 0 0 0 30 0 0 0 0 0 0 0 0 10 0 0 -10 3 0 30 0 300 ";
    auto &piece = load_one(track_node("s", "switch 0 1.435 0.15 25 20 0 flat unvis " + paths + "velocity 0.5"));
    EXPECT_EQ(piece.SwitchExtension->SwitchVelocity, -1.f);
    EXPECT_EQ(piece.VelocityLimit, 0.5);
    // The export is checked before the state change, since SetSwitchState replaces the 0.5 with -1
    // and the value read would be gone.
    EXPECT_NE(body_of(piece).find("velocity 0.5 "), std::string::npos);
    piece.SetSwitchState(1);
    EXPECT_EQ(piece.VelocityLimit, -1.0);
}

TEST_F(track_load, unvisible_piece_writes_no_texture_block_and_reads_back_the_same)
{
    auto &piece = load_one(straight("u", "0 0 0", "0 0 50", "velocity 40 overhead 0 vradius 200"));
    auto const body = body_of(piece);
    // The length was read as 0 and is written as the computed 50; reading 50 back then gives
    // identical text.
    EXPECT_EQ(body, "track normal 50 1.435 0.15 25 20 0 flat unvis 0 0 0 0 0 0 0 0 0 0 0 0 50 0 0 "
                    "velocity 40 overhead 0 vradius 200 endtrack\n");
    world.reload();
    auto &again = load_one("node -1 0 u " + body);
    EXPECT_FALSE(again.visible);
    EXPECT_EQ(again.VelocityLimit, 40.0);
    EXPECT_EQ(again.Overhead, 0.f);
    // Overhead 0 leaves this bit clear; the overhead of 3000 in the next test sets it.
    EXPECT_EQ(again.CategoryFlags & 0x40, 0);
    EXPECT_EQ(again.VRadius, 200.f);
    EXPECT_EQ(body_of(again), body);
}

TEST_F(track_load, reports_unknown_words_and_a_missing_end)
{
    test_support::log_capture log;
    world.load(straight("x", "0 0 0", "0 0 50", "velocity 20 colour 12 overhead 3000") +
               "node -1 0 cut track normal 0 1.435 0.15 25 20 0 lava unvis 0 0 0 0 0 0 0 0 0 0 0 0 50 0 0 event1 e1");
    // An unknown word has no known number of values, so "12" is reported as a property of its own.
    // The order is that of reading, with the missing end last.
    std::vector<std::string> const expected{
        "Bad track: unknown property: \"colour\" defined for track \"x\"",
        "Bad track: unknown property: \"12\" defined for track \"x\"",
        "Unknown track environment: \"lava\"",
        "Bad track: missing \"endtrack\" for track \"cut\" defined in file \"\" (line 2)",
    };
    EXPECT_EQ(log.lines(), expected);
    auto const &x = *world.track("x");
    EXPECT_EQ(x.Overhead, 3000.f); // reading went on
    EXPECT_EQ(x.CategoryFlags & 0x40, 0x40);
    auto const &cut = *world.track("cut");
    EXPECT_EQ(cut.Environment, -1);
    EXPECT_EQ(cut.Event1.size(), 1u); // what was read is kept
    // The location is still worked out without "endtrack": the middle of 0 and 50.
    EXPECT_NEAR(cut.location.z, 25.0, 1e-9);
    // The unknown environment, kept as -1, is written as "none".
    EXPECT_NE(body_of(cut).find(" none unvis "), std::string::npos);
}

TEST_F(track_load, two_path_kinds_without_switching)
{
    test_support::log_capture log;
    // Both paths are kept as data, but without a switch extension there are no routes to choose
    // between.
    auto &tributary = load_one(track_node("tb", "tributary 0 10 0.15 -1 20 0 flat unvis "
                                                "0 0 0 0 0 0 0 0 0 0 0 0 50 0 0 0 0 0 0 0 0 0 0 0 0 20 0 50 0 0"));
    EXPECT_FALSE(tributary.SwitchExtension);
    EXPECT_EQ(tributary.Paths.size(), 2u);
    EXPECT_TRUE(tributary.EndPointList().empty());
    EXPECT_EQ(tributary.radius(), 0.f);
    EXPECT_EQ(tributary.CategoryFlags, 0x01);
    EXPECT_TRUE(log.lines().empty()); // no "Cannot switch normal track" for a tributary
}

TEST_F(track_load, half_width_adds_road_verges)
{
    // The width is held as a float, so the expected value is widened from 1.435f; the double 1.435
    // differs too much for this comparison. Note that the result is the width as read, not half of
    // it.
    EXPECT_DOUBLE_EQ(load_one(straight("a", "0 0 0", "0 0 50")).HalfWidth(), static_cast<double>(1.435f));
    world.reload();
    auto &road = load_one(track_node("r", "road 0 6 0.15 -1 20 0 flat vis asphalt 10 verge 0.2 1.5 1 "
                                          "0 0 0 0 0 0 0 0 0 0 0 0 50 0 0"));
    // The road's 6 grows by 3, twice the 1.5 in the verge block.
    EXPECT_DOUBLE_EQ(road.HalfWidth(), 6.0 + 3.0);
}

TEST_F(track_load, radius_reaches_the_farthest_end)
{
    auto &piece = load_one(straight("a", "0 0 0", "0 0 100"));
    EXPECT_FLOAT_EQ(piece.radius(), 50.f);
    // From this new spot the far end is 100 m away, so a fresh calculation would give 100. Moving
    // a piece after the first call does not update its radius.
    piece.location = {0, 0.18, 0};
    EXPECT_FLOAT_EQ(piece.radius(), 50.f); // kept from the first call
}

} // namespace
