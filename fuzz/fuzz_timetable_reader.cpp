// Fuzz target of the timetable reader: a start-time correction byte and a timetable file, then every progress query.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/file_resolver.h"
#include "driver/timetable.h"
#include "fuzz/fuzz_environment.h"
#include "scripting/python_value_set.h"

namespace {

constexpr std::size_t input_limit = 4u << 20;

bool prepare_environment()
{
    fuzz_support::enter_empty_directory();
    std::filesystem::create_directories("scenery");
    std::filesystem::create_directories("sounds/sip");
    return true;
}

// Runs during static initialisation, so the directories exist before the first input arrives.
bool const prepared = prepare_environment();

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void check_rows(TTimetable const &timetable)
{
    // The count is checked before the loop uses it as an index. The loop includes row 0 and row
    // stop_count, so 100 stops means 101 readable rows.
    require(timetable.stop_count >= 0 && timetable.stop_count <= 100);
    for (int row = 0; row <= timetable.stop_count; ++row) {
        auto const &stop = timetable.rows[static_cast<std::size_t>(row)];
        require(std::isfinite(stop.arrival_minute) && std::isfinite(stop.departure_minute));
        require(std::isfinite(stop.km_position) && std::isfinite(stop.section_speed));
    }
}

void check_export(TTimetable const &timetable)
{
    python_value_set values;
    timetable.ExportValues(values);
    auto const keys = values.texts.size() + values.floats.size() + values.ints.size();
    // An export holds 11 general keys and nine for each stop, spread over the three containers;
    // three stops give 11 + 27 = 38.
    require(keys == 11u + 9u * static_cast<std::size_t>(timetable.stop_count));
}

// Asks every progress question at each position, then moves on one stop. With two stops the loop
// runs five times, so the queries are also made after NextStop has been called more often than
// there are stops.
void walk(TTimetable &timetable)
{
    for (int step = 0; step <= timetable.stop_count + 2; ++step) {
        (void)timetable.IsStop();
        (void)timetable.IsPtStop();
        (void)timetable.IsMarkedStop();
        (void)timetable.CurrentPlatform();
        (void)timetable.IsTimeToDepart(12.0, 30.5);
        (void)timetable.SecondsToDeparture(12.0, 30.5);
        (void)timetable.CurrentStopAnnouncement();
        (void)timetable.NextStopAnnouncement();
        (void)timetable.UpdateStation(12, 30, 30, timetable.next_station_name);
        // The margin must stay a finite number even where no further stop remains.
        require(std::isfinite(timetable.DepartureMargin()));
        (void)timetable.NextStationName();
        timetable.NextStop();
    }
    (void)timetable.LastStopAnnouncement();
    (void)timetable.Relation();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    (void)prepared;
    if (size == 0 || size > input_limit) {
        return 0;
    }
    // The byte is read as signed, so corrections run from -128 to 127; 0xFF means -1.
    int const correction = static_cast<std::int8_t>(data[0]);
    {
        std::ofstream file("scenery/fuzz.txt", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<char const *>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    // The file was just rewritten under the same name, so cached lookups from the previous input
    // have to go before Load.
    clear_file_resolver_cache();
    TTimetable timetable("fuzz");
    (void)timetable.Load("scenery/", correction);
    // The result of Load is ignored on purpose of these checks: a timetable that failed to load
    // must satisfy them as well.
    check_rows(timetable);
    check_export(timetable);
    walk(timetable);
    // Matches the timetable against its own station names, with and without the prefix. It starts
    // at 1 because row 0 is not counted among the stops.
    for (int row = 1; row <= timetable.stop_count; ++row) {
        auto const station = timetable.rows[static_cast<std::size_t>(row)].station_name;
        (void)timetable.MatchPassengerStopPoint("PassengerStopPoint:" + station);
        (void)timetable.MatchPassengerStopPoint(station);
    }
    // Repeated because the number of exported keys must not depend on how far the walk has moved
    // the timetable.
    check_export(timetable);
    return 0;
}
