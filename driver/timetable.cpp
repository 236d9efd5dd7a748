// Timetable progress and queries over the stop rows, the station announcements and the exported values.
#include "driver/timetable.h"

#include <algorithm>

#include "core/file_resolver.h"
#include "core/utilities.h"
#include "scripting/python_value_set.h"

// Tracks how far a train has come through its numbered rows and answers questions about the stop
// it is at. Row numbers start at 1, and the current index, the row count and the expected station
// name are the shared state. UpdateStation accepts a station and moves the expected name and speed
// on, while the index waits for a separate NextStop; MatchPassengerStopPoint sets index, name and
// speed together. Queries on the current stop go through current, which gives null outside the
// table.
TTimetable::TTimetable(std::string const &train_name) { Reset(train_name); }

void TTimetable::Reset(std::string const &train_name)
{
    TrainName = train_name;
    stop_count = 0;
    current_stop = 0;
    current_row = 0;
    next_station_name = "nowhere";
    departure_margin = 0.0;
    km_direction = 1;
    relation_from.clear();
    relation_to.clear();
    // Rows must go back to their defaults: the reader appends to the track data, and a row it
    // leaves without times has to read as -1.
    std::fill(rows.begin(), rows.end(), TTimetableStop{});
    timetable_speed = 100.0;
    braking_mass_ratio = 0.0;
    engine_type.clear();
    engine_load = 0.0;
}

std::string TTimetable::NextStationName() const { return past_end() ? "[End of route]" : next_station_name; }

std::string TTimetable::Relation() const
{
    if (relation_from.empty() || relation_to.empty()) {
        return {};
    }
    return relation_from + " - " + relation_to;
}

bool TTimetable::IsStop() const
{
    // Past the end counts as a stop; a negative index, for which current gives null, does not.
    if (past_end()) {
        return true;
    }
    auto const *stop = current();
    return stop != nullptr && stop->arrival_hour >= 0;
}

int TTimetable::CurrentPlatform() const
{
    auto const *stop = current();
    // -1 stands both for a row without a platform and for no current row.
    return stop != nullptr ? stop->platform : -1;
}

double TTimetable::SecondsToDeparture(double hour, double minute) const
{
    // The index is checked against the array, not against stop_count: an unfilled row has arrival
    // hour -1 and gives 0 below.
    if (current_row < 0 || current_row >= max_rows) {
        return 0.0;
    }
    auto const &row = rows[static_cast<std::size_t>(current_row)];
    if (row.arrival_hour < 0) {
        return 0.0;
    }
    return clock_difference_minutes(hour, minute, row.departure_hour, row.departure_minute) * 60.0;
}

sound_source TTimetable::CurrentStopAnnouncement() const
{
    auto const *stop = current();
    return stop != nullptr ? stop->announcement : sound_source{2, 50.f};
}

sound_source TTimetable::LastStopAnnouncement() const
{
    // With no rows this reads row 0, which LoadAnnouncements does not touch.
    return rows[static_cast<std::size_t>(std::clamp(stop_count, 0, max_rows - 1))].announcement;
}

sound_source TTimetable::NextStopAnnouncement() const
{
    // The search starts with the current row itself, so a train at a stop gets that stop's
    // announcement; rows without an arrival time are skipped.
    for (int row = std::max(current_stop, 0); row <= std::min(stop_count, max_rows - 1); ++row) {
        if (rows[static_cast<std::size_t>(row)].arrival_hour >= 0) {
            return rows[static_cast<std::size_t>(row)].announcement;
        }
    }
    return sound_source{2, 50.f};
}

void TTimetable::FillSectionSpeeds(int row, double speed)
{
    if (row < 0) {
        return;
    }
    row = std::min(row, max_rows - 1);
    // The given row is overwritten even when it already has a speed; only the rows before it are
    // protected.
    rows[static_cast<std::size_t>(row)].section_speed = static_cast<float>(speed);
    for (int before = row - 1; before >= 0; --before) {
        auto &stop = rows[static_cast<std::size_t>(before)];
        // With row 1 at 80 and rows 2 to 4 unset, a call for row 4 with 60 writes rows 4, 3 and 2
        // and ends at row 1.
        if (stop.section_speed != -1.f) {
            return;
        }
        stop.section_speed = static_cast<float>(speed);
    }
}

bool TTimetable::UpdateStation(std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                               std::string const &station)
{
    double const minutes = minute + second * 0.0167;
    // An unexpected station changes nothing. After an accepted one the caller has to use NextStop,
    // or the next station would be measured against the times of the row already passed.
    if (past_end() || current_stop < 0 || station != next_station_name) {
        return false;
    }
    auto const &stop = rows[static_cast<std::size_t>(current_stop)];
    // the last row of a full table has none after it: keep the direction growing
    if (current_stop + 1 < max_rows) {
        km_direction = rows[static_cast<std::size_t>(current_stop + 1)].km_position - stop.km_position >= 0.f ? 1 : -1;
    } else {
        km_direction = 1;
    }
    // Positive while the departure is still ahead, negative when the train is late.
    departure_margin = clock_difference_minutes(hour, minutes, stop.departure_hour, stop.departure_minute);
    // At the last row no further station is expected; before it, the index plus one is at most
    // stop_count and so within the rows read.
    if (current_stop >= stop_count) {
        next_station_name.clear();
    } else {
        auto const &next = rows[static_cast<std::size_t>(current_stop + 1)];
        next_station_name = next.station_name;
        timetable_speed = next.section_speed;
    }
    return true;
}

bool TTimetable::MatchPassengerStopPoint(std::string text)
{
    static std::string const prefix = "PassengerStopPoint:";
    if (starts_with(text, prefix)) {
        text = to_lower_copy(std::string_view(text).substr(prefix.size()));
    }
    // The first row with the name wins whatever the current stop is, so the index can move back as
    // well as forward.
    for (int row = 1; row <= std::min(stop_count, max_rows - 1); ++row) {
        auto const &stop = rows[static_cast<std::size_t>(row)];
        if (to_lower_copy(stop.station_name) == text) {
            current_stop = row;
            next_station_name = stop.station_name;
            timetable_speed = stop.section_speed;
            return true;
        }
    }
    return false;
}

TTimetableStop const *TTimetable::current() const
{
    if (past_end() || current_stop < 0 || current_stop >= max_rows) {
        return nullptr;
    }
    return &rows[static_cast<std::size_t>(current_stop)];
}

bool TTimetable::IsPtStop() const
{
    auto const *stop = current();
    return stop != nullptr && stop->pt_stop;
}

bool TTimetable::IsMarkedStop() const
{
    auto const *stop = current();
    // The last row does not count, even when its track data holds the mark.
    return current_stop > 0 && current_stop < stop_count && stop != nullptr && contains_char(stop->track_data, '@');
}

bool TTimetable::IsTimeToDepart(double hour, double minute) const
{
    // Before row 1 nothing holds the train, while at the last row there is no onward departure to
    // wait for.
    if (current_stop < 1) {
        return true;
    }
    if (current_stop >= stop_count) {
        return false;
    }
    auto const *stop = current();
    // A row without an arrival time is passed through, so no departure time is checked.
    if (stop == nullptr || stop->arrival_hour < 0) {
        return true;
    }
    return clock_difference_minutes(hour, minute, stop->departure_hour, stop->departure_minute) <= 0.0;
}

double TTimetable::DepartureMargin() const
{
    // 0.5 gives 0 and 3 stays 3, but -0.5 stays -0.5: a small early margin is dropped, a small
    // delay is not.
    return departure_margin > 1.0 || departure_margin < 0.0 ? departure_margin : 0.0;
}

namespace {

// The first of the bases with ".ogg", ".flac", ".wav" that opens; bases leaving the data tree are refused.
std::string find_announcement(std::vector<std::string> const &bases)
{
    // The order of the bases is kept, so the scenery's own recording comes before the shared one.
    std::vector<std::string> candidates;
    for (auto const &base : bases) {
        if (is_path_inside_data_tree(base)) {
            candidates.push_back(base);
        } else {
            resolve_file_path(base, path_origin::content); // logs the refusal
        }
    }
    auto const [name, extension] = find_existing_file(candidates, {".ogg", ".flac", ".wav"});
    return name.empty() ? std::string() : name + extension;
}

} // namespace

void TTimetable::LoadAnnouncements()
{
    for (int row = 1; row <= std::min(stop_count, max_rows - 1); ++row) {
        auto &stop = rows[static_cast<std::size_t>(row)];
        // Relies on check_first_stop having run before, since that can turn row 1 into a stop.
        if (stop.arrival_hour < 0) {
            continue;
        }
        auto base = stop.station_name;
        // A station "Name_po" uses the recording of "Name".
        if (ends_with(base, "_po")) {
            base.resize(base.size() - 3);
        }
        auto const path = find_announcement({scenery_directory_ + base, "sounds/sip/" + base});
        // Without a file the row keeps the announcement it had.
        if (!path.empty()) {
            sound_source announcement{2, -10.f};
            announcement.deserialize_text(path, 0);
            stop.announcement = announcement;
        }
    }
}

void TTimetable::ExportValues(python_value_set &values) const
{
    values.add_text("trainnumber", TrainName);
    values.add_text("traincategory", category);
    values.add_text("trainname", name);
    values.add_float("train_brakingmassratio", braking_mass_ratio);
    values.add_text("train_enginetype", engine_type);
    values.add_float("train_engineload", engine_load);
    values.add_text("train_stationfrom", relation_from);
    values.add_text("train_stationto", relation_to);
    values.add_int("train_stationindex", current_stop);
    values.add_int("train_stationcount", stop_count);
    values.add_int("train_stationstart", current_row);
    for (int row = 1; row <= std::min(stop_count, max_rows - 1); ++row) {
        auto const &stop = rows[static_cast<std::size_t>(row)];
        // Row 3 gives keys such as "train_station3_name"; unset hours and minutes go out as -1.
        auto const prefix = "train_station" + std::to_string(row) + "_";
        values.add_text(prefix + "name", to_ascii_printable(stop.station_name));
        values.add_text(prefix + "fclt", to_ascii_printable(stop.track_data));
        values.add_float(prefix + "lctn", stop.km_position);
        values.add_float(prefix + "vmax", stop.section_speed);
        values.add_int(prefix + "ah", stop.arrival_hour);
        values.add_float(prefix + "am", stop.arrival_minute);
        values.add_int(prefix + "dh", stop.departure_hour);
        values.add_float(prefix + "dm", stop.departure_minute);
        values.add_int(prefix + "tracks", stop.tracks);
    }
}
