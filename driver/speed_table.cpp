// The speed table's upkeep: moving, refreshing, collecting and ordering its records, and their texts.
#include "driver/auto_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/number_text.h"
#include "driver/speed_table_log.h"
#include "events/basic_event.h"
#include "physics/vehicle_physics.h"
#include "scene/segment.h"
#include "scene/track.h"

namespace {

constexpr double min_scan_distance = 750.0;
constexpr double max_scan_distance = 20000.0;
constexpr double readmit_distance = 100.0; // an event met again this far on counts as a new passage
constexpr double road_passing_margin = -0.75;
// Covers the passed bit, not_plain and the four cross route bits. Masked flags equal to passed
// alone mean a plain track behind the front of the train.
constexpr std::uint32_t passed_plain_mask = 0xF0000028u;
constexpr std::uint32_t dead_limit_mask = 0xAAu;
// not_plain is in the mask but not in these bits, so a passed switch or cross never matches.
constexpr std::uint32_t dead_limit_bits = 0xA2u; // passed, limit change, track: a limit left behind

double track_length(TTrack const *track)
{
    return track != nullptr && track->Segment != nullptr ? track->Segment->Length : 0.0;
}

// The single test for what TableGarbage may cut. A passed limit change on plain track is dead only
// when its velocity is negative; one of 40 km/h stays until refresh_records sees the rear leave
// it.
bool is_dead(TSpeedRecord const &record)
{
    return (record.Flags & speed_flag::active) == 0 ||
           ((record.Flags & dead_limit_mask) == dead_limit_bits && record.Velocity < 0.0);
}

// 300 becomes 750 and 50000 becomes 20000.
double clamp_scan_distance(double distance)
{
    if (!(distance >= min_scan_distance)) {
        return min_scan_distance; // NaN too
    }
    return std::min(distance, max_scan_distance);
}

} // namespace

std::string TSpeedRecord::Description() const
{
    if ((Flags & speed_flag::track) != 0 && Track != nullptr) {
        return Track->name;
    }
    if ((Flags & speed_flag::event) != 0 && Event != nullptr) {
        return Event->name + " [" + shortest_text(Event->input_value(1)) + ", " +
               shortest_text(Event->input_value(2)) + "]";
    }
    return {};
}

// A velocity of 40 at 123.4 m with flags 0x4101 starts " 123.4    40   00004101". Exactly -1
// prints a dash; other negative values print as numbers. An extreme distance is cut at the
// buffer's end by snprintf, which still terminates the text.
std::string TSpeedRecord::Text() const
{
    if ((Flags & speed_flag::active) == 0) {
        return "Empty";
    }
    char numbers[64];
    if (Velocity == -1.0) {
        std::snprintf(numbers, sizeof numbers, "%6.1f     -   %08X   ", Distance, Flags);
    } else {
        std::snprintf(numbers, sizeof numbers, "%6.1f   %3.0f   %08X   ", Distance, Velocity, Flags);
    }
    return numbers + Description() + " (" + format_location(Location) + ")";
}

// One upkeep step: take over the distance run, retrace everything if the direction changed,
// otherwise shift, refresh, extend and compact the records. With no travel direction the records
// stay as they are, and the distance waits in distance_moved for a later step.
void TAutoDriver::TableCheck(double wanted_distance)
{
    scan_distance = clamp_scan_distance(wanted_distance);
    // the vehicle adds what it ran in its own sense; the table counts along the driver's
    DirectionFactor = TravelDirection < 0 ? -1 : 1;
    distance_moved += TravelledDistance;
    TravelledDistance = 0.0;
    if (TravelDirection == 0) {
        return;
    }
    if (traced_direction != TravelDirection) {
        TableTraceRoute(scan_distance, FirstVehicle != nullptr ? FirstVehicle : Vehicle);
        TableSort();
        return;
    }
    if (table_last < 0) {
        return;
    }
    for (auto &record : SpeedTable) {
        record.Distance -= distance_moved;
    }
    distance_moved = 0.0;
    // False means no switch moved. The refresh leaves out the last record, so it is updated here,
    // and its distance shows whether the trace still reaches as far as the scan wants.
    if (!refresh_records()) {
        auto &last = SpeedTable[static_cast<std::size_t>(table_last)];
        last.Update();
        if (scan_distance > last.Distance) {
            TableTraceRoute(scan_distance, FirstVehicle != nullptr ? FirstVehicle : Vehicle);
            TableSort();
        }
    }
    TableGarbage();
}

// Updates each active record but the last and retires those left behind. True means the table was
// cut and traced again, so the loop must stop: its indices no longer fit.
bool TAutoDriver::refresh_records()
{
    bool const road = Mover != nullptr && (Mover->Category & 2) != 0;
    for (int i = 0; i < table_last; ++i) {
        auto &record = SpeedTable[static_cast<std::size_t>(i)];
        if ((record.Flags & speed_flag::active) == 0) {
            continue;
        }
        if (record.Update()) {
            retrace_from_switch(i);
            return true;
        }
        if ((record.Flags & speed_flag::track) != 0) {
            // With a 200 m consist on a 50 m track, the record retires once its distance is below
            // -250.
            if (-consist_length > record.Distance + track_length(record.Track)) {
                record.Flags &= ~speed_flag::active; // the rear has left the whole track
            } else if ((record.Flags & passed_plain_mask) == speed_flag::passed && record.Velocity < 0.0) {
                record.Flags = 0;
            }
        } else if (road && (record.Flags & speed_flag::event) != 0 && record.Event != nullptr &&
                   record.Distance < road_passing_margin) {
            // A road vehicle forgets a "putvalues" event as soon as the margin is exceeded; other
            // events wait until the whole consist is past.
            double const threshold = record.Event->type() == "putvalues" ? 0.0 : -consist_length;
            if (record.Distance < threshold) {
                record.Flags &= ~speed_flag::active;
            }
        }
    }
    return false;
}

// Keeps the records up to and including the switch, and makes its track the last traced one before
// tracing again. The name is logged first because the reference may not outlive the trace's
// additions to the table.
void TAutoDriver::retrace_from_switch(int index)
{
    auto const &record = SpeedTable[static_cast<std::size_t>(index)];
    if (speed_table_log_enabled()) {
        speed_table_log("Speed table for " + VehicleName() + " detected switch change at " +
                        (record.Track != nullptr ? record.Track->name : std::string()) + " (generating fresh trace)");
    }
    last_traced_track = const_cast<TTrack *>(record.Track);
    SpeedTable.resize(static_cast<std::size_t>(index) + 1);
    table_last = index;
    TableTraceRoute(scan_distance, FirstVehicle != nullptr ? FirstVehicle : Vehicle);
    TableSort();
}

// Removes dead records but never the last one, which TableCheck uses to decide on extending the
// trace. A signal index follows its record to the new place, or becomes -1 if that record is cut.
void TAutoDriver::TableGarbage()
{
    if (SpeedTable.size() < 2) {
        return;
    }
    std::size_t const last = SpeedTable.size() - 1;
    std::size_t dead = 0;
    for (std::size_t i = 0; i < last; ++i) {
        dead += is_dead(SpeedTable[i]) ? 1 : 0;
    }
    if (dead == 0) {
        return;
    }
    // compacted in place: the table keeps its storage from step to step
    std::size_t kept = 0;
    std::int64_t first = -1;
    std::int64_t stop = -1;
    for (std::size_t i = 0; i <= last; ++i) {
        if (i != last && is_dead(SpeedTable[i])) {
            continue;
        }
        auto const index = static_cast<std::int64_t>(i);
        auto const moved_to = static_cast<std::int64_t>(kept);
        // The comparison uses the old index, so the members are written only after the loop. With
        // one dead record in front, a signal at 1 ends at 0.
        first = first_signal_index == index ? moved_to : first;
        stop = stop_signal_index == index ? moved_to : stop;
        if (kept != i) {
            SpeedTable[kept] = SpeedTable[i];
        }
        ++kept;
    }
    SpeedTable.resize(kept);
    first_signal_index = first;
    stop_signal_index = stop;
    table_last = static_cast<int>(SpeedTable.size()) - 1;
    if (speed_table_log_enabled()) {
        speed_table_log("Speed table garbage collection for " + VehicleName() + " cut away " + std::to_string(dead) +
                        (dead == 1 ? " record" : " records"));
    }
}

// One forward pass of neighbour swaps, enough to carry a record that is too far on to its place:
// 10, 40, 20, 30 becomes 10, 20, 30, 40. A record that is too near moves only one place forward
// per call.
void TAutoDriver::TableSort()
{
    if (SpeedTable.size() < 3) {
        return;
    }
    for (std::size_t i = 0; i + 1 < SpeedTable.size(); ++i) {
        if (!(SpeedTable[i].Distance > SpeedTable[i + 1].Distance)) {
            continue;
        }
        std::swap(SpeedTable[i], SpeedTable[i + 1]);
        auto const here = static_cast<std::int64_t>(i);
        // Both indices must follow the swap, or they would name a different record.
        for (auto *signal : {&first_signal_index, &stop_signal_index}) {
            if (*signal == here) {
                *signal = here + 1;
            } else if (*signal == here + 1) {
                *signal = here;
            }
        }
    }
}

// True when the event may be added. With a record at 50 m, the same event met at 120 m is a
// duplicate, but at 200 m it is a new passage, since 50 is less than 200 - 100. Inactive records
// don't count.
bool TAutoDriver::TableNotFound(basic_event const *event, double distance) const
{
    constexpr std::uint32_t active_event = speed_flag::active | speed_flag::event;
    for (auto const &record : SpeedTable) {
        if (record.Event == event && (record.Flags & active_event) == active_event &&
            !(record.Distance < distance - readmit_distance)) {
            return false;
        }
    }
    return true;
}

std::string TAutoDriver::SpeedTableEntryText(std::int64_t index) const
{
    if (index < 0 || index >= static_cast<std::int64_t>(SpeedTable.size())) {
        return {};
    }
    return SpeedTable[static_cast<std::size_t>(index)].Text();
}

// Returns -1.0 when no active track record exists.
double TAutoDriver::LastLimitDistance() const
{
    // each change of the traced limit adds a track record, so the last one holds the last limit
    for (auto record = SpeedTable.rbegin(); record != SpeedTable.rend(); ++record) {
        if ((record->Flags & (speed_flag::active | speed_flag::track)) == (speed_flag::active | speed_flag::track)) {
            return record->Distance;
        }
    }
    return -1.0;
}

// Takes the nearest active not_plain record strictly ahead. 0.0 doubles as "none found", which is
// why records at or behind zero are skipped. The whole table is searched, so the result doesn't
// depend on its order.
double TAutoDriver::SwitchesAheadDistance() const
{
    double nearest = 0.0;
    for (auto const &record : SpeedTable) {
        bool const active_switch = (record.Flags & speed_flag::active) != 0 && (record.Flags & speed_flag::not_plain) != 0;
        if (active_switch && record.Distance > 0.0 && (nearest == 0.0 || record.Distance < nearest)) {
            nearest = record.Distance;
        }
    }
    return nearest;
}
