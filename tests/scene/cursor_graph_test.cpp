// One two-axle vehicle driven over the graph fixture: event trace and occupancy after every move.
#include <functional>

#include <gtest/gtest.h>

#include "cursor_support.h"
#include "scene/segment.h"
#include "tests/support/bare_model.h"

namespace cursor_test {
// Lets a failed comparison print the reports.
std::ostream &operator<<(std::ostream &out, report const &r) { return out << r.name << ":" << r.type; }
} // namespace cursor_test

namespace {

using cursor_test::report;
using trace = std::vector<std::string>;
using reports = std::vector<report>;

struct circuit_state {
    int c1, area, c2;
    bool operator==(circuit_state const &) const = default;
};

std::ostream &operator<<(std::ostream &out, circuit_state const &state)
{
    return out << "{c1 " << state.c1 << ", area " << state.area << ", c2 " << state.c2 << "}";
}

// Every non-empty vehicle list, in registry order: "a2[train] ...".
std::string occupied_pieces()
{
    std::string text;
    for (auto const &piece : simulation::track_registry) {
        if (piece == nullptr || piece->VehicleList.empty()) {
            continue;
        }
        text += (text.empty() ? "" : " ") + piece->name + "[";
        for (auto const *vehicle : piece->VehicleList) {
            text += vehicle->Name;
        }
        text += "]";
    }
    return text;
}

class cursor_graph : public ::testing::Test {
protected:
    cursor_graph()
    {
        global_settings().multiplayer = 1;
        for (auto const *name : {"sw1:forced+", "sw1:forced-", "sw2:forced+", "sw2:forced-", "c1:busy", "c1:free",
                 "c1:inc", "c1:dec", "area:busy", "area:free", "c2:busy", "c2:free", "tt:joined", "tt:done"}) {
            world.add_event(name);
        }
        scene::node_header header;
        header.name = "tt";
        header.type = "model";
        auto model = std::make_unique<TAnimModel>(header);
        model->Model = test_support::bare_model({"bridge"});
        bridge = model->GetContainer("bridge");
        simulation::model_registry.insert(std::move(model), "tt");

        world.load_file(ZQ_TEST_DIR "/fixtures/cursor_graph.scn");
        TIsolated::FindOrCreate("c1")->Area = TIsolated::FindOrCreate("area");
        world.bind();
    }

    circuit_state counters() const
    {
        return {TIsolated::FindOrCreate("c1")->Counter, TIsolated::FindOrCreate("area")->Counter,
            TIsolated::FindOrCreate("c2")->Counter};
    }
    circuit_state cells() const
    {
        auto value = [](char const *name) { return static_cast<int>(simulation::memcell_registry.find(name)->value2); };
        return {value("c1"), value("area"), value("c2")};
    }

    cursor_test::world world;
    cursor_test::vehicle train{"train", true};
    std::shared_ptr<TAnimContainer> bridge;
};

TEST_F(cursor_graph, the_drive_gives_the_expected_trace_and_occupancy)
{
    auto *tt = world.track("tt");
    auto *cross = world.track("x");
    ASSERT_NE(tt, nullptr);
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(bridge->CompletionTarget(), simulation::event_registry.find_event("tt:done"));
    auto move = [this](double distance) { return [this, distance] { EXPECT_TRUE(train.move(distance)); }; };
    double rear_on_road = 0.0;

    struct step {
        char const *what;
        std::function<void()> action;
        trace events;
        std::string occupied;
        circuit_state counters;
        circuit_state cells;
        reports sent;
        double front_direction;
    };
    step const steps[] = {
        {"placed on a1, facing its start",
            [&] {
                train->Direction = 0;
                train.place(world.track("a1"), 30.0, 10.0);
            },
            {}, "a1[train]", {0, 0, 0}, {0, 0, 0}, {{"a1", 8}}, -1.0},
        {"start-to-start joint a1-a2", move(40.0), {}, "a2[train]", {0, 0, 0}, {0, 0, 0}, {{"a1", 9}, {"a2", 8}},
            1.0},
        {"trailing switch sw1 entered from route 1", move(150.0), {"sw1:forced-/train"}, "sw1[train]", {0, 0, 0},
            {0, 0, 0}, {{"a2", 9}, {"sw1", 8}}, -1.0},
        {"facing switch sw2 set to route 1",
            [&] {
                world.track("sw2")->SetSwitchState(1);
                EXPECT_TRUE(train.move(200.0));
            },
            {}, "sw2[train]", {0, 0, 0}, {0, 0, 0}, {{"sw1", 9}, {"a3", 8}, {"a3", 9}, {"sw2", 8}}, 1.0},
        {"into circuit c1 of the area", move(150.0), {"c1:busy/train", "c1:inc/train", "area:busy/train",
                                                         "c1:dec/train"},
            "d2[train]", {2, 2, 0}, {1, 1, 0}, {{"sw2", 9}, {"c1", 11}, {"area", 11}, {"d1", 8}, {"d1", 9}, {"d2", 8}},
            1.0},
        {"out of c1 and the area, over c2", move(200.0),
            {"c2:busy/train", "c1:dec/train", "c2:free/train", "c1:inc/train", "c1:free/train", "area:free/train"},
            "f1[train]", {0, 0, 1}, {0, 0, 1},
            {{"d2", 9}, {"c2", 11}, {"d3", 8}, {"d3", 9}, {"c2", 10}, {"f1", 8}, {"c2", 11}, {"c1", 10},
                {"area", 10}},
            1.0},
        {"over the joined turntable", move(130.0), {"c2:free/train"}, "f2[train]", {0, 0, 0}, {0, 0, 0},
            {{"f1", 9}, {"tt", 8}, {"tt", 9}, {"f2", 8}, {"c2", 10}}, 1.0},
        {"turntable released, turned half round and set back",
            [&] {
                tt->SetSwitchState(1);
                EXPECT_EQ(tt->PreviousTrack, nullptr);
                bridge->angle = 180.0;
                tt->UpdateSwitchGeometry();
                tt->SetSwitchState(0);
                // Rejoined the other way round.
                EXPECT_EQ(tt->PreviousTrack, world.track("f2"));
                EXPECT_EQ(tt->NextTrack, world.track("f1"));
            },
            {"tt:joined/-"}, "f2[train]", {0, 0, 0}, {0, 0, 0}, {}, 1.0},
        {"off the open rail end",
            [&] {
                EXPECT_TRUE(train.move(100.0));
                auto const *broken = train->AxleRear.Track;
                EXPECT_EQ(train->AxleFront.Track, broken);
                EXPECT_FALSE(broken->visible);
                EXPECT_EQ(broken->SpeedLimit(), 0.0);
                EXPECT_NEAR(broken->Segment->Length, 450.0, 0.01);
            },
            {}, "auto_null[train]", {0, 0, 0}, {0, 0, 0},
            {{"f2", 9}, {"auto_null", 8}}, 1.0},
        {"placed on road w, facing the cross",
            [&] {
                train->Track->RemoveVehicle(train.get());
                train->Direction = 1;
                train.place(world.track("w"), 25.0, 10.0);
            },
            {}, "w[train]", {0, 0, 0}, {0, 0, 0}, {{"auto_null", 9}, {"w", 8}}, 1.0},
        {"over the cross with no route chosen",
            [&] {
                EXPECT_TRUE(train.move(40.0));
                EXPECT_EQ(train->AxleRear.CrossRoute, 1);
                EXPECT_EQ(cross->Segment, cross->SwitchExtension->Segments[0]);
            },
            {}, "e[train]", {0, 0, 0}, {0, 0, 0},
            {{"w", 9}, {"x", 8}, {"x", 9}, {"e", 8}}, -1.0},
        {"back over the cross on the driver's route 3",
            [&] {
                train.choose_route(cross, 3);
                train->Driver->TravelDirection = -1;
                EXPECT_TRUE(train.move(-40.0));
                rear_on_road = train->AxleRear.Distance;
                EXPECT_EQ(cross->Segment, cross->SwitchExtension->Segments[2]);
            },
            {}, "n[train]", {0, 0, 0}, {0, 0, 0}, {{"e", 9}, {"x", 8}, {"x", 9}, {"n", 8}}, 1.0},
        {"off the open road end onto the loop",
            [&] { EXPECT_TRUE(train.move(-(rear_on_road + 20.0))); }, {}, "n:loopstart[train]", {0, 0, 0},
            {0, 0, 0}, {{"n", 9}, {"n:loopstart", 8}}, -1.0},
        {"round the loop and back onto n",
            [&] {
                double const out = world.track("n:loopstart")->Segment->Length - 20.0;
                double const back = world.track("n:loopfinish")->Segment->Length;
                EXPECT_TRUE(train.move(-(out + back + 15.0)));
                // Back on n, facing the other way: forward now leads away from the cross.
                EXPECT_EQ(train->AxleRear.Track, world.track("n"));
                EXPECT_NEAR(train->AxleRear.Distance, 15.0, 1e-6);
                EXPECT_NEAR(train->AxleFront.Distance, 5.0, 1e-6);
            },
            {}, "n[train]", {0, 0, 0}, {0, 0, 0},
            {{"n:loopstart", 9}, {"n:loopfinish", 8}, {"n:loopfinish", 9}, {"n", 8}}, -1.0},
    };

    world.take_trace();
    world.take_reports();
    for (auto const &s : steps) {
        s.action();
        EXPECT_EQ(world.take_trace(), s.events) << s.what;
        EXPECT_EQ(occupied_pieces(), s.occupied) << s.what;
        EXPECT_EQ(counters(), s.counters) << s.what;
        EXPECT_EQ(cells(), s.cells) << s.what;
        EXPECT_EQ(world.take_reports(), s.sent) << s.what;
        EXPECT_EQ(train->AxleFront.Direction, s.front_direction) << s.what;
    }
}

} // namespace
