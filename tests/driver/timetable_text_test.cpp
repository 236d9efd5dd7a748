// The timetable line of the driving panels: the next station with its arrival and departure.
#include <string>

#include <gtest/gtest.h>

#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "driver_fixture.h"

namespace {

using driver_test::driver_fixture;

// Compares the panel line that TimetableText builds from a timetable filled in by hand. The
// constructor makes row 1 the current one of two stops; the tests then change that row's times or
// the current stop and read the text again.
class timetable_text : public driver_fixture {
protected:
    timetable_text()
    {
        auto &timetable = driver.Timetable();
        timetable.stop_count = 2;
        timetable.current_stop = 1;
        timetable.next_station_name = "Gd\xb9sk"; // an 8-bit letter becomes its look-alike
    }
    TTimetableStop &stop() { return driver.Timetable().rows[1]; }

    TAutoDriver driver{false, nullptr, false};
};

TEST_F(timetable_text, arrival_and_departure_or_only_what_the_row_has)
{
    auto const name = to_ascii_printable("Gd\xb9sk");
    ASSERT_EQ(name, "Gdask");
    std::string const tenths = std::string(superscript_digits[5]);
    std::string const no_tenths = std::string(superscript_digits[0]); // a blank
    struct row {
        int arrival_hour;
        int departure_hour;
        std::string expected;
    };
    // An hour of -1 leaves out its part of the line. The minutes 31.5 show as 31 with a raised 5,
    // while 20.0 shows a blank in that place.
    row const rows[] = {
        {10, 11, name + "  przyj.10:20" + no_tenths + " odj.11:31" + tenths},
        {-1, 11, name + " odj.11:31" + tenths},
        {-1, -1, name},
    };
    stop().arrival_minute = 20.f;
    stop().departure_minute = 31.5f;
    for (auto const &r : rows) {
        stop().arrival_hour = r.arrival_hour;
        stop().departure_hour = r.departure_hour;
        EXPECT_EQ(driver.TimetableText(), r.expected) << r.arrival_hour << " " << r.departure_hour;
    }
}

TEST_F(timetable_text, the_end_of_the_route_shows_nothing)
{
    // With two stops, 3 is one past the last.
    driver.Timetable().current_stop = 3;
    ASSERT_EQ(driver.Timetable().NextStationName(), "[End of route]");
    EXPECT_EQ(driver.TimetableText(), "");
}

} // namespace
