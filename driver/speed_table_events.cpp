// The decision walk's handlers of event records and stop points: signals, velocities in force, stations.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/scenario_time.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "driver/consist_walk.h"
#include "driver/driver_hooks.h"
#include "driver/speed_table_log.h"
#include "events/basic_event.h"
#include "physics/vehicle_physics.h"
#include "scene/segment.h"
#include "scene/track.h"
#include "vehicle/dynamic_object.h"

namespace {

// Driver flag bits only these handlers and the walk use.
constexpr int no_way_beyond = 0x2000;      // shunting: no command event before an "OutsideStation"
constexpr int switch_ahead = 0x4000;
// Held while the second value of a stop-and-proceed signal is in force; record_result clears it at
// a later proceed signal.
constexpr int stop_and_proceed = 0x10000;
constexpr int signal_ahead = 0x80000;
// Set for any stop point met under a driving order, even one of another station.
constexpr int stop_point_seen = 0x100000;

constexpr int driving_orders = 0x1e0;
constexpr int train_orders = driver_order::obey_train | driver_order::bank;
constexpr int shunt_orders = driver_order::shunt | driver_order::loose_shunt;
// The name starts after the colon: "PassengerStopPoint:Abc" gives "Abc".
constexpr std::size_t stop_point_prefix = 19; // "PassengerStopPoint:"
// Ends the search on a looped track, where the neighbours never run out.
constexpr int search_piece_cap = 10000;

double speed_kmh(TVehiclePhysics const *mover) { return mover != nullptr ? mover->SpeedKmh : 0.0; }
bool is_road(TVehiclePhysics const *mover) { return mover != nullptr && (mover->Category & 2) != 0; }
bool is_rail(TVehiclePhysics const *mover) { return mover != nullptr && (mover->Category & 1) != 0; }

// Clears the flags, so the record counts as inactive and TableGarbage can cut it. Event and the
// stop shift are left alone; callers may still compare the event afterwards.
void empty_record(TSpeedRecord &record)
{
    record.Distance = 0.0;
    record.Velocity = -1.0;
    record.SecondValue = 0.0;
    record.Flags = 0;
    record.Location = glm::dvec3{0.0};
    record.Track = nullptr;
}

double piece_length(TTrack const *track)
{
    return track != nullptr && track->Segment != nullptr ? track->Segment->Length : 0.0;
}

// A command event on the tracks from the rear vehicle's track onwards, within length metres;
// a track with limit 0 ends the search unfound.
bool command_event_within(TDynamicObject const *rear, int travel, double length)
{
    if (rear == nullptr || rear->AxleRear.Track == nullptr) {
        return false;
    }
    auto const &cursor = rear->AxleRear;
    TTrack *track = cursor.Track;
    double sense = (cursor.Direction >= 0.0 ? 1.0 : -1.0) * (travel < 0 ? -1.0 : 1.0);
    // Only the rest of the first track counts as walked. At 30 m on a 100 m track that is 70 m one
    // way and 30 m the other.
    double walked = sense > 0.0 ? piece_length(track) - cursor.Distance : cursor.Distance;
    for (int piece = 0; piece < search_piece_cap && track != nullptr; ++piece) {
        if (track->SpeedLimit() == 0.0) {
            return false;
        }
        for (auto const &entry : sense > 0.0 ? track->Event2 : track->Event1) {
            if (entry.event != nullptr && entry.event->input_command() != cm_unknown) {
                return true;
            }
        }
        // Tested after the events, so the track in which the length runs out is still examined.
        if (walked >= length) {
            return false;
        }
        track = track->Neighbour(sense > 0.0 ? 1 : -1, sense);
        walked += piece_length(track);
    }
    return false;
}

std::string clock_text()
{
    return to_string_int(scenario_clock::hour) + ":" + to_string_int(scenario_clock::minute);
}

// floor(|q|) mod 10; a value that is not finite opens no side.
int door_side_of(double q)
{
    if (!std::isfinite(q)) {
        return 0;
    }
    return static_cast<int>(std::fmod(std::floor(std::abs(q)), 10.0));
}

} // namespace

// Applies one event record to the walk's running velocity, state and stop distance. True ends the
// record's handling early: it was emptied, or it is a brake or cab signal command with nothing for
// the walk to obey. A record at exactly 0 m is neither passed nor ahead, so the steps for both are
// skipped.
bool TAutoDriver::TableUpdate(double &velocity, int &state, TSpeedRecord &record, double &stop_dist,
                              std::int64_t index)
{
    basic_event *event = record.Event;
    if (event == nullptr) {
        return false;
    }
    int const kind = event->input_command();
    int const order = CurrentOrder();
    bool const passed = record.Distance < 0.0;
    // Below obey_train three kinds of record count as signals; under obey_train only set_velocity
    // does, so shunting signals don't take the signal indices of a train.
    bool const signal = order < driver_order::obey_train
                            ? (record.Flags & (speed_flag::set_velocity | speed_flag::shunt_velocity |
                                               speed_flag::outside_station)) != 0
                            : (order & driver_order::obey_train) != 0 &&
                                  (record.Flags & speed_flag::set_velocity) != 0;
    if (passed) {
        // The index is released on passing, so that the next signal ahead can take it.
        if (index == first_signal_index) {
            speed_table_log("Speed table update for " + VehicleName() + ", passed semaphor " + record.Description());
            first_signal_index = -1;
        }
        if (index == stop_signal_index) {
            speed_table_log("Speed table update for " + VehicleName() + ", passed semaphor " + record.Description());
            stop_signal_index = -1;
        }
        // Emptying the record makes the radio stop act once, at the passing.
        if (kind == cm_emergency_brake) {
            if (Vehicle != nullptr) {
                Vehicle->RadioStop();
            }
            empty_record(record);
            return true;
        }
        if (kind == cm_cab_signal) {
            passed_cab_signal(record);
            return true;
        }
    } else if (record.Distance > 0.0) {
        // Both commands act only after the front has passed them.
        if (kind == cm_emergency_brake || kind == cm_cab_signal) {
            return true;
        }
        if (signal) {
            // a road vehicle cannot stop for what lies inside its stopping room
            if (is_road(Mover) && velocity < 1.0 && velocity != -1.0 &&
                std::min(0.2 * speed_kmh(Mover), 0.2 * braking_distance) - 0.5 > record.Distance) {
                empty_record(record);
                return true;
            }
            if (first_signal_index < 0) {
                first_signal_index = index;
                speed_table_log("Speed table update for " + VehicleName() + ", next semaphor is " +
                                record.Description());
            }
            auto const stop = static_cast<std::size_t>(stop_signal_index);
            // Holds the first signal met until one that orders a stop turns up, then keeps that
            // one. An index beyond the table counts as unset, and this is tested before the table
            // is read.
            if (stop_signal_index < 0 || stop >= SpeedTable.size() ||
                (SpeedTable[stop].Velocity != 0.0 && record.Velocity == 0.0)) {
                stop_signal_index = index;
            }
        }
    }
    // The order of the branches matters: a set_velocity record with velocity_from_second would
    // also pass the signal test, and must be caught before it.
    if ((record.Flags & speed_flag::outside_station) != 0) {
        outside_station_record(velocity, record);
    } else if ((record.Flags & speed_flag::set_velocity) != 0 &&
               (record.Flags & speed_flag::velocity_from_second) != 0) {
        // Nearly standing close to the signal, with no obstacle within 1000 m, the driver adopts
        // the signal's second value. From then on its first value no longer overwrites the
        // velocity.
        if (speed_kmh(Mover) < 2.0 && record.Distance < slow_down_distance && obstacle_distance > 1000.f) {
            stop_and_proceed_event = event;
            Flags |= stop_and_proceed;
            stop_and_proceed_velocity = event->input_value(2);
        }
        if (event != stop_and_proceed_event) {
            velocity = event->input_value(1);
        }
    } else if (signal) {
        if (signal_record(velocity, record, stop_dist)) {
            return true;
        }
    } else if ((record.Flags & speed_flag::road_velocity) != 0) {
        // Ahead of the train the record's limit isn't stored yet; it becomes the road's velocity
        // at the passing.
        if (passed) {
            road_velocity = record.Velocity;
        }
    } else if ((record.Flags & speed_flag::section_velocity) != 0) {
        // Section records never reach record_result; they work through section_velocity alone.
        return passed && passed_section_record(record);
    }
    return record_result(velocity, state, record);
}

// Acts when the magnet, mounted b metres behind the front, gets over the event. With b = 3 nothing
// happens down to -3 m, from there to -4 m the command is given, and below -4 m the record is
// emptied and the magnet flag reset.
void TAutoDriver::passed_cab_signal(TSpeedRecord &record)
{
    auto const *front = FirstVehicle != nullptr ? FirstVehicle : Vehicle;
    double const b = front != nullptr && front->Physics != nullptr ? front->Physics->SafetySystem.MagnetLocation : 0.0;
    if (record.Distance >= -b) {
        return;
    }
    // Within the metre the command is given even at a standstill. Beyond it a moving vehicle still
    // gets it, so a long step that jumps over the metre doesn't lose the command.
    if (speed_kmh(Mover) > 0.05 || record.Distance >= -(b + 1.0)) {
        if (Mover != nullptr) {
            Mover->SafetySystem.FlagMagnetPassed(!AIControlled);
        }
        auto const *event = record.Event;
        HandleCommand(event->input_text(), event->input_value(1), event->input_value(2), nullptr, 8);
    }
    if (record.Distance < -(b + 1.0)) {
        empty_record(record);
        if (Mover != nullptr) {
            Mover->SafetySystem.FlagMagnetPassed(false);
        }
    }
}

// Lifts the limit for a train under obey_train, unless the record is ahead and a switch lies
// ahead. Under other orders it demands a stop, and then finds out whether a command event comes
// before the boundary.
void TAutoDriver::outside_station_record(double &velocity, TSpeedRecord const &record)
{
    if ((CurrentOrder() & driver_order::obey_train) != 0) {
        if (!(record.Distance > 0.0 && (Flags & switch_ahead) != 0)) {
            velocity = -1.0;
            passed_signal_velocity = -1.0;
        }
        return;
    }
    velocity = 0.0;
    if ((Flags & switch_ahead) != 0) {
        return;
    }
    if (record.Distance - slow_down_distance > 0.0) {
        auto const *rear = LastVehicle != nullptr ? LastVehicle : Vehicle;
        // The search starts at the rear, so the consist is added to the distance: 300 m ahead, 200
        // m long and 50 m to slow down give 450 m.
        double const room = record.Distance + consist_length - slow_down_distance;
        if (!command_event_within(rear, TravelDirection, room)) {
            Flags |= no_way_beyond;
        }
    } else {
        // Within the slowing distance the search is left out and the way is taken as closed.
        Flags |= no_way_beyond;
    }
}

// Behind the train the signal only sets the velocity passed under; ahead of it, the nearest signal
// decides the next velocity. True means the record was emptied.
bool TAutoDriver::signal_record(double &velocity, TSpeedRecord &record, double &stop_dist)
{
    if (record.Distance < 0.0) {
        // For a human driver a passed signal is kept for a while: 250 m with a 120 m consist, 400
        // m with a 300 m one.
        if (!AIControlled && record.Distance < -std::max(250.0, consist_length + 100.0)) {
            empty_record(record);
            signal_velocity = -1.0;
            return true;
        }
        passed_signal_velocity = record.Velocity;
        return false;
    }
    Flags |= signal_ahead;
    stop_dist = std::min(stop_dist, record.Distance);
    // After the min, equality means that no signal met so far is nearer. Farther ones leave the
    // velocities alone.
    if (stop_dist != record.Distance) {
        return false;
    }
    // On rails an obstacle before the signal makes the signal's own velocity irrelevant: the train
    // has to stop first.
    if (is_rail(Mover) && obstacle_distance < record.Distance) {
        next_signal_velocity = 0.0;
        velocity = 0.0;
        return false;
    }
    next_signal_velocity = record.Velocity;
    // "No limit" is replaced by the consist's lowest_vmax, so the signal velocities hold a real
    // speed rather than -1.
    if (record.Velocity < 0.0) {
        velocity = lowest_vmax;
        next_signal_velocity = lowest_vmax;
        signal_velocity = lowest_vmax;
    }
    return false;
}

// The velocity is the section's limit, and SecondValue its length: zero drops the record without
// effect, negative holds the limit until another record changes it, positive ends it after that
// many metres. Called for passed records only; true means the record was emptied.
bool TAutoDriver::passed_section_record(TSpeedRecord &record)
{
    double const e = record.Velocity;
    double const g = record.SecondValue;
    std::string const name = record.Event->name;
    if (g == 0.0) {
        speed_table_log("TableUpdate: Event is behind. SVD = 0: " + name);
        empty_record(record);
        return true;
    }
    // A stricter limit binds as soon as the front enters; a looser one waits for the rear. From
    // 60, a limit of 40 applies at once, but 80 only after the whole consist is in.
    if (e >= 0.0 && e != section_velocity && (section_velocity < 0.0 || e < section_velocity)) {
        section_velocity = e;
    }
    if (g < 0.0) {
        if (record.Distance < -consist_length) {
            section_velocity = e;
            speed_table_log("TableUpdate: Event is behind. SVD < 0: " + name);
            empty_record(record);
            return true;
        }
        return false;
    }
    if (record.Distance < -consist_length && e != section_velocity) {
        section_velocity = e;
    }
    // With a 200 m consist and a 500 m section the limit is lifted below -700 m, when the rear
    // leaves the section.
    if (record.Distance < -consist_length - g) {
        section_velocity = -1.0;
        speed_table_log("TableUpdate: Event is behind. SVD > 0: " + name);
        empty_record(record);
        return true;
    }
    return false;
}

// Turns the velocity found into a state, in general only while state is still 0, so the first
// record that decides wins. Proceed records are emptied once passed; true reports that.
bool TAutoDriver::record_result(double &velocity, int &state, TSpeedRecord &record)
{
    bool const passed = record.Distance < 0.0;
    if ((record.Flags & speed_flag::shunt_velocity) != 0) {
        // A shunting signal at stop doesn't concern a train under obey_train, so its zero becomes
        // "no limit".
        if (velocity == 0.0 && (CurrentOrder() & driver_order::obey_train) != 0) {
            velocity = -1.0;
            if (passed) {
                empty_record(record);
                return true;
            }
        } else if (state == 0 && velocity != 0.0) {
            state = 5;
            // Ahead of the signal only a standing order to stop is replaced; at the passing the
            // new velocity is taken in any case.
            if (signal_velocity == 0.0 || passed) {
                signal_velocity = velocity;
            }
            if (passed) {
                empty_record(record);
                return true;
            }
        }
        return false;
    }
    if (state != 0) {
        return false;
    }
    // Proceed: no limit, or at least 1 km/h. Values from 0 up to 1 count as a stop and go on to
    // the pending command below.
    if (velocity < 0.0 || velocity >= 1.0) {
        state = 2;
        if (signal_velocity == 0.0) {
            signal_velocity = -1.0;
        }
        if (passed) {
            signal_velocity = -1.0;
            // Passing the adopted stop-and-proceed signal at its stored velocity keeps that
            // velocity in force; any other proceed signal ends it.
            if (!(record.Event == stop_and_proceed_event && velocity == stop_and_proceed_velocity)) {
                Flags &= ~stop_and_proceed;
                stop_and_proceed_velocity = -1.0;
            }
            empty_record(record);
            return true;
        }
        return false;
    }
    if (record.Event->is_command_pending()) {
        stop_event = record.Event;
        // A human driver is told of the stop from at least 250 m. The state changes only if no
        // obstacle is nearer than the event.
        double const reach = AIControlled ? slow_down_distance : std::max(250.0, slow_down_distance);
        if (record.Distance < obstacle_distance &&
            ((Flags & driver_flag::stop_here) != 0 || record.Distance <= reach)) {
            state = 12;
        }
    }
    return false;
}

// Sorts a stop point by the timetable: another station's, one to pass, or one to stop at. True
// means that the record needs nothing more from the walk; false leaves its velocity to be weighed.
bool TAutoDriver::TableUpdateStopPoint(int &state, TSpeedRecord &record, double stop_dist)
{
    int const order = CurrentOrder();
    if ((order & driving_orders) == 0 || record.Event == nullptr) {
        return true;
    }
    Flags |= stop_point_seen;
    std::string const text = to_lower_copy(record.Event->input_text());
    // the whole name: a cut one would let a train run through a long-named station
    std::string const station = text.size() > stop_point_prefix ? text.substr(stop_point_prefix) : std::string{};
    // An empty name never matches, even when no next station is set.
    if (station.empty() || station != to_lower_copy(next_station_name)) {
        other_stop_point(record);
        return true;
    }
    if ((Flags & driver_flag::keep_timetable) == 0) {
        record.Velocity = -1.0;
        record.Flags = 0;
        return true;
    }
    if ((order & train_orders) != 0) {
        int const platform = timetable.CurrentPlatform();
        if (platform > 0) {
            if (announcement_channel != 0) {
                announcement_channel = platform;
            }
            if (platform != RadioChannel) {
                SetHint(hint_radio_channel, static_cast<float>(platform));
            }
        }
        // Once a stop point has matched under a train order, other_stop_point no longer moves the
        // timetable to other stations.
        stop_point_matched = true;
    }
    if (!timetable.IsStop()) {
        return pass_stop_point(record);
    }
    return stop_row_point(state, record, stop_dist);
}

// Until a first match, a stop point near enough may set the timetable to its own row. With a 400 m
// braking distance near is 1.15 * 400 + 300 = 760 m. Otherwise the record is dropped when the rear
// has passed it.
void TAutoDriver::other_stop_point(TSpeedRecord &record)
{
    if (!stop_point_matched && record.Distance > 0.0 && record.Distance < 1.15 * braking_distance + 300.0) {
        if (timetable.MatchPassengerStopPoint(record.Event->input_text())) {
            next_station_name = timetable.NextStationName();
            timetable.current_row = timetable.current_stop;
        }
        return;
    }
    if (record.Distance < -consist_length) {
        record.Flags = 0;
    }
}

// No stop is due here, so the limit is lifted at any distance, but the timetable moves on only
// inside 200 m. Clearing the flags keeps the same point from advancing it twice.
bool TAutoDriver::pass_stop_point(TSpeedRecord &record)
{
    record.Velocity = -1.0;
    if (record.Distance >= 200.0) {
        return false;
    }
    speed_table_log(VehicleName() + " as " + timetable.TrainName + ": at " + clock_text() + " passed " +
                    next_station_name);
    // The odometer counts in thousandths of the consist's unit: a 200 m consist gives the present
    // reading plus 0.45.
    announcement_time = distance_counter() + 0.25 + 0.001 * consist_length;
    timetable.UpdateStation(scenario_clock::hour, scenario_clock::minute, scenario_clock::second, next_station_name);
    CheckLateness();
    advance_timetable();
    record.Flags = 0;
    return true;
}

// Moves the stopping place once, brings the train to it, and hands over to stand_at_stop_point
// when it stands there. False keeps the record for the next walk.
bool TAutoDriver::stop_row_point(int &state, TSpeedRecord &record, double stop_dist)
{
    double const p = record.Event->input_value(1);
    double const q = record.Event->input_value(2);
    if (!record.StopShiftApplied) {
        // A negative second value restricts the stop to consists shorter than its size: -150 drops
        // the record for a 200 m consist and keeps it for a 120 m one.
        if (!(q >= 0.0 || std::abs(q) > consist_length)) {
            record.Flags = 0;
            return true;
        }
        // A negative first value is the shift itself; otherwise it is reduced so that the consist
        // stands centred, and the second value limits it. With 150, 300, a min_approach of 5 and a
        // 200 m consist, a = 45 and b = 95, so the shift is 45 m.
        double const a = p < 0.0 ? std::abs(p) : p - min_approach - consist_length / 2.0;
        double const b = std::abs(q) - min_approach - consist_length;
        double const shift = std::max(0.0, std::min(a, b));
        record.Distance -= shift;
        record.StopShift = shift;
        // Without this mark each walk would pull the point closer again.
        record.StopShiftApplied = true;
    }
    // The distance already contains the shift, so subtracting it here measures from the event
    // itself: a 300 m consist gives up the stop 400 m beyond it.
    if (!AIControlled && record.Distance < -std::max(250.0, consist_length + 100.0) - record.StopShift) {
        record.Flags = 0;
        record.Velocity = -1.0;
        drop_passed_stop(record);
        return true;
    }
    if (record.Distance > 400.0) {
        at_stop_point = false;
    } else if ((Flags & driver_flag::timetable_start_moving) != 0) {
        // With 50 m to slow down, a 200 m consist, a second value of 250, a shift of 20 and a
        // min_approach of 4, 300 >= distance + 218 holds up to 82 m.
        at_stop_point = std::max(2.0 * slow_down_distance + consist_length, std::abs(q)) >=
                        record.Distance + consist_length + record.StopShift - min_approach / 2.0;
    } else {
        // Any signal nearer than the stop point means that the train isn't at the stop yet.
        at_stop_point = stop_dist > record.Distance;
    }
    if (stop_event == nullptr) {
        stop_event = record.Event;
    }
    // While rolling, the point is a stop to brake for. last_announcement keeps the approach
    // announcement from being started again on each walk.
    if (speed_kmh(Mover) > 1.0) {
        record.Velocity = 0.0;
        if (last_announcement != 1 && record.Distance > 250.0 && record.Distance < 750.0) {
            PlayAnnouncement(1);
        }
        return false;
    }
    // Standing short of the place: the zero has to be lifted, or the train could not draw up to
    // it.
    if (!at_stop_point) {
        record.Velocity = -1.0;
        return false;
    }
    return stand_at_stop_point(state, record, p, q);
}

// Runs on each walk while the train stands at the stop: books the arrival, then changes orders at
// a marked stop, waits or departs, or ends the route.
bool TAutoDriver::stand_at_stop_point(int &state, TSpeedRecord &record, double p, double q)
{
    if (!AIControlled) {
        Flags &= ~driver_flag::timetable_start_moving;
    }
    if (timetable.UpdateStation(scenario_clock::hour, scenario_clock::minute, scenario_clock::second,
                                next_station_name)) {
        arrive_at_station(q);
    }
    if (timetable.IsMarkedStop()) {
        if ((Flags & driver_flag::controlled_ends) != 0) {
            Flags |= driver_flag::stop_here;
            int const next = order_index + 1 < driver_order::table_size
                                 ? orders[static_cast<std::size_t>(order_index + 1)]
                                 : 0;
            // A change of direction already next in the orders is not pushed again. The order
            // after it depends on whether stops remain.
            if (next != driver_order::change_direction) {
                OrderPush(driver_order::change_direction);
                OrderPush(timetable.current_stop >= timetable.stop_count ? driver_order::shunt
                                                                         : driver_order::obey_train);
            }
        } else {
            Flags &= ~(driver_flag::stop_here | driver_flag::keep_timetable);
        }
        JumpToNextOrder();
        Flags &= ~driver_flag::timetable_start_moving;
        record.Velocity = -1.0;
        record.Flags = 0;
        return true;
    }
    // A train standing at a timetable stop under a shunting order goes on as a train.
    if ((CurrentOrder() & shunt_orders) != 0) {
        OrderNext(driver_order::obey_train);
        CheckConsist(0);
    }
    if (timetable.current_stop < timetable.stop_count) {
        return depart_from_stop(state, record, p);
    }
    end_of_route(record);
    return true;
}

// Disarms the departure unless this is the last stop. The rest runs once per station, because
// last_stopped_station is set before the passenger exchange starts.
void TAutoDriver::arrive_at_station(double q)
{
    if (timetable.current_stop < timetable.stop_count) {
        Flags &= ~(driver_flag::departure_armed | driver_flag::start_horn);
    }
    CheckLateness();
    if (last_stopped_station == next_station_name) {
        return;
    }
    last_stopped_station = next_station_name;
    // Direction 1 gives 1 and Direction 0 gives -1.
    stop_orientation = Vehicle != nullptr ? 2 * Vehicle->Direction - 1 : 1;
    door_side_code = door_side_of(q);
    // The exchange time is stored negated.
    orders_wait_time = -driver_exchange_passengers(FirstVehicle != nullptr ? FirstVehicle : Vehicle, timetable,
                                                   door_side_code);
    PlayAnnouncement(2);
    arrival_announcement_pending = true;
}

// Returns false while the departure time hasn't come, which leaves the record in place. Then it
// moves the timetable on, retires the record and starts the train.
bool TAutoDriver::depart_from_stop(int &state, TSpeedRecord &record, double p)
{
    if (!timetable.IsPtStop() && departure_override != 1) {
        // Seconds are added as a fraction of a minute: 30 s gives 0.501.
        double const minute = scenario_clock::minute + 0.0167 * scenario_clock::second;
        if (!timetable.IsTimeToDepart(scenario_clock::hour, minute)) {
            // the hint holds while the walk finds the train waiting
            waiting_for_departure = true;
            SetHint(hint_wait_departure_time);
            // The doors are commanded only in the last 0.1 minute, about six seconds, before the
            // departure.
            if (!timetable.IsTimeToDepart(scenario_clock::hour, minute + 0.1)) {
                return false;
            }
            Flags |= driver_flag::doors_reopened;
            reopen_doors();
            return false;
        }
    }
    at_stop_point = false;
    announcement_time = 0.001 * consist_length + distance_counter() + 0.05;
    // Done before the log line and the consist check, so that the log names the new next station.
    advance_timetable();
    speed_table_log(VehicleName() + " as " + timetable.TrainName + ": at " + clock_text() + " next " +
                    next_station_name);
    CheckConsist(0);
    double const code = std::isfinite(p) ? std::floor(std::abs(p)) : 0.0;
    // An odd whole part of the first value holds the train here: -3.7 gives 3 and sets stop_here,
    // 4 clears it.
    if (std::fmod(code, 2.0) == 1.0) {
        Flags |= driver_flag::stop_here;
    } else {
        Flags &= ~driver_flag::stop_here;
    }
    Flags |= driver_flag::timetable_start_moving;
    record.Velocity = -1.0;
    record.Flags = 0;
    drop_passed_stop(record);
    // A state set earlier in the walk is not overwritten.
    if (state == 0) {
        state = 1;
    }
    if (!announcement_sound.is_playing()) {
        Flags |= driver_flag::announcement_pending;
    }
    return true;
}

// Reads the next station's name before the reset replaces the timetable. keep_timetable survives
// only with controlled_ends, and the departure and stop flags are set last, after the jump to the
// next order.
void TAutoDriver::end_of_route(TSpeedRecord &record)
{
    speed_table_log(VehicleName() + " as " + timetable.TrainName + ": at " + clock_text() + " end of route.");
    next_station_name = timetable.NextStationName();
    timetable.Reset("none");
    Flags &= ~driver_flag::timetable_start_moving;
    if ((Flags & driver_flag::controlled_ends) == 0) {
        Flags &= ~driver_flag::keep_timetable;
    }
    announcement_time = -1.0;
    record.Velocity = -1.0;
    record.Flags = 0;
    drop_passed_stop(record);
    JumpToNextOrder();
    Flags |= driver_flag::departure_armed | driver_flag::stop_here;
}

// Commands the doors of the first vehicle whose DoorStayOpen is positive. Zero passes on to the
// next vehicle; a negative value ends the search, and the flag set by depart_from_stop is taken
// back, as it is when no vehicle fits.
void TAutoDriver::reopen_doors()
{
    for (auto *vehicle : consist_from_end(FirstVehicle != nullptr ? FirstVehicle : Vehicle)) {
        auto *physics = vehicle->Physics.get();
        if (physics == nullptr || physics->DoorStayOpen == 0.f) {
            continue;
        }
        if (physics->DoorStayOpen < 0.f) {
            break;
        }
        // The two low bits of the side code are sides as the consist sees them, so a vehicle
        // facing the other way swaps them. Code 2 on a vehicle with Direction 1 gives d = 1 and
        // opens side 0; with any other Direction it opens side 1. Code 3 opens both.
        int const d = vehicle->Direction == 1 ? 1 : 2;
        if ((door_side_code & d) != 0) {
            physics->CommandDoors(1, true, 0);
        }
        if ((door_side_code & (3 - d)) != 0) {
            physics->CommandDoors(0, true, 0);
        }
        return;
    }
    Flags &= ~driver_flag::doors_reopened;
}

// NextStop has to come first, since the row and the name are both read from the stop it moves to.
void TAutoDriver::advance_timetable()
{
    timetable.NextStop();
    // the driver leaves from this stop next, so lateness is measured against it
    timetable.current_row = timetable.current_stop;
    next_station_name = timetable.NextStationName();
}

// Works after the record's flags are cleared, because it reads only the distance and the event.
// The velocity of the last passed signal is lifted only if this point is the current stop_event
// and has been reached.
void TAutoDriver::drop_passed_stop(TSpeedRecord const &record)
{
    if (record.Distance <= 0.0 && record.Event == stop_event) {
        passed_signal_velocity = -1.0;
    }
}

// Without a mover the count stays at 0, so announcement times are still finite.
double TAutoDriver::distance_counter() const { return Mover != nullptr ? Mover->Odometer : 0.0; }
