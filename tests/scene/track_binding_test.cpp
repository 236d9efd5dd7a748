// The binding pass: joints of every track kind, dead ends, bed marks, event and cell binding, bed inheritance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scene/track_support.h"
#include "tests/support/log_capture.h"

namespace {

using track_test::straight;


// Turns a missing neighbour into "-", the same mark the tables use, so one string comparison
// covers joined and open ends and a failure prints names.
std::string name_of(TTrack const *piece) { return piece == nullptr ? "-" : piece->name; }

// A connection tells which end of the neighbour is touched: 0 and 1 are the start and end of its
// first path, 2 and 3 those of its second. The row {"sw1", "p1", 1, "p2", 0} says that sw1 begins
// at p1's end and finishes at p2's start. Next to "-" the connection is 0 and carries no meaning.
struct joint_row {
    char const *piece;
    char const *previous;
    int previous_connection;
    char const *next;
    int next_connection;
};

// The kinds fixture after binding: every joint of its current route, both sides.
constexpr joint_row kinds_joints[] = {
    {"p1", "-", 0, "sw1", 0},    {"sw1", "p1", 1, "p2", 0},    {"p2", "sw1", 1, "-", 0},   {"p3", "sw1", 3, "-", 0},
    {"p4", "-", 0, "sw2", 0},    {"sw2", "p4", 1, "-", 0},     {"sw3", "-", 0, "-", 0},    {"p5", "p6", 0, "-", 0},
    {"p6", "p5", 0, "p7", 1},    {"p7", "*buf", 1, "p6", 1},   {"*buf", "-", 0, "p7", 0},  {"p9", "-", 0, "*both", 0},
    {"*both", "p9", 1, "p10", 0}, {"p10", "*both", 1, "-", 0}, {"r1", "-", 0, "cr4", 0},   {"cr4", "r1", 1, "r2", 0},
    {"r2", "cr4", 1, "-", 0},    {"r3", "-", 0, "cr4", 3},     {"r4", "cr4", 2, "-", 0},   {"cr3", "-", 0, "-", 0},
    {"cr6", "-", 0, "-", 0},     {"p12", "-", 0, "tt1", 0},    {"tt1", "p12", 1, "p13", 0}, {"p13", "tt1", 1, "-", 0},
    {"p14", "-", 0, "-", 0},     {"tt2", "-", 0, "-", 0},      {"rd1", "-", 0, "-", 0},    {"rv1", "-", 0, "-", 0},
    {"tb1", "-", 0, "-", 0},     {"unk", "-", 0, "-", 0},      {"curve", "-", 0, "-", 0},  {"abc", "-", 0, "t1", 0},
    {"t1", "abc", 1, "-", 0},    {"g1", "-", 0, "g2", 0},      {"g2", "g1", 1, "g3", 1},   {"g3", "-", 0, "g2", 1},
    {"o1", "-", 0, "o2", 0},     {"o2", "o1", 1, "-", 0},
};

// Holds the neighbours of both routes, where joint_row sees the current one only. Index 0 and 1
// pick the route in all four arrays.
struct route_slots {
    char const *piece;
    char const *previous[2];
    int previous_connections[2];
    char const *next[2];
    int next_connections[2];
};

// For cr4 the second route runs from r4's start (0) to r3's end (1), while its row in kinds_joints
// shows only r1 and r2 from the first. Both routes of sw1 share p1's end and part towards p2 and
// p3.
constexpr route_slots kinds_slots[] = {
    {"sw1", {"p1", "p1"}, {1, 1}, {"p2", "p3"}, {0, 0}},
    {"sw2", {"p4", "p4"}, {1, 1}, {"-", "-"}, {0, 0}},
    {"sw3", {"-", "-"}, {0, 0}, {"-", "-"}, {0, 0}},
    {"cr4", {"r1", "r4"}, {1, 0}, {"r2", "r3"}, {0, 1}},
};

// Gives each test a freshly bound world, with the messages of loading and of binding kept apart.
class track_kinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Binding finds these by name, so they must exist before it runs. Names used by the
        // fixture but not registered here, such as ev_missing and fc_missing, lead to the messages
        // checked further down.
        world.add_event("ev_pass");
        world.add_event("t1:event2");
        world.add_event("sw1:forced+");
        world.add_memcell("fc1");
        model = world.add_model("tt1");
        world.load_fixture("track_kinds.scn");
        // The lines are copied before the log is cleared; from here on the log holds what binding
        // writes.
        load_lines = log.lines();
        log.clear();
        world.bind();
    }

    test_support::log_capture log;
    track_test::world world;
    TAnimModel *model = nullptr;
    std::vector<std::string> load_lines;
};

TEST_F(track_kinds, joins_every_end_by_its_code)
{
    // Together with the lookup of each row this makes the table complete: a piece in the registry
    // without a row changes the count and stops the test.
    ASSERT_EQ(simulation::track_registry.size(), std::size(kinds_joints));
    for (auto const &row : kinds_joints) {
        SCOPED_TRACE(row.piece);
        auto const *piece = world.track(row.piece);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(name_of(piece->PreviousTrack), row.previous);
        EXPECT_EQ(piece->PreviousConnection, row.previous_connection);
        EXPECT_EQ(name_of(piece->NextTrack), row.next);
        EXPECT_EQ(piece->NextConnection, row.next_connection);
    }
    for (auto const &row : kinds_slots) {
        SCOPED_TRACE(row.piece);
        auto const &extension = *world.track(row.piece)->SwitchExtension;
        // State 0 selects the first route, which is why PreviousTrack and NextTrack in
        // kinds_joints agree with slot 0 here.
        EXPECT_EQ(extension.State, 0);
        for (int route = 0; route < 2; ++route) {
            EXPECT_EQ(name_of(extension.PreviousTracks[route]), row.previous[route]);
            EXPECT_EQ(extension.PreviousConnections[route], row.previous_connections[route]);
            EXPECT_EQ(name_of(extension.NextTracks[route]), row.next[route]);
            EXPECT_EQ(extension.NextConnections[route], row.next_connections[route]);
        }
    }
}

TEST_F(track_kinds, marks_dead_ends_and_bed_joints)
{
    for (auto const &row : kinds_joints) {
        SCOPED_TRACE(row.piece);
        auto const *piece = world.track(row.piece);
        std::string const name = row.piece;
        // The leading star alone is not enough: *both is joined at its two ends and stays
        // unmarked, while *buf has an open start and a joined end.
        EXPECT_EQ((piece->Subtype & track_subtype::dead_end) != 0, name == "*buf");
        // Only g1 gets 2 and only curve gets 1. Its joined neighbour g2 must stay at 0, so the
        // mark sits on one side of that joint.
        int const shape = name == "g1" ? 2 : (name == "curve" ? 1 : 0);
        EXPECT_EQ(piece->ShapeFlags, shape);
    }
}

TEST_F(track_kinds, reports_unknown_words_and_missing_names)
{
    std::vector<std::string> const expected_load{
        "Bad track: unknown track type: \"monorail\" defined for track \"unk\"",
        "Unknown track environment: \"swamp\"",
    };
    // The whole list is compared, so one extra message or a changed order fails as well.
    EXPECT_EQ(load_lines, expected_load);
    std::vector<std::string> const expected_bind{
        "Bad track: \"p2\" can't find assigned memory cell \"fc_missing\"",
        "Bad track: \"p1\" can't find assigned event \"ev_missing\"",
        "Failed to open file \"models/tory/railprofile_default.txt\"", // the built-in profile stands in
    };
    // Order counts here too: the missing cell of p2 is reported before the missing event of p1.
    EXPECT_EQ(log.lines(), expected_bind);
}

TEST_F(track_kinds, binds_events_cells_models_and_circuits)
{
    auto const *p1 = world.track("p1");
    ASSERT_EQ(p1->Event1.size(), 1u);
    // An entry whose event was not found stays in the list with a null pointer, so code that walks
    // these lists has to check for it.
    EXPECT_EQ(p1->Event1[0].event, nullptr);
    ASSERT_EQ(p1->EventAll2.size(), 1u);
    EXPECT_EQ(p1->EventAll2[0].event, simulation::event_registry.find_event("ev_pass"));
    EXPECT_TRUE(p1->HasEvents);

    auto const *t1 = world.track("t1");
    ASSERT_EQ(t1->Event2.size(), 1u);
    // The empty name marks an entry that the track text did not ask for; binding added it because
    // an event called "t1:event2" exists.
    EXPECT_EQ(t1->Event2[0].name, "");
    EXPECT_EQ(t1->Event2[0].event, simulation::event_registry.find_event("t1:event2"));
    EXPECT_TRUE(t1->HasEvents);
    EXPECT_FALSE(world.track("p2")->HasEvents);

    // Found through the piece's own name plus ":forced+". No other event of that pattern was
    // registered, so EventB stays null.
    EXPECT_EQ(world.track("sw1")->SwitchExtension->EventA, simulation::event_registry.find_event("sw1:forced+"));
    EXPECT_EQ(world.track("sw1")->SwitchExtension->EventB, nullptr);
    EXPECT_EQ(world.track("p3")->FrictionCell, simulation::memcell_registry.find("fc1"));
    EXPECT_EQ(world.track("p2")->FrictionCell, nullptr);
    // The model is matched by the track's name: one was added as tt1 and none as tt2.
    EXPECT_EQ(world.track("tt1")->SwitchExtension->TurntableModel, model);
    EXPECT_EQ(world.track("tt2")->SwitchExtension->TurntableModel, nullptr);

    // '@' cut the name and added its circuit; the circuits get cells of their names at binding.
    auto const *abc = world.track("abc");
    ASSERT_EQ(abc->Isolated.size(), 1u);
    EXPECT_EQ(abc->Isolated[0]->name, "c1");
    ASSERT_EQ(t1->Isolated.size(), 2u);
    EXPECT_EQ(t1->Isolated[0]->name, "c2");
    // Both tracks point to the same circuit object, not to two that share a name.
    EXPECT_EQ(t1->Isolated[1], abc->Isolated[0]);
    EXPECT_NE(simulation::memcell_registry.find("c1"), nullptr);
}

TEST_F(track_kinds, switch_beds_spread_to_their_neighbours)
{
    // p1 reads "trackbed" as its side material; sw1 takes it, and p2 and p3 take it from sw1.
    auto const bed = world.track("p1")->SecondaryMaterial;
    // Checking the name first gives the comparisons below their worth; if bed were 0, pieces that
    // inherited nothing would match it too.
    EXPECT_EQ(world.material_name(bed), "trackbed");
    EXPECT_EQ(world.track("sw1")->SwitchExtension->TrackbedMaterial, bed);
    EXPECT_EQ(world.track("p2")->SecondaryMaterial, bed);
    EXPECT_EQ(world.track("p3")->SecondaryMaterial, bed);
    // sw2 has its own; p4 before it takes that one. Pieces away from switches take nothing.
    EXPECT_EQ(world.material_name(world.track("p4")->SecondaryMaterial), "switchbed");
    EXPECT_EQ(world.track("p5")->SecondaryMaterial, 0);
    EXPECT_EQ(world.track("r1")->SecondaryMaterial, 0);
}

// Small layouts, one per binding rule.
class track_binding : public ::testing::Test {
protected:
    track_test::world world;
};

TEST_F(track_binding, ends_meet_within_two_centimetres_per_axis)
{
    // b starts 0.015 away from a's end on each axis, a distance of about 0.026, and still joins
    // because each axis is judged by itself. c starts 0.025 past b's end on z alone and stays
    // apart.
    world.load(straight("a", "100 0 100", "100 0 150") + straight("b", "100.015 0.015 150.015", "100 0 200") +
               straight("c", "100 0 200.025", "100 0 250"));
    world.bind();
    EXPECT_EQ(world.track("a")->NextTrack, world.track("b"));
    EXPECT_EQ(world.track("b")->PreviousTrack, world.track("a"));
    EXPECT_EQ(world.track("b")->NextTrack, nullptr);
    EXPECT_EQ(world.track("c")->PreviousTrack, nullptr);
}

TEST_F(track_binding, switches_and_crosses_do_not_join_each_other)
{
    // The seven numbers between a path's start and end point: the start roll, then two control
    // vectors. They are the same for all four paths here.
    std::string const two_paths = " 0 0 0 0 0 0 0 ";
    // The first path of s1 ends at 0 0 30, exactly where both paths of s2 start, so distance
    // cannot be what keeps them apart.
    world.load(track_test::track_node("s1", "switch 0 1.435 0.15 25 20 0 flat unvis 0 0 0" + two_paths +
                                                "0 0 30 0 0 0 0 0" + two_paths + "3 0 30 0 0") +
               track_test::track_node("s2", "switch 0 1.435 0.15 25 20 0 flat unvis 0 0 30" + two_paths +
                                                "0 0 60 0 0 0 0 30" + two_paths + "-3 0 60 0 0"));
    world.bind();
    for (char const *name : {"s1", "s2"}) {
        auto const &extension = *world.track(name)->SwitchExtension;
        // A value-initialised array holds two null pointers, so this checks both routes at once.
        EXPECT_EQ(extension.PreviousTracks, (std::array<TTrack *, 2>{})) << name;
        EXPECT_EQ(extension.NextTracks, (std::array<TTrack *, 2>{})) << name;
    }
}

TEST_F(track_binding, dead_end_refuses_only_with_its_end_joined)
{
    // *x has an open start and meets a at its end, *y lies between b and c, and *z touches d only
    // with its start.
    world.load(straight("*x", "0 0 0", "0 0 50") + straight("a", "0 0 50", "0 0 100") +
               straight("b", "10 0 0", "10 0 50") + straight("*y", "10 0 50", "10 0 100") +
               straight("c", "10 0 100", "10 0 150") + straight("*z", "20 0 0", "20 0 50") +
               straight("d", "20 0 -50", "20 0 0"));
    world.bind();
    // The mark needs all three: a star in the name, an open start and a joined end. *y fails on
    // the second and *z on the third.
    EXPECT_NE(world.track("*x")->Subtype & track_subtype::dead_end, 0);
    EXPECT_EQ(world.track("*y")->Subtype & track_subtype::dead_end, 0);
    EXPECT_EQ(world.track("*z")->Subtype & track_subtype::dead_end, 0); // only its start joined
}

TEST_F(track_binding, hidden_events_follow_the_setting)
{
    world.add_event("t1:event2");
    world.add_event("t1:eventall0");
    // With the setting at 0 the matching event names are ignored, although both events are
    // registered.
    global_settings().hiddenevents = 0;
    world.load(straight("t1", "0 0 0", "0 0 50"));
    world.bind();
    EXPECT_TRUE(world.track("t1")->Event2.empty());
    EXPECT_FALSE(world.track("t1")->HasEvents);

    world.reload();
    // Both events are registered again after the reload, so the two halves differ in the setting
    // and in the event the track names.
    world.add_event("t1:event2");
    world.add_event("t1:eventall0");
    global_settings().hiddenevents = 1;
    world.load(straight("t1", "0 0 0", "0 0 50", "event2 t1:event2"));
    world.bind();
    auto const *t1 = world.track("t1");
    // An event named in the text and also found by its hidden name is entered twice; the two are
    // not merged.
    ASSERT_EQ(t1->Event2.size(), 2u); // the named entry first, then the hidden one
    EXPECT_EQ(t1->Event2[0].name, "t1:event2");
    EXPECT_EQ(t1->Event2[1].name, "");
    ASSERT_EQ(t1->EventAll0.size(), 1u);
    // "t1:eventall0" goes to EventAll0 only; the list for Event0 must not pick it up.
    EXPECT_TRUE(t1->Event0.empty());
}

TEST_F(track_binding, store_connections_needs_route_data)
{
    test_support::log_capture log;
    world.load(straight("a", "0 0 0", "0 0 50"));
    // A plain piece has no routes to store connections for, so the call returns false and logs one
    // message instead of touching anything.
    EXPECT_FALSE(world.track("a")->StoreConnections(0));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Cannot set connections"});
}

// Two switches joined into a ring by two plain pieces, none with a bed material: the walk must end.
TEST_F(track_binding, bed_inheritance_ends_on_a_ring)
{
    world.load_fixture("switch_ring.scn");
    world.bind();
    auto *const s1 = world.track("s1");
    auto *const s2 = world.track("s2");
    // The ring is closed: route 0 of each switch leads to the other through a plain piece.
    EXPECT_EQ(s1->SwitchExtension->NextTracks[0], world.track("a"));
    EXPECT_EQ(s2->SwitchExtension->NextTracks[0], world.track("b"));
    EXPECT_EQ(world.track("a")->NextTrack, s2);
    EXPECT_EQ(world.track("b")->NextTrack, s1);
    // That this call returns at all is half of the test; the other half is that 0, no material,
    // comes back after a full round.
    EXPECT_EQ(s1->InheritBedMaterial(nullptr), 0);
    for (char const *name : {"s1", "s2", "a", "b"}) {
        EXPECT_EQ(world.track(name)->SecondaryMaterial, 0) << name;
    }

    // A material set anywhere on the ring reaches every piece that asks.
    world.track("b")->SecondaryMaterial = 7;
    // The 0 found by the earlier walk must not stick: the same call now has to see the new
    // material.
    EXPECT_EQ(s1->InheritBedMaterial(nullptr), 7);
    // Going round, the order is s1, a, s2, b, so a touches switches only and the material must
    // pass through one of them to reach it.
    EXPECT_EQ(world.track("a")->InheritBedMaterial(nullptr), 7);
}

} // namespace
