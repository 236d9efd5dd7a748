// The speed-table records: set from a track or an event, read the command, refresh.
#include "driver/speed_record.h"

#include "driver/auto_driver.h"
#include "events/basic_event.h"
#include "scene/segment.h"
#include "scene/track.h"

namespace {

// A signal can change its command between two reads of the same record, so set_velocity first
// drops these marks; otherwise an old shunt or second-value mark would stay beside the new one.
constexpr std::uint32_t command_bits_cleared_by_set_velocity =
    speed_flag::shunt_velocity | speed_flag::passenger_stop | speed_flag::velocity_from_second;
constexpr double open_end_velocity = 20.0;  // km/h where the route ends without a buffer stop
constexpr double cross_turn_velocity = 30.0; // km/h through a cross route 2 and up

bool turntable_in_position(TTrack const &track)
{
    // A turntable without an extension counts as turned away, which makes track_velocity return 0
    // at its end.
    return track.SwitchExtension != nullptr && track.SwitchExtension->State == 0;
}

// The limit a track record holds; an end of track is a stop at a buffer stop or a turned-away
// turntable, else a slow approach.
double track_velocity(TTrack const &track, std::uint32_t flags)
{
    if ((flags & speed_flag::track_end) == 0) {
        return track.SpeedLimit();
    }
    if ((track.CategoryFlags & 0x02) != 0) {
        return turntable_in_position(track) ? open_end_velocity : 0.0;
    }
    return track.is_rail() ? 0.0 : open_end_velocity;
}

// The switch position bit: 1 without an extension, as a fixed route counts as set.
bool switch_position_set(TTrack const &track)
{
    return track.SwitchExtension == nullptr || (track.SwitchExtension->State & 1) != 0;
}

int signed_cross_route(std::uint32_t flags)
{
    int const route = static_cast<int>(flags >> speed_flag::cross_route_shift);
    return route >= 8 ? route - 16 : route;
}

} // namespace

// Flags are rebuilt from nothing, so whatever should survive must come in through extra_flags.
// They have to be complete before the velocity is worked out, since track_end selects the
// end-of-track value and reversed selects which end becomes Location. A null track gives a record
// with no limit.
void TSpeedRecord::SetFromTrack(TTrack const *track, double distance, std::uint32_t extra_flags)
{
    Track = track;
    Distance = distance;
    Event = nullptr;
    if (track == nullptr) {
        Flags = speed_flag::track | extra_flags;
        Velocity = -1.0;
        return;
    }
    bool const plain = track->Kind == track_kind::normal;
    Flags = speed_flag::track | (plain ? 0u : speed_flag::not_plain) | extra_flags;
    if ((Flags & speed_flag::not_plain) != 0) {
        Flags &= ~speed_flag::switch_position;
        if (switch_position_set(*track)) {
            Flags |= speed_flag::switch_position;
        }
    }
    Velocity = track_velocity(*track, Flags);
    if (track->Segment != nullptr) {
        Location = (Flags & speed_flag::reversed) != 0 ? track->Segment->EndPoint : track->Segment->StartPoint;
    }
}

// Returns true when the trace should end at this event. A train of 300 m with the event at -350
// has passed it completely, so the record stays without the active flag and TableScan skips it; a
// passenger stop point is exempt from this.
bool TSpeedRecord::SetFromEvent(basic_event *event, double distance, double train_length, int order)
{
    Event = event;
    Track = nullptr;
    Distance = distance;
    Flags = speed_flag::event;
    if (event == nullptr) {
        return false;
    }
    Location = event->input_location();
    if (distance + train_length < 0.0 && event->input_command() != cm_passenger_stop_point) {
        return false; // the whole train is past it
    }
    Flags |= speed_flag::active;
    ReadCommand();
    bool const stop_velocity = Velocity == 0.0;
    // Orders below 0x80 also stop at a shunt velocity of 0 and at outside_station, although the
    // latter's Velocity is -1. The other orders stop only at a set_velocity of 0.
    if (order < 0x80) {
        return ((Flags & (speed_flag::set_velocity | speed_flag::shunt_velocity)) != 0 && stop_velocity) ||
               (Flags & speed_flag::outside_station) != 0;
    }
    return (Flags & speed_flag::set_velocity) != 0 && stop_velocity;
}

void TSpeedRecord::ReadCommand()
{
    if (Event == nullptr) {
        return;
    }
    double const value1 = Event->input_value(1);
    double const value2 = Event->input_value(2);
    switch (Event->input_command()) {
    case cm_set_velocity:
        Flags = (Flags & ~command_bits_cleared_by_set_velocity) | speed_flag::set_velocity;
        Velocity = value1;
        // A first value of 0 with a second of 40 gives 40 and the velocity_from_second mark, so
        // SetFromEvent does not take it for a stop. Only 0 in both values does that.
        if (value1 == 0.0 && value2 != 0.0) {
            Flags |= speed_flag::velocity_from_second;
            Velocity = value2;
        }
        break;
    case cm_road_velocity:
        Flags |= speed_flag::road_velocity;
        Velocity = value1;
        break;
    case cm_section_velocity:
        Flags |= speed_flag::section_velocity;
        Velocity = value1;
        SecondValue = value2;
        break;
    case cm_shunt_velocity:
        Flags |= speed_flag::shunt_velocity;
        Velocity = value1;
        break;
    case cm_set_proximity_velocity:
        Flags |= speed_flag::proximity_velocity;
        // A negative velocity means no limit, and weigh_record passes over it.
        Velocity = -1.0;
        break;
    case cm_passenger_stop_point:
        Flags |= speed_flag::passenger_stop;
        // The velocity is 0, but without a signal flag SetFromEvent returns false, so the trace
        // goes on beyond the stop point.
        Velocity = 0.0;
        break;
    case cm_outside_station:
        Flags |= speed_flag::outside_station;
        Velocity = -1.0;
        break;
    case cm_emergency_brake:
    case cm_cab_signal:
        Velocity = -1.0;
        break;
    default:
        Flags &= ~command_bits_cleared_by_set_velocity;
        Velocity = 0.0;
        break;
    }
}

// Refreshes the velocity from the track or event, and returns true only when a switch still ahead
// has changed position since it was recorded.
bool TSpeedRecord::Update()
{
    if (Distance < 0.0) {
        // The mark is set once the distance turns negative and is not taken back here.
        Flags |= speed_flag::passed;
    }
    bool const passed = (Flags & speed_flag::passed) != 0;
    if ((Flags & speed_flag::track) != 0 && Track != nullptr) {
        Velocity = track_velocity(*Track, Flags);
        bool const is_switch = (Track->CategoryFlags & 0x01) != 0;
        if (is_switch && (Flags & speed_flag::not_plain) != 0) {
            bool const stored = (Flags & speed_flag::switch_position) != 0;
            if (switch_position_set(*Track) != stored) {
                // Flipping the bit stores the new position, so one change is reported once.
                Flags ^= speed_flag::switch_position;
                return !passed;
            }
        } else if (signed_cross_route(Flags) >= 2) {
            // SetFromTrack stores the piece's own limit; the turning speed replaces it only at an
            // update.
            Velocity = cross_turn_velocity;
        }
        return false;
    }
    if ((Flags & speed_flag::event) != 0) {
        // A passed limit stays; a passed stop is read again, so a signal that clears behind
        // the train is not kept as a stop.
        if (!(passed && Velocity != 0.0)) {
            ReadCommand();
        }
    }
    return false;
}

// The indices and the remembered piece refer to records of the old table, so they are reset
// together with it. A traced_direction of 0 makes the next TableTraceRoute start afresh.
void TAutoDriver::TableClear()
{
    SpeedTable.clear();
    table_last = -1;
    traced_direction = 0;
    last_traced_track = nullptr;
    last_traced_limit = -1.0;
    first_signal_index = -1;
    stop_signal_index = -1;
}

bool TAutoDriver::TableAddNew()
{
    // Growing the vector can move its records, so callers take SpeedTable.back() after this call
    // and keep positions as indices.
    SpeedTable.emplace_back();
    table_last = static_cast<int>(SpeedTable.size()) - 1;
    return true;
}
