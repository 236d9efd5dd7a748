// The "Vehicle AI" and "Vehicle Scan Table" lines.
#include "ui/debug_ai_section.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "core/settings.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "events/basic_event.h"
#include "physics/vehicle_physics.h"
#include "ui/vehicle_status_text.h"
#include "vehicle/dynamic_object.h"

namespace {

// Builds text lines from an automatic driver's current state and appends them to the caller's
// vector, neither clearing that vector nor changing the driver. The first entry point formats one
// entry per topic through small string builders; several of these embed line breaks, so a single
// entry can cover many rows on screen. The second lists the speed table, one entry per record,
// under a heading. Both add their text through one helper that gives it the interface text colour,
// and nothing is kept between calls.
std::array<std::pair<int, char const *>, 21> const driving_flag_names{{
    {1, "StopCloser"}, {2, "StopPoint"}, {4, "Active"}, {8, "Press"}, {16, "Connect"}, {32, "Primary"},
    {64, "Late"}, {128, "StopHere"}, {256, "StartHorn"}, {512, "StartHornNow"}, {1024, "StartHornDone"},
    {2048, "Oerlikons"}, {4096, "IncSpeed"}, {8192, "TrackEnd"}, {16384, "SwitchFound"},
    {32768, "GuardSignal"}, {65536, "Visibility"}, {131072, "DoorOpened"}, {262144, "PushPull"},
    {524288, "SignalFound"}, {1048576, "StopPointFound"}}};

void add(std::vector<text_line> &lines, std::string text) {
    lines.push_back({std::move(text), global_settings().uitextcolor});
}

// The nearest signal of the speed table, or none.
basic_event const *current_signal(TAutoDriver const &driver) {
    auto const index = driver.first_signal_index;
    // The index is signed and may point nowhere, so both ends are tested before the cast to an
    // unsigned type. The entry's Event pointer is handed on untested, which is why the caller
    // checks for null in either case.
    if (index < 0 || index >= static_cast<std::int64_t>(driver.SpeedTable.size())) {
        return nullptr;
    }
    return driver.SpeedTable[static_cast<std::size_t>(index)].Event;
}

std::string order_line(TAutoDriver const &driver) {
    std::string text = global_translation_table().lookup("Current order: [") + to_string_int(driver.order_index) +
                       "] " + TAutoDriver::OrderName(driver.CurrentOrder());
    // The stop time appears only while the clock is negative, and without its sign: -12.5 prints
    // as 12.5, while zero or more leaves the row out.
    if (driver.stop_wait_clock < 0.0) {
        text += global_translation_table().lookup("\n stop time: ") + to_string_fixed(std::abs(driver.stop_wait_clock), 1);
    }
    return text;
}

std::string distances_line(TAutoDriver const &driver) {
    auto &translation = global_translation_table();
    std::string text = translation.lookup("Distances:\n proximity: ") + to_string_fixed(driver.next_velocity_distance, 0) +
                       translation.lookup(", braking: ") + to_string_fixed(driver.braking_distance, 0);
    double const last_limit = driver.LastLimitDistance();
    if (last_limit > 0.0) {
        text += translation.lookup(", last limit: ") + (last_limit < 10000.0 ? to_string_fixed(last_limit, 0) : "???");
    }
    double const switches = driver.SwitchesAheadDistance();
    if (switches > 0.0) {
        text += translation.lookup(", switches: ") + to_string_fixed(switches, 0);
    }
    // compared as the driver keeps it: the reset value 10000 and 5000 itself stay out
    if (driver.ObstacleDistance() < 5000.f && driver.obstacle_vehicle != nullptr) {
        text += translation.lookup("\n obstacle: ") + to_string_fixed(driver.ObstacleDistance(), 0) + " (" +
                win1250_to_utf8(driver.obstacle_vehicle->Name) + ")";
    }
    return text;
}

std::string velocity_line(TAutoDriver const &driver, TVehiclePhysics const &physics) {
    auto &translation = global_translation_table();
    // The 0.001 added to the current speed lifts a tiny negative value above zero: -0.0004 becomes
    // 0.0006 and so prints without a minus sign.
    std::string text = translation.lookup("Velocity:\n desired: ") + to_string_fixed(driver.wanted_velocity, 0) +
                       translation.lookup(", next: ") + to_string_fixed(driver.next_velocity, 0) +
                       translation.lookup("\n current: ") + to_string_fixed(physics.SpeedKmh + 0.001, 2);
    std::array<std::pair<double, char const *>, 5> const restrictions{{
        {driver.passed_signal_velocity, "signal"},
        {driver.section_velocity, "limit"},
        {driver.road_velocity, "road"},
        {driver.stop_and_proceed_velocity, "restricted"},
        {physics.TrackParams.VelMax, "track"}}};
    std::string joined;
    for (auto const &[speed, label] : restrictions) {
        // A negative speed means that source sets no restriction; 0 is a real one and stays. With
        // -1, 60, -1, -1 and 80 in table order, the untranslated result is "60 (limit), 80
        // (track)".
        if (speed < 0.0) {
            continue;
        }
        joined += (joined.empty() ? "" : ", ") + to_string_fixed(speed, 0) + " (" + translation.lookup(label) + ")";
    }
    if (!joined.empty()) {
        text += translation.lookup("\n restrictions: ") + joined;
    }
    return text;
}

// Works on the deceleration caused by the grade, so a positive value gets the downward-leaning
// stroke. Both bounds are strict: 0.01 and -0.01 themselves still count as level.
char const *slope_marker(double slope) {
    return slope > 0.01 ? "\\" : slope < -0.01 ? "/" : "-";
}

std::string acceleration_line(TAutoDriver const &driver) {
    auto &translation = global_translation_table();
    double const slope = driver.grade_deceleration;
    // A driver without a PowerMover shows a demand of 0. The factor 100.4 below turns the fraction
    // into a percentage with a slight upward bias: 0.5 gives 50.2 and 1.0 gives 100.4, shown
    // without decimals.
    double const demand = driver.PowerMover != nullptr ? driver.PowerMover->EimDemand : 0.0;
    return translation.lookup("Acceleration:\n desired: ") + to_string_fixed(driver.wanted_acceleration, 2) +
           translation.lookup(", corrected: ") + to_string_fixed(driver.wanted_acceleration * driver.BrakeEffortFactor(), 2) +
           translation.lookup("\n current: ") + to_string_fixed(driver.consist_acceleration + 0.001, 2) +
           translation.lookup(", slope: ") + to_string_fixed(slope + 0.001, 2) + " (" + slope_marker(slope) + ")" +
           translation.lookup("\n desired diesel percentage: ") + to_string_int(driver.diesel_percentage) + "/" +
           to_string_int(driver.diesel_percentage_cap) + "/" + to_string_fixed(demand * 100.4, 0);
}

// The two delays are printed as separate terms joined by a plus sign, not as their sum, so each
// can be read on its own.
std::string brakes_line(TAutoDriver const &driver) {
    auto &translation = global_translation_table();
    return translation.lookup("Brakes:\n highest pressure: ") + to_string_fixed(driver.brake_cylinder_max, 2) +
           (driver.brakes_released ? translation.lookup(" (all brakes released)") : std::string()) +
           translation.lookup("\n activation threshold: ") + to_string_fixed(driver.brake_threshold, 2) +
           translation.lookup(", delays: ") + to_string_fixed(driver.brake_delay, 2) + " + " +
           to_string_fixed(driver.reaction_time, 2) + translation.lookup("\n virtual brake position: ") +
           to_string_fixed(driver.brake_wanted, 2) + translation.lookup("\n test stage: ") +
           to_string_int(driver.brake_test_state) + translation.lookup(", applied at: ") +
           to_string_fixed(driver.brake_test_start, 0) + translation.lookup(", release at: ") +
           to_string_fixed(driver.brake_test_release_start, 0) + translation.lookup(", done at: ") +
           to_string_fixed(driver.brake_test_release_time, 0);
}

// Gives every set bit that has a name its own row, in table order: 5 is 1 + 4 and lists
// "StopCloser" and "Active". Bits without a table entry are passed over, and with no flag set the
// heading stands alone.
std::string flags_line(int flags) {
    std::string text = global_translation_table().lookup("Driving flags:");
    for (auto const &[bit, name] : driving_flag_names) {
        if ((flags & bit) != 0) {
            text += std::string("\n ") + name;
        }
    }
    return text;
}

} // namespace

void add_debug_ai_lines(TAutoDriver const &driver, TVehiclePhysics const &physics, std::vector<text_line> &lines) {
    add(lines, order_line(driver));
    auto const *signal = current_signal(driver);
    // The signal is named only when the next velocity is exactly 0 and the speed table yields an
    // event for it.
    if (driver.next_velocity == 0.0 && signal != nullptr) {
        add(lines, global_translation_table().lookup("Current signal: ") + to_ascii_printable(signal->name));
    }
    add(lines, distances_line(driver));
    add(lines, velocity_line(driver, physics));
    add(lines, acceleration_line(driver));
    add(lines, brakes_line(driver));
    add(lines, flags_line(driver.Flags));
}

void add_debug_scan_table_lines(TAutoDriver const &driver, std::vector<text_line> &lines) {
    // Position of the heading about to be added. The caller's vector may already hold lines, so
    // the heading need not be the first one.
    std::size_t const header = lines.size();
    add(lines, global_translation_table().lookup("Flags:       Dist:    Vel:  Name:"));
    auto const records = static_cast<std::int64_t>(driver.SpeedTable.size());
    // One fewer than the record count, kept within 0 to 30: 5 records give 4 rows and 100 give 30.
    // Signed arithmetic matters here, since an empty table makes the difference -1.
    std::int64_t const rows = std::clamp<std::int64_t>(records - 1, 0, 30);
    bool any = false;
    // Index 0 is asked for even when the row count is 0, so a table with a single record still
    // gets its row.
    for (std::int64_t index = 0; index == 0 || index < rows; ++index) {
        std::string const text = driver.SpeedTableEntryText(index);
        // The first empty text ends the listing; later records are not looked at.
        if (text.empty()) {
            break;
        }
        add(lines, to_ascii_printable(text));
        any = true;
    }
    // With no row added, the column heading is replaced by the message instead of standing over
    // nothing.
    if (!any) {
        lines[header].text = global_translation_table().lookup("(no points of interest)");
    }
}
