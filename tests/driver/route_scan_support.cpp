// The route-scan test world: the fixture graph read through the scenery snippet reader, and a consist.
#include "route_scan_support.h"

#include "core/settings.h"
#include "events/basic_event.h"
#include "scene/track.h"
#include "tests/support/scenery_snippet.h"
#include "vehicle/dynamic_object.h"

namespace driver_test {

trace_fixture::trace_fixture()
{
    global_settings().debuglog = 2 | 8;
    scenery_snippet::reader reader;
    reader.load_file((std::filesystem::path(ZQ_TEST_DIR) / "data" / "trace.scn").string());
    scenery_snippet::first_init();
}

// Sets the driver pointer that trace, records_of and event_record dereference without a check, so
// a test calls place first. The entries must not be empty, because front() needs a vehicle.
TAutoDriver &trace_fixture::place(std::vector<consist_entry> const &entries, std::string const &track_name,
                                  double offset)
{
    auto const vehicles = consist(entries, track_name, offset);
    driver = &driver_of(vehicles.front());
    // A direction already set is kept; 0 becomes 1.
    if (driver->TravelDirection == 0) {
        driver->TravelDirection = 1;
    }
    return *driver;
}

void trace_fixture::trace(double distance)
{
    // Zeroing the direction makes TableCheck start over. A test that calls TableCheck directly
    // keeps the existing table and has it updated instead.
    driver->traced_direction = 0;
    driver->TableCheck(distance);
}

std::vector<std::size_t> trace_fixture::records_of(std::string const &track_name) const
{
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < driver->SpeedTable.size(); ++i) {
        auto const &record = driver->SpeedTable[i];
        if ((record.Flags & speed_flag::active) != 0 && (record.Flags & speed_flag::track) != 0 &&
            record.Track != nullptr && record.Track->name == track_name) {
            found.push_back(i);
        }
    }
    return found;
}

// Returns the first match or null and, unlike records_of, does not ask for the active bit. The
// pointer leads into SpeedTable, so look the record up again after another TableCheck.
TSpeedRecord const *trace_fixture::event_record(std::string const &event_name) const
{
    for (auto const &record : driver->SpeedTable) {
        if ((record.Flags & speed_flag::event) != 0 && record.Event != nullptr && record.Event->name == event_name) {
            return &record;
        }
    }
    return nullptr;
}

} // namespace driver_test
