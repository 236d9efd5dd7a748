// The debug panel's "Vehicle AI" and "Vehicle Scan Table" lines, on a real driver in a real vehicle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "events/input_events.h"
#include "physics/vehicle_physics.h"
#include "ui/debug_vehicle_sections.h"
#include "vehicle/dynamic_object.h"

namespace {

// Checks the text that the debug panel's sections produce for a vehicle and its driver, without
// drawing anything. The fixture joins one vehicle, its physics and its driver; a case writes
// driver or physics fields directly and compares the resulting lines. Each accessor runs the
// section update first, so a line reflects the fields as they stand at that call. What it returns
// refers into the one shared set of lines, so text needed after another update must be copied.
// Lines are found by index, which shifts when an optional line such as the signal comes or goes.
struct driven_vehicle {
    TDynamicObject vehicle;
    TAutoDriver *driver = nullptr;
    debug_vehicle_sections sections;
    debug_vehicle_lines lines;

    driven_vehicle() {
        vehicle.Name = "loco";
        vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "loco", 1);
        vehicle.Driver = std::make_unique<TAutoDriver>(true, &vehicle, true);
        // Borrowed from the vehicle, which keeps ownership; valid as long as vehicle.Driver is not
        // replaced.
        driver = vehicle.Driver.get();
        // no restriction anywhere unless a case sets one
        vehicle.Physics->TrackParams.VelMax = -1.0;
    }
    std::vector<text_line> const &ai() {
        sections.update({nullptr, &vehicle, vehicle.Physics.get()}, lines);
        return lines.ai;
    }
    std::string const &ai_line(std::size_t index) { return ai().at(index).text; }
    std::vector<text_line> const &scan() {
        sections.update({nullptr, &vehicle, vehicle.Physics.get()}, lines);
        return lines.scan_table;
    }
    void add_records(int count) {
        for (int index = 0; index < count; ++index) {
            // Records are added with their default values; a case then fills in the fields it
            // needs.
            driver->SpeedTable.emplace_back();
        }
    }
};

bool contains(std::string const &text, std::string const &part) { return text.find(part) != std::string::npos; }

} // namespace

TEST(debug_ai_section, no_driver_gives_no_lines)
{
    TDynamicObject vehicle;
    vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "car", 1);
    debug_vehicle_sections sections;
    debug_vehicle_lines lines;
    sections.update({nullptr, &vehicle, vehicle.Physics.get()}, lines);
    EXPECT_TRUE(lines.ai.empty());
    EXPECT_TRUE(lines.scan_table.empty());
    // The vehicle's own lines are there, so the update did run and only the driver was missing.
    EXPECT_FALSE(lines.vehicle.empty());
}

TEST(debug_ai_section, the_order_line_shows_stop_time_only_while_it_remains)
{
    driven_vehicle driven;
    driven.driver->OrderPush(driver_order::obey_train);
    driven.driver->stop_wait_clock = 0.0;
    EXPECT_EQ(driven.ai_line(0), "Current order: [0] " + TAutoDriver::OrderName(driven.driver->CurrentOrder()));
    // Time left is held as a negative number: -12.34 is shown as 12.3, while 0 above adds nothing
    // to the line.
    driven.driver->stop_wait_clock = -12.34;
    EXPECT_TRUE(driven.ai_line(0).ends_with("\n stop time: 12.3"));
}

TEST(debug_ai_section, the_signal_line_needs_a_stop_ahead_and_a_signal)
{
    driven_vehicle driven;
    updatevalues_event signal;
    signal.name = "sig_a1";
    driven.add_records(1);
    driven.driver->SpeedTable[0].Event = &signal;
    driven.driver->first_signal_index = 0;
    // Any next velocity above zero is no stop, so the signal line is left out and the distances
    // move up to index 1.
    driven.driver->next_velocity = 0.5;
    EXPECT_TRUE(driven.ai_line(1).starts_with("Distances:"));
    driven.driver->next_velocity = 0.0;
    EXPECT_EQ(driven.ai_line(1), "Current signal: sig_a1");
    // An index of -1 stands for no signal, even though the stop ahead and the record are still
    // there.
    driven.driver->first_signal_index = -1;
    EXPECT_TRUE(driven.ai_line(1).starts_with("Distances:"));
}

TEST(debug_ai_section, distances_show_the_last_limit_switches_and_an_obstacle_nearer_than_5000_m)
{
    driven_vehicle driven;
    auto &d = *driven.driver;
    d.next_velocity_distance = 812.6;
    d.braking_distance = 240.0;
    // Figures are rounded to whole metres, so 812.6 becomes 813.
    EXPECT_EQ(driven.ai_line(1), "Distances:\n proximity: 813, braking: 240");

    driven.add_records(2);
    d.SpeedTable[0].Flags = speed_flag::active | speed_flag::track;
    // Only the second record is marked not_plain. It is also the last, so its distance feeds both
    // the last limit and the switches figure.
    d.SpeedTable[1].Flags = speed_flag::active | speed_flag::track | speed_flag::not_plain;
    // A distance of 10000 is shown as question marks, while 9999.4 is still printed, rounded to
    // 9999.
    for (auto const &[distance, text] : {std::pair{10000.0, ", last limit: ???"}, {9999.4, ", last limit: 9999"}}) {
        d.SpeedTable[1].Distance = distance;
        EXPECT_TRUE(contains(driven.ai_line(1), text)) << distance;
    }
    EXPECT_TRUE(contains(driven.ai_line(1), ", switches: 9999"));
    // At distance zero both extra figures vanish and the line is back to its short form.
    d.SpeedTable[1].Distance = 0.0;
    EXPECT_EQ(driven.ai_line(1), "Distances:\n proximity: 813, braking: 240");

    TDynamicObject car;
    car.Name = "car_\xB3";
    d.obstacle_vehicle = &car;
    // The bound is exclusive: an obstacle at exactly 5000 m is not shown.
    d.obstacle_distance = 5000.f;
    EXPECT_FALSE(contains(driven.ai_line(1), "obstacle"));
    d.obstacle_distance = 75.f;
    // The single-byte letter in the name comes out as a two-byte UTF-8 sequence.
    EXPECT_TRUE(driven.ai_line(1).ends_with("\n obstacle: 75 (car_\xC5\x82)"));
}

TEST(debug_ai_section, the_velocity_line_lists_only_the_restrictions_in_force)
{
    driven_vehicle driven;
    auto &d = *driven.driver;
    d.wanted_velocity = 80.0;
    d.next_velocity = 60.0;
    // A velocity of -1 means no restriction; with the track's limit also at -1 from the fixture,
    // the restrictions part is left out.
    d.passed_signal_velocity = d.section_velocity = d.road_velocity = d.stop_and_proceed_velocity = -1.0;
    driven.vehicle.Physics->SpeedKmh = 0.0;
    EXPECT_EQ(driven.ai_line(2), "Velocity:\n desired: 80, next: 60\n current: 0.00");
    d.road_velocity = 40.0;
    EXPECT_EQ(driven.ai_line(2), "Velocity:\n desired: 80, next: 60\n current: 0.00\n restrictions: 40 (road)");
    d.passed_signal_velocity = 100.0;
    driven.vehicle.Physics->TrackParams.VelMax = 70.0;
    // The order is fixed as signal, road, track, whichever was set first.
    EXPECT_TRUE(driven.ai_line(2).ends_with("\n restrictions: 100 (signal), 40 (road), 70 (track)"));
}

TEST(debug_ai_section, the_slope_marker_reads_the_raw_slope_and_the_figure_adds_a_thousandth)
{
    driven_vehicle driven;
    // The figure for 0.0045 is 0.0055, shown as 0.01, where the raw value would round to 0.00. The
    // marker stays flat at 0.01 and tilts at 0.02, its direction following the sign.
    for (auto const &[slope, text] : {std::pair{0.01, ", slope: 0.01 (-)"}, {0.02, ", slope: 0.02 (\\)"},
                                      {-0.02, ", slope: -0.02 (/)"}, {0.0045, ", slope: 0.01 (-)"}}) {
        driven.driver->grade_deceleration = slope;
        EXPECT_TRUE(contains(driven.ai_line(3), text)) << slope;
    }
}

TEST(debug_ai_section, the_brake_effort_factor_corrects_only_the_corrected_figure)
{
    driven_vehicle driven;
    auto &d = *driven.driver;
    d.wanted_acceleration = -0.5;
    d.deceleration_limit = -0.2;
    d.brake_delay = 2.0;
    d.brake_threshold = 0.1;
    driven.vehicle.Physics->SpeedKmh = 100.0;
    double const factor = d.BrakeEffortFactor();
    // Makes sure the factor shows: at 1.1 the corrected figure is already -0.55 against the
    // desired -0.50, while a factor near 1 could round to the same text.
    ASSERT_GT(factor, 1.1);
    std::string const line = driven.ai_line(3);
    EXPECT_TRUE(line.starts_with("Acceleration:\n desired: -0.50, corrected: " + to_string_fixed(-0.5 * factor, 2) + "\n"))
        << line;
    driven.vehicle.Physics->EimDemand = 0.5;
    d.diesel_percentage = 30;
    d.diesel_percentage_cap = 75;
    // The last figure is the demand of 0.5 as a percentage, after the driver's own value and its
    // cap.
    EXPECT_TRUE(driven.ai_line(3).ends_with("\n desired diesel percentage: 30/75/50"));
}

TEST(debug_ai_section, the_flags_line_names_each_set_bit_in_bit_order)
{
    driven_vehicle driven;
    driven.driver->Flags = 0;
    EXPECT_EQ(driven.ai().back().text, "Driving flags:");
    // 0x81 sets bits 0 and 7, named from the lowest up.
    driven.driver->Flags = 0x81;
    EXPECT_EQ(driven.ai().back().text, "Driving flags:\n StopCloser\n StopHere");
    // Bit 20 has a name and bit 21 has none, so the second adds no text.
    driven.driver->Flags = 0x100000 | 0x200000;
    EXPECT_EQ(driven.ai().back().text, "Driving flags:\n StopPointFound");
    EXPECT_EQ(driven.ai().size(), 6u);
}

TEST(debug_scan_table, rows_follow_the_record_count_up_to_thirty)
{
    // Rows are one fewer than the records, held between 1 and 30: 40 records give 30 rows, 5 give
    // 4 and 1 still gives 1. The size check adds one for the heading.
    for (auto const &[records, rows] : {std::pair{40, 30}, {5, 4}, {1, 1}}) {
        driven_vehicle driven;
        driven.add_records(records);
        auto const &lines = driven.scan();
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(rows + 1)) << records;
        EXPECT_EQ(lines[0].text, "Flags:       Dist:    Vel:  Name:");
        // A record left at its defaults shows as empty.
        EXPECT_EQ(lines[1].text, "Empty");
    }
    driven_vehicle empty;
    // With no records the message stands alone, without the heading.
    ASSERT_EQ(empty.scan().size(), 1u);
    EXPECT_EQ(empty.scan()[0].text, "(no points of interest)");
}

TEST(debug_scan_table, texts_are_shown_in_plain_letters_with_underscores_kept)
{
    driven_vehicle driven;
    updatevalues_event event;
    event.name = "stop_\xB3\xF3";
    driven.add_records(1);
    auto &record = driven.driver->SpeedTable[0];
    // The event flag goes with the event pointer set below; together they make the row show the
    // event's name.
    record.Flags = speed_flag::active | speed_flag::event;
    record.Event = &event;
    auto const &lines = driven.scan();
    ASSERT_EQ(lines.size(), 2u);
    // The two letters outside ASCII become l and o, and the underscore stays.
    EXPECT_TRUE(contains(lines[1].text, "stop_lo [")) << lines[1].text;
}
