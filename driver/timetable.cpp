// Timetable queries over the stop rows; the reader that fills them comes later.
#include "driver/timetable.h"

#include <algorithm>

#include "core/utilities.h"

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
    std::fill(rows.begin(), rows.end(), TTimetableStop{});
    timetable_speed = 100.0;
    braking_mass_ratio = 0.0;
    engine_type.clear();
    engine_load = 0.0;
}

bool TTimetable::Load(std::string const &, int, double)
{
    load_error = -8;
    stop_count = 0;
    return false;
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
    if (past_end()) {
        return true;
    }
    return current_stop >= 0 && rows[static_cast<std::size_t>(current_stop)].arrival_hour >= 0;
}

int TTimetable::CurrentPlatform() const
{
    if (past_end() || current_stop < 0) {
        return -1;
    }
    return rows[static_cast<std::size_t>(current_stop)].platform;
}

double TTimetable::SecondsToDeparture(double hour, double minute) const
{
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
    if (past_end() || current_stop < 0) {
        return sound_source{2, 50.f};
    }
    return rows[static_cast<std::size_t>(current_stop)].announcement;
}

sound_source TTimetable::LastStopAnnouncement() const
{
    return rows[static_cast<std::size_t>(std::clamp(stop_count, 0, max_rows - 1))].announcement;
}

sound_source TTimetable::NextStopAnnouncement() const
{
    for (int row = std::max(current_stop, 0); row <= std::min(stop_count, max_rows - 1); ++row) {
        if (rows[static_cast<std::size_t>(row)].arrival_hour >= 0) {
            return rows[static_cast<std::size_t>(row)].announcement;
        }
    }
    return sound_source{2, 50.f};
}

void TTimetable::FillSectionSpeeds(int, double) {}
bool TTimetable::UpdateStation(std::uint16_t, std::uint16_t, std::uint16_t, std::string const &) { return false; }
bool TTimetable::MatchPassengerStopPoint(std::string) { return false; }
bool TTimetable::IsPtStop() const { return false; }
bool TTimetable::IsMarkedStop() const { return false; }
bool TTimetable::IsTimeToDepart(double, double) const { return true; }
double TTimetable::DepartureMargin() const { return 0.0; }
void TTimetable::LoadAnnouncements() {}
void TTimetable::ExportValues(python_value_set &) const {}
