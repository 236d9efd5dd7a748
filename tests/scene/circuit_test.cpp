// Isolated track circuits: counting points in and out, areas, memory-cell bits and the reports.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "cursor_support.h"

namespace {

using cursor_test::report;
using trace = std::vector<std::string>;

class circuit_test : public ::testing::Test {
protected:
    circuit_test()
    {
        for (auto const *suffix : {":busy", ":free", ":inc", ":dec"}) {
            world.add_event(std::string("c1") + suffix);
        }
    }

    cursor_test::world world;
    cursor_test::vehicle train{"train"};
};

TEST_F(circuit_test, two_points_in_and_out_give_busy_inc_inc_dec_free_dec)
{
    auto *cell = world.add_memcell("c1", 0.0, 258.0);
    auto *circuit = TIsolated::FindOrCreate("c1");
    TIsolated::BindAll();
    ASSERT_EQ(circuit->MemCell, cell);

    struct step {
        int delta;
        trace events;
        int counter;
        double cell_value;
    };
    step const steps[] = {
        {+1, {"c1:busy/train", "c1:inc/train"}, 1, 259.0},
        {+1, {"c1:inc/train"}, 2, 259.0},
        {-1, {"c1:dec/train"}, 1, 259.0},
        {-1, {"c1:free/train", "c1:dec/train"}, 0, 256.0},
    };
    for (auto const &s : steps) {
        circuit->Modify(s.delta, train.get());
        EXPECT_EQ(world.take_trace(), s.events) << "delta " << s.delta << " counter " << s.counter;
        EXPECT_EQ(circuit->Counter, s.counter);
        EXPECT_EQ(cell->value2, s.cell_value);
    }
}

TEST_F(circuit_test, queued_events_are_not_queued_again_until_the_queue_runs)
{
    auto *circuit = TIsolated::FindOrCreate("c1");
    TIsolated::BindAll();
    circuit->Modify(+1, train.get());
    circuit->Modify(+1, train.get());
    EXPECT_EQ(world.take_trace(), (trace{"c1:busy/train", "c1:inc/train"}));
}

TEST_F(circuit_test, a_point_leaving_a_free_circuit_is_ignored_there_and_in_its_area)
{
    auto *circuit = TIsolated::FindOrCreate("c1");
    auto *area = TIsolated::FindOrCreate("area");
    circuit->Area = area;
    TIsolated::BindAll();
    circuit->Modify(-1, train.get());
    EXPECT_TRUE(world.take_trace().empty());
    EXPECT_EQ(circuit->Counter, 0);
    EXPECT_EQ(area->Counter, 0);
    // The next point in is a real "busy", not a false "free".
    circuit->Modify(+1, train.get());
    EXPECT_EQ(world.take_trace(), (trace{"c1:busy/train", "c1:inc/train"}));
    EXPECT_EQ(circuit->Counter, 1);
}

TEST_F(circuit_test, an_area_is_busy_with_its_first_point_and_free_with_its_last)
{
    world.add_event("area:busy");
    world.add_event("area:free");
    auto *first = TIsolated::FindOrCreate("c1");
    auto *second = TIsolated::FindOrCreate("c2");
    auto *area = TIsolated::FindOrCreate("area");
    first->Area = area;
    second->Area = area;
    TIsolated::BindAll();

    first->Modify(+1, train.get());
    EXPECT_EQ(world.take_trace(), (trace{"c1:busy/train", "c1:inc/train", "area:busy/train"}));
    second->Modify(+1, train.get()); // c2 has no events
    first->Modify(-1, train.get());
    EXPECT_EQ(world.take_trace(), (trace{"c1:free/train", "c1:dec/train"}));
    EXPECT_EQ(area->Counter, 1);
    second->Modify(-1, train.get());
    EXPECT_EQ(world.take_trace(), (trace{"area:free/train"}));
    EXPECT_EQ(area->Counter, 0);
}

TEST_F(circuit_test, binding_makes_a_cell_that_the_export_leaves_out)
{
    auto *circuit = TIsolated::FindOrCreate("c9");
    TIsolated::BindAll();
    ASSERT_NE(circuit->MemCell, nullptr);
    EXPECT_EQ(simulation::memcell_registry.find("c9"), circuit->MemCell);
    EXPECT_FALSE(circuit->MemCell->exportable);
    EXPECT_EQ(circuit->BusyEvent, nullptr);
}

TEST_F(circuit_test, a_cell_value_that_is_not_a_number_counts_as_zero)
{
    auto *cell = world.add_memcell("c1", 0.0, std::numeric_limits<double>::quiet_NaN());
    auto *circuit = TIsolated::FindOrCreate("c1");
    TIsolated::BindAll();
    circuit->Modify(+1, train.get());
    EXPECT_EQ(cell->value2, 1.0);
    cell->value2 = 1e30; // saturates instead of overflowing
    circuit->Modify(-1, train.get());
    EXPECT_TRUE(std::isfinite(cell->value2));
}

TEST_F(circuit_test, find_or_create_is_exact_and_puts_new_circuits_first)
{
    auto *lower = TIsolated::FindOrCreate("c1");
    auto *upper = TIsolated::FindOrCreate("C1");
    EXPECT_NE(lower, upper);
    EXPECT_EQ(TIsolated::FindOrCreate("c1"), lower);
    EXPECT_EQ(isolated_list.first(), upper);
    EXPECT_EQ(upper->NextCircuit, lower);
    isolated_list.clear();
    EXPECT_EQ(isolated_list.first(), nullptr);
}

TEST_F(circuit_test, report_all_and_report_state)
{
    TIsolated::ReportAll();
    EXPECT_EQ(world.take_reports(), (std::vector<report>{{"none", 10}}));

    TIsolated::FindOrCreate("c1")->Counter = 2;
    TIsolated::FindOrCreate("c2");
    TIsolated::ReportAll();
    EXPECT_EQ(world.take_reports(), (std::vector<report>{{"c2", 10}, {"c1", 11}, {"none", 10}}));
    TIsolated::ReportState("c1");
    TIsolated::ReportState("unknown");
    EXPECT_EQ(world.take_reports(), (std::vector<report>{{"c1", 11}, {"unknown", 10}}));
}

TEST_F(circuit_test, busy_reports_carry_the_train_name_when_asked)
{
    global_settings().multiplayer = 1;
    cursor_test::vehicle driven{"driven", true};
    driven->Driver->Timetable().TrainName = "1234";
    cursor_test::vehicle named_none{"other", true}; // train "none"

    struct row {
        TDynamicObject *vehicle;
        bool train_number;
        std::string expected;
    };
    row const rows[] = {
        {driven.get(), true, "c1:1234"},
        {driven.get(), false, "c1"},
        {train.get(), true, "c1"}, // no driver
        {named_none.get(), true, "c1"},
    };
    auto *circuit = TIsolated::FindOrCreate("c1");
    for (auto const &r : rows) {
        global_settings().isolatedtrainnumber = r.train_number;
        circuit->Modify(+1, r.vehicle);
        circuit->Modify(-1, r.vehicle);
        EXPECT_EQ(world.take_reports(), (std::vector<report>{{r.expected, 11}, {"c1", 10}})) << r.expected;
    }
}

TEST_F(circuit_test, a_controlling_driver_names_the_train_when_the_own_driver_is_not_primary)
{
    global_settings().multiplayer = 1;
    global_settings().isolatedtrainnumber = true;
    cursor_test::vehicle leader{"leader", true};
    leader->Driver->Timetable().TrainName = "ex\xb9_5";
    train->ControllingDriver = leader->Driver.get();
    TIsolated::FindOrCreate("c1")->Modify(+1, train.get());
    EXPECT_EQ(world.take_reports(), (std::vector<report>{{"c1:exa_5", 11}}));
}

} // namespace
