// The vehicle-side value events: putvalues hands a command to a vehicle, whois reports on a vehicle into cells.
#include "events/input_events.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <utility>

#include "core/number_text.h"
#include "core/parser.h"
#include "core/utilities.h"
#include "core/word_text.h"
#include "driver/auto_driver.h"
#include "events/memcell.h"
#include "events/value_event_words.h"
#include "physics/vehicle_physics.h"
#include "scene/scratch_data.h"
#include "vehicle/dynamic_object.h"

using namespace value_event_words;

namespace {

// The command kinds a putvalues text can carry; unlike a cell's, only these make the event passive.
command_kind classify_put_command(std::string &text)
{
    // The prefix stays in the text. The caller's string is edited in place, so the shortened,
    // transliterated form is also what gets logged, sent and exported:
    // "PassengerStopPoint:Abc#note" becomes "PassengerStopPoint:Abc".
    constexpr std::string_view stop_point = "PassengerStopPoint:";
    if (text.starts_with(stop_point)) {
        // What follows '#' is a note for the scenery author, not part of the station name.
        if (auto const hash = text.find('#'); hash != std::string::npos) {
            text.erase(hash);
        }
        transliterate_polish(text);
        return cm_passenger_stop_point;
    }
    // These must match the whole text with its case: "SetVelocity" is recognized, "setvelocity" is
    // not. This is why the reader fetches the text with its case kept.
    constexpr std::array<std::pair<std::string_view, command_kind>, 6> whole_texts{{
        {"SetVelocity", cm_set_velocity},
        {"RoadVelocity", cm_road_velocity},
        {"SectionVelocity", cm_section_velocity},
        {"ShuntVelocity", cm_shunt_velocity},
        {"OutsideStation", cm_outside_station},
        {"CabSignal", cm_cab_signal},
    }};
    for (auto const &[word, kind] : whole_texts) {
        if (text == word) {
            return kind;
        }
    }
    return cm_unknown;
}

// The driver the 32 and 16 reports ask: the vehicle's own when it drives, else its train's.
TAutoDriver *reporting_driver(TDynamicObject const &vehicle)
{
    if (vehicle.Driver != nullptr && vehicle.Driver->is_driving()) {
        return vehicle.Driver.get();
    }
    // May be null, so callers check the result before asking it anything.
    return vehicle.ControllingDriver;
}

char const *yes_no(bool value)
{
    return value ? "yes" : "no";
}

// Result of one whois query: the text and both values go to the memory cells, while the logged
// string describes the same facts for the log.
struct whois_report {
    std::string text;
    double value1 = 0.0;
    double value2 = 0.0;
    std::string logged;
};

// One report for the mode; false when the mode's facts are not there (the plain train report
// without a driving driver of the vehicle's own).
bool make_report(std::uint32_t mode, TDynamicObject const &vehicle, whois_report &report)
{
    auto const *physics = vehicle.Physics.get();
    // Bits are tested from 32 down, and the first one set decides the report; within 32 and 16,
    // bit 8 picks the variant. Mode 40 (32 + 8) gives the next station, 24 (16 + 8) the vehicle
    // type, and 48 (32 + 16) just the name. The lowest three bits play no part here.
    if ((mode & 32) != 0) {
        if ((mode & 8) != 0) {
            auto const *driver = reporting_driver(vehicle);
            report.text = driver != nullptr ? driver->Timetable().NextStationName() : std::string("none");
            report.value2 = driver != nullptr && driver->StopsAtNextStation() ? 1.0 : 0.0;
            report.logged = "[next station: " + report.text + "], [X], [stop at next station: " +
                            yes_no(report.value2 != 0.0) + "]";
        } else {
            report.text = vehicle.Name;
            // [X] marks a value this report does not supply; both numbers stay 0.
            report.logged = "[name: " + report.text + "], [X], [X]";
        }
        return true;
    }
    if ((mode & 16) != 0) {
        if ((mode & 8) != 0) {
            auto const *driver = reporting_driver(vehicle);
            report.text = physics != nullptr ? physics->TypeName : std::string();
            // With no driver to ask, -1 stands in for both numbers, which keeps that case apart
            // from a reading of 0.
            report.value1 = driver != nullptr ? driver->BrakeLevel() : -1.0;
            report.value2 = driver != nullptr ? static_cast<double>(driver->ObstacleDistance()) : -1.0;
            report.logged = "[type: " + report.text + "], [consist brake level: " + two_decimals(report.value1) +
                            "], [obstacle distance: " + two_decimals(report.value2) + " m]";
        } else {
            report.text = physics != nullptr ? physics->LoadName : std::string();
            report.value1 = physics != nullptr ? physics->LoadAmount : 0.0;
            report.value2 = physics != nullptr ? physics->MaxLoad : 0.0;
            report.logged = "[load type: " + report.text + "], [current load: " + two_decimals(report.value1) +
                            "], [max load: " + two_decimals(report.value2) + "]";
        }
        return true;
    }
    if ((mode & 8) != 0) {
        // Maps a direction of 0 to -1 and a direction of 1 to 1.
        int const direction = 2 * vehicle.Direction - 1;
        report.text = vehicle.Destination;
        report.value1 = direction;
        report.value2 = physics != nullptr ? physics->PWR : 0.0;
        report.logged = "[destination: " + report.text + "], [direction: " + to_string_int(direction) +
                        "], [engine power: " + two_decimals(report.value2) + "]";
        return true;
    }
    // Only the vehicle's own driver counts here, with no fallback to the train's driver as in
    // reporting_driver. In a wagon without one the report fails and the cells keep their contents.
    auto const *driver = vehicle.Driver.get();
    if (driver == nullptr || !driver->is_driving()) {
        return false;
    }
    // With 10 stations in the count and an index of 4, 6 are left.
    int const stations_left = driver->StationCount() - driver->StationIndex();
    report.text = driver->Timetable().TrainName;
    report.value1 = stations_left;
    report.value2 = driver->StopsAtNextStation() ? 1.0 : 0.0;
    report.logged = "[train: " + report.text + "], [stations left: " + to_string_int(stations_left) +
                    "], [stop at next station: " + yes_no(driver->StopsAtNextStation()) + "]";
    return true;
}

} // namespace

// ---------------------------------------------------------------- putvalues_event

double putvalues_event::input_value(int index) const
{
    // Odd indexes give the first value and even ones, 0 included, the second.
    return index % 2 != 0 ? value1 : value2;
}

void putvalues_event::deserialize_type(cParser &input, scene::scratch_data &scratch)
{
    glm::dvec3 position{0.0};
    bool complete = true;
    // Stops at the first missing coordinate and leaves the tail keyword current for the common
    // reader. Axes not read stay 0, and the location is still set below.
    for (int axis = 0; axis < 3 && complete; ++axis) {
        complete = !ends_reading(next_word(input));
        if (complete) {
            pop_number(input, position[axis]);
        }
    }
    if (!scratch.origins.empty()) {
        // Coordinates are written relative to the innermost origin in force, so it is added before
        // they are stored.
        position += scratch.origins.top();
    }
    location = position;
    if (!complete) {
        return;
    }
    auto token = next_text(input);
    if (ends_reading(token)) {
        return;
    }
    text = text_from_word(token);
    command = classify_put_command(text);
    // The flag is only ever raised here; an unknown command leaves it as it was.
    if (command != cm_unknown) {
        passive = true;
    }
    for (double *value : {&value1, &value2}) {
        token = next_word(input);
        if (ends_reading(token)) {
            return;
        }
        // "none" keeps the value's present content but still takes up its place: "none 40" leaves
        // value1 alone and sets value2 to 40.
        if (token != "none") {
            pop_number(input, *value);
        }
    }
    // Reached only when both values were present. It moves past the second one, so the common
    // reader finds the next word current, as it does after the early returns.
    next_word(input);
}

void putvalues_event::run_type()
{
    log_line("Type: PutValues - [" + text + "] [" + two_decimals(value1) + "] [" + two_decimals(value2) + "]");
    if (activator == nullptr) {
        return;
    }
    // Converts the scenery position to the axis order used for vehicle commands: x is negated, and
    // y and z change places. A location of (10, 2, 30) is sent as (-10, 30, 2).
    glm::dvec3 const vehicle_location{-location.x, location.z, location.y};
    auto *driver = activator->Driver.get();
    // The vehicle's own driver has priority, whether or not it is driving. The train's driver is
    // considered only when there is none.
    if (driver == nullptr && activator->ControllingDriver != nullptr && !text.starts_with("Load=") &&
        !text.starts_with("UnLoad=")) {
        // Loading commands stay with the vehicle itself; the rest go to its train's driver.
        driver = activator->ControllingDriver;
    }
    if (driver != nullptr) {
        // The log names the vehicle the driver belongs to, which can differ from the one that set
        // off the event.
        auto const &driver_vehicle = driver->Vehicle != nullptr ? driver->Vehicle->Name : activator->Name;
        log_line(" Vehicle: [" + driver_vehicle + "]");
        driver->ReceiveCommand(text, value1, value2, vehicle_location, 8);
        return;
    }
    log_line(" Vehicle: [" + activator->Name + "]");
    // With no driver to take it, the command is queued on the vehicle's physics; a vehicle without
    // physics gets just the log line.
    if (activator->Physics != nullptr) {
        activator->Physics->QueueExternalCommand(text, value1, value2, vehicle_location);
    }
}

void putvalues_event::export_type(std::ostream &stream) const
{
    // Written in the order deserialize_type reads: position, text, then both values. The position
    // already includes the origin added on reading, and a value read as "none" is written as its
    // number.
    for (int axis = 0; axis < 3; ++axis) {
        write_shortest(stream, location[axis]);
        stream << ' ';
    }
    write_text_word(stream, text);
    stream << ' ';
    write_shortest(stream, value1);
    stream << ' ';
    write_shortest(stream, value2);
    stream << ' ';
}

// ---------------------------------------------------------------- whois_event

void whois_event::init()
{
    // The targets are memory cells; run_type skips those that have no cell.
    bind_memcell_targets();
}

void whois_event::deserialize_type(cParser &input, scene::scratch_data & /*scratch*/)
{
    bool first = true;
    // Only the first word is used. Further words are read and dropped until a tail keyword or the
    // end of input, so that the common reader resumes at the right token.
    for (auto token = next_word(input); !ends_reading(token); token = next_word(input)) {
        if (first) {
            // Kept as the signed number read: a negative mode must write back as itself.
            flags = static_cast<std::uint32_t>(parse_int_or_default(token, 7));
            first = false;
        }
    }
}

void whois_event::run_type()
{
    if (activator == nullptr) {
        return;
    }
    // Built once before the loop, so that every target cell receives the same facts.
    whois_report report;
    if (!make_report(flags, *activator, report)) {
        return;
    }
    for (auto const &target : targets) {
        auto *cell = target_cell(target);
        if (cell == nullptr) {
            continue;
        }
        // The low three bits are passed to the cell, while the higher ones chose the report. Mode
        // 13 (8 + 5) makes the destination report and hands 5 to the cell.
        cell->UpdateValues(report.text, report.value1, report.value2, static_cast<int>(flags & 7));
        log_line("Type: WhoIs (" + std::to_string(flags) + ") - " + report.logged);
    }
}

void whois_event::export_type(std::ostream &stream) const
{
    // The cast restores the sign: -1 is held as 4294967295 and written as -1.
    stream << static_cast<std::int32_t>(flags) << ' ';
}
