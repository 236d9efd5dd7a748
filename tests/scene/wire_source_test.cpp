// Traction power sources: reading, export, current delivery and the fast and slow trips.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/parser.h"
#include "scene/traction_power_source.h"
#include "tests/support/log_capture.h"

namespace {

// Checks a traction power source on its own, mostly by building it from the text of a node body
// and then calling it directly. LoadCurrent() adds a load to the admittance of the running step
// and returns that load's share of the current, and Update() closes the step, passes the
// admittance on and runs the trip timers. The trip tests therefore set DrawnCurrent by hand and
// let Update() find the overload.
std::unique_ptr<TTractionPowerSource> make_source(std::string const &body)
{
    scene::node_header header;
    header.name = "sub";
    auto source = std::make_unique<TTractionPowerSource>(header);
    cParser parser(body, cParser::source_kind::text);
    source->Load(parser);
    return source;
}

TEST(wire_source, reads_the_first_flag_word_and_the_resistance_floor)
{
    struct row {
        char const *tail;
        double resistance_text;
        bool section;
        bool regenerative;
        double resistance;
    };
    // Only the first word after the numbers counts, so the order of the two flags decides which
    // one is set. A resistance of 0.05 or 0 becomes 0.2 while 0.1 is kept: a value that is too low
    // is replaced by 0.2, not raised to 0.1.
    row const cases[] = {
        {"section recuperation end", 0.2, true, false, 0.2},
        {"recuperation section end", 0.2, false, true, 0.2},
        {"end", 0.05, false, false, 0.2},
        {"end", 0.1, false, false, 0.1},
        {"", 0.0, false, false, 0.2}, // the text ends with the numbers
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.tail);
        auto const source = make_source("1 2 3 3000 7 " + std::to_string(c.resistance_text) + " 400 1 3 60 " + c.tail);
        EXPECT_EQ(source->IsSection, c.section);
        EXPECT_EQ(source->Regenerative, c.regenerative);
        EXPECT_DOUBLE_EQ(source->InternalResistance, c.resistance);
        EXPECT_EQ(source->location, glm::dvec3(1, 2, 3));
        EXPECT_EQ(source->RatedVoltage, 3000.0);
        EXPECT_EQ(source->AuxValue, 7.0);
        EXPECT_EQ(source->CurrentLimit, 400.0);
        EXPECT_EQ(source->FastTripLimit, 3);
        EXPECT_EQ(source->SlowTripTime, 60.0);
    }
}

TEST(wire_source, body_after_the_flag_word_is_skipped_up_to_end)
{
    cParser parser("0 0 0 3000 0 0.2 400 1 3 60 recuperation section junk end next", cParser::source_kind::text);
    scene::node_header header;
    TTractionPowerSource source(header);
    source.Load(parser);
    // The word after "end" must still be there for the caller, so Load() may not read past its own
    // node.
    EXPECT_EQ(parser.take_string(), "next");
}

TEST(wire_source, exports_what_it_reads)
{
    auto const source = make_source("1.5 2 -3 3000 7 0.3 400 1.5 4 90 recuperation end");
    std::ostringstream text;
    source->export_body(text);
    EXPECT_EQ(text.str(), "tractionpowersource 1.5 2 -3 3000 7 0.3 400 1.5 4 90 recuperation end\n");
    source->IsSection = true;
    source->Regenerative = false;
    // Empties the stream, since otherwise the second comparison would see both exported lines.
    text.str("");
    source->export_body(text);
    EXPECT_EQ(text.str(), "tractionpowersource 1.5 2 -3 3000 7 0.3 400 1.5 4 90 section end\n");
}

TEST(wire_source, current_rests_on_the_previous_step)
{
    auto source = make_source("0 0 0 3000 0 0.2 4000 1 3 60 end");
    // after a step without loads nearly nothing is drawn, but the share is about V / R
    auto const first = source->LoadCurrent(10.0);
    EXPECT_NEAR(source->DrawnCurrent, 3000.0 * 1e-10, 1e-12);
    EXPECT_NEAR(first, 300.0, 1e-3);
    source->Update(0.01);
    EXPECT_FALSE(source->FastTripped);
    EXPECT_NEAR(source->PreviousAdmittance, 0.1 + 1e-10, 1e-15);
    auto const second = source->LoadCurrent(10.0);
    // With the 10 ohm load counted the source draws 3000 / (10 + 0.2), about 294.1 A, and the only
    // load gets all of it.
    EXPECT_NEAR(source->DrawnCurrent, 3000.0 / (1.0 / (0.1 + 1e-10) + 0.2), 1e-6);
    EXPECT_NEAR(second, source->DrawnCurrent, 1e-6);
    // loads that returned energy raise the voltage
    source->PreviousAdmittance = -0.1;
    source->LoadCurrent(10.0);
    EXPECT_NEAR(source->DrawnCurrent, static_cast<float>(3000.0 * 1.083) / (-10.0 + 0.2), 1e-6);
}

TEST(wire_source, zero_or_nonfinite_load_adds_no_admittance)
{
    auto source = make_source("0 0 0 3000 0 0.2 4000 1 3 60 end");
    // One source serves all three values, so admittance wrongly added by one of them would also
    // show in the next.
    for (double const resistance : {0.0, std::nan(""), static_cast<double>(INFINITY)}) {
        SCOPED_TRACE(resistance);
        EXPECT_EQ(source->LoadCurrent(resistance), 0.0);
        EXPECT_EQ(source->Admittance, 1e-10);
    }
    // a total resistance of nothing draws nothing
    source->PreviousAdmittance = -5.0;
    source->InternalResistance = 0.2;
    source->LoadCurrent(10.0);
    EXPECT_EQ(source->DrawnCurrent, 0.0);
}

// Steps an overloaded source until it delivers again; returns the time it was off.
double trip_duration(TTractionPowerSource &source, double dt)
{
    // One ampere over the limit is enough to trip at the next Update().
    source.DrawnCurrent = source.CurrentLimit + 1.0;
    source.Update(dt);
    // The update that trips the source already counts as time off.
    double off = dt;
    // The 1000 s bound keeps a source that never recovers from hanging the test.
    while (source.tripped() && off < 1000.0) {
        source.Update(dt);
        off += dt;
    }
    return off;
}

TEST(wire_source, three_fast_trips_then_a_slow_one)
{
    test_support::log_capture log;
    auto source = make_source("0 0 0 3000 0 0.2 100 1 3 60 end");
    double const dt = 0.1;
    for (int trip = 1; trip <= 3; ++trip) {
        SCOPED_TRACE(trip);
        auto const off = trip_duration(*source, dt);
        EXPECT_GT(off, 1.0);
        EXPECT_LT(off, 1.0 + 2 * dt + 1e-9);
        EXPECT_EQ(source->TripCount, trip);
    }
    // The three fast trips allowed by the body are used up, so this fourth overload must start the
    // 60 s trip.
    source->DrawnCurrent = 101.0;
    source->Update(dt);
    EXPECT_TRUE(source->SlowTripped);
    double off = dt;
    while (source->SlowTripped) {
        source->Update(dt);
        off += dt;
    }
    EXPECT_GT(off, 60.0);
    EXPECT_LT(off, 60.0 + 2 * dt);
    // The count starts afresh after a slow trip, so three fast trips are allowed again.
    EXPECT_EQ(source->TripCount, 0);
    // the fast trip of the same overload ends one step later
    EXPECT_TRUE(source->FastTripped);
    source->Update(dt);
    EXPECT_FALSE(source->FastTripped);

    std::string const fast = "Power overload: \"sub\" disabled for 1.000000s";
    std::string const slow = "Power overload: \"sub\" disabled for 60.000000s";
    EXPECT_EQ(log.count(fast), 3u);
    EXPECT_EQ(log.count(slow), 1u);
    // Four lines in all: the fourth overload sets both trip flags but is reported only as the slow
    // one.
    EXPECT_EQ(log.lines().size(), 4u);
}

TEST(wire_source, a_tripped_source_delivers_nothing_and_a_low_load_holds_it)
{
    auto source = make_source("0 0 0 3000 0 0.2 100 1 3 60 end");
    source->FastTripped = true;
    source->TripTimer = 0.5;
    EXPECT_EQ(source->LoadCurrent(500.0), 0.0);
    EXPECT_EQ(source->TripTimer, 0.5);
    // Both loads get nothing, but the 50 ohm one also sets the timer back to 0 and so holds the
    // trip, which the 500 ohm load does not.
    EXPECT_EQ(source->LoadCurrent(50.0), 0.0);
    EXPECT_EQ(source->TripTimer, 0.0);
    // Loads asked for during a trip are not counted, so only the base admittance remains.
    EXPECT_EQ(source->Admittance, 1e-10);
}

TEST(wire_source, a_name_with_format_marks_is_written_as_text)
{
    test_support::log_capture log;
    scene::node_header header;
    // Used as a printf format, this name would make %s and %n act on arguments that do not exist.
    // It has to reach the log unchanged.
    header.name = "%s%n";
    TTractionPowerSource source(header);
    source.CurrentLimit = 1.0;
    source.DrawnCurrent = 2.0;
    // Load() was not called, so the 1 s in the expected line is the source's default fast trip
    // time.
    source.Update(0.1);
    EXPECT_EQ(log.count("Power overload: \"%s%n\" disabled for 1.000000s"), 1u);
}

} // namespace
