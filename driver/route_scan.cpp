// The route scan: tracing the route ahead into the speed table, and the decision walk over it.
#include "driver/auto_driver.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/random.h"
#include "driver/speed_table_log.h"
#include "events/basic_event.h"
#include "physics/vehicle_physics.h"
#include "scene/segment.h"
#include "scene/track.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr int max_trace_pieces = 10000; // one trace call; a loop in the graph cannot run away
constexpr double min_walk_distance = 0.1; // m, so a record at the front never divides by 0
constexpr double no_stop_distance = 10000.0;
constexpr double kmh2_to_ms2 = 25.92; // 2 * 3.6^2: (km/h)^2 / m into m/s^2

// The size of the route picks the segment and its sign gives only the sense, so 3 and -3 both read
// Segments[2]. Route 0, a size above 6, a missing extension or an empty slot falls back to the
// piece's own Segment, which may itself be null; piece_length turns that into 0.
TSegment const *route_segment(TTrack const &track, int route)
{
    if (track.Kind == track_kind::cross && track.SwitchExtension != nullptr && route != 0 && std::abs(route) <= 6) {
        auto const &segment = track.SwitchExtension->Segments[static_cast<std::size_t>(std::abs(route) - 1)];
        if (segment != nullptr) {
            return segment.get();
        }
    }
    return track.Segment.get();
}

double piece_length(TTrack const *track, int route = 0)
{
    if (track == nullptr) {
        return 0.0;
    }
    auto const *segment = route_segment(*track, route);
    return segment != nullptr ? std::max(segment->Length, 0.0) : 0.0;
}

// The route is stored as four bits of two's complement: -3 becomes 13, and route_of reads 13 back
// as 13 - 16 = -3. A cross record can therefore carry its drawn route through the table, provided
// the route stays within -8 to 7.
std::uint32_t route_bits(int route)
{
    std::uint32_t bits = (static_cast<std::uint32_t>(route) & 0xFu) << speed_flag::cross_route_shift;
    return route < 0 ? bits | speed_flag::reversed : bits;
}

int route_of(std::uint32_t flags)
{
    int const route = static_cast<int>(flags >> speed_flag::cross_route_shift);
    return route >= 8 ? route - 16 : route;
}

// The arm slot whose neighbour is the piece the trace came from; 0 when none is.
int entry_slot(TTrack const &cross, TTrack const *from)
{
    auto const &extension = *cross.SwitchExtension;
    for (int slot = 0; slot < 4; ++slot) {
        // Even slots read PreviousTracks and odd ones NextTracks, so slots 0, 1, 2 and 3 stand for
        // previous 0, next 0, previous 1 and next 1.
        auto const *neighbour = slot % 2 == 0 ? extension.PreviousTracks[static_cast<std::size_t>(slot / 2)]
                                              : extension.NextTracks[static_cast<std::size_t>(slot / 2)];
        if (neighbour != nullptr && neighbour == from) {
            return slot;
        }
    }
    return 0;
}

// A turn drawn from the simulation engine, so that lockstep peers choose alike.
int draw_cross_route(TTrack &cross, TTrack const *from)
{
    if (cross.SwitchExtension == nullptr) {
        return 0;
    }
    int const arms = cross.SwitchExtension->CrossArms;
    int turn = 1 + static_cast<int>(std::floor(random_uniform_sim(0.0, arms - 1.0)));
    // With four arms the draw covers 0 to 3, and floor plus one gives a turn of 1 to 3. The clamp
    // catches a draw landing exactly on the upper bound, and holds the turn at 1 when there are
    // fewer than two arms.
    turn = std::clamp(turn, 1, std::max(1, arms - 1));
    return cross.SelectCrossRoute(entry_slot(cross, from), turn);
}

// Under obey_train only set_velocity counts as a signal. Orders below that bit also heed
// outside_station and shunt_velocity, and an order above it without the bit heeds none.
bool is_signal_for(std::uint32_t flags, int order)
{
    if ((order & driver_order::obey_train) != 0) {
        return (flags & speed_flag::set_velocity) != 0;
    }
    return order < driver_order::obey_train &&
           (flags & (speed_flag::set_velocity | speed_flag::outside_station | speed_flag::shunt_velocity)) != 0;
}

// The lower of two limits where -1 means none.
bool lower_limit(double candidate, double current) { return candidate >= 0.0 && (current < 0.0 || candidate < current); }

} // namespace

// Projects the event's location onto each chord of the segment and keeps the nearest foot,
// measured along the piece. With a length of 100 and five parameters, step is 25; a foot 0.4 along
// the third chord gives (2 + 0.4) * 25 = 60. The result is start_distance + 60 when travelling
// forwards and + 40 when travelling backwards. Without a usable segment the event counts as lying
// at the start of the piece.
double TAutoDriver::EventDistance(TTrack const &track, basic_event const &event, int direction,
                                  double start_distance) const
{
    auto const *segment = track.Segment.get();
    if (segment == nullptr || segment->Length <= 0.0 || segment->DivisionParameters.size() < 2) {
        return start_distance;
    }
    glm::dvec3 const point = event.input_location();
    auto const &parameters = segment->DivisionParameters;
    double const step = segment->Length / static_cast<double>(parameters.size() - 1);
    double best = -1.0;
    double along = 0.0;
    glm::dvec3 from = segment->PointAt(parameters.front());
    for (std::size_t i = 1; i < parameters.size(); ++i) {
        glm::dvec3 const to = segment->PointAt(parameters[i]);
        glm::dvec3 const chord = to - from;
        double const chord2 = glm::dot(chord, chord);
        // Clamping u keeps the foot on this chord rather than on its extension, and a chord of
        // zero length uses its first point instead of dividing by 0.
        double const u = chord2 > 0.0 ? std::clamp(glm::dot(point - from, chord) / chord2, 0.0, 1.0) : 0.0;
        glm::dvec3 const offset = point - (from + u * chord);
        double const gap = glm::dot(offset, offset);
        if (best < 0.0 || gap < best) {
            best = gap;
            along = (static_cast<double>(i - 1) + u) * step;
        }
        from = to;
    }
    along = std::clamp(along, 0.0, segment->Length);
    return start_distance + (direction > 0 ? along : segment->Length - along);
}

// With the travel direction unchanged and not 0, the trace goes on from the last track record in
// the table; otherwise the table is rebuilt from the leading vehicle. reach is a local copy that
// read_track_events can shorten to a stop signal, which ends the loop once the pieces start beyond
// it.
void TAutoDriver::TableTraceRoute(double reach, TDynamicObject *leading)
{
    trace_state trace;
    if (traced_direction == TravelDirection && traced_direction != 0) {
        if (!trace_extension_start(trace)) {
            return;
        }
    } else if (!trace_fresh_start(trace, leading)) {
        return;
    }
    int const order = CurrentOrder();
    bool by_distance = true;
    for (int pieces = 0; reach > trace.start && pieces < max_trace_pieces; ++pieces) {
        // An extension can start on the piece traced last, whose events were already read.
        if (trace.track != last_traced_track) {
            read_track_events(trace, reach, order);
        }
        add_track_record(trace);
        if (!trace_step(trace)) {
            by_distance = false;
            break;
        }
    }
    if (by_distance && trace.track != nullptr) {
        // The piece where the distance ran out gets a record without the active flag. TableScan
        // skips it, but trace_extension_start finds its track, sense and distance there. For a
        // cross the drawn route is kept too, so that the next call follows the same arm instead of
        // drawing again.
        TableAddNew();
        auto &closing = SpeedTable.back();
        closing.SetFromTrack(trace.track, trace.start, trace.direction < 0 ? speed_flag::reversed : 0u);
        closing.Flags |= trace.track->Kind == track_kind::cross ? route_bits(trace.route) : 0u;
    }
}

bool TAutoDriver::trace_extension_start(trace_state &trace)
{
    auto const size = static_cast<std::int64_t>(SpeedTable.size());
    // The indices may outlive the records they pointed at, so any that lie past the end are
    // dropped before SpeedTable is indexed with them.
    if (first_signal_index >= size) {
        first_signal_index = -1;
    }
    if (stop_signal_index >= size) {
        stop_signal_index = -1;
    }
    if (stop_signal_index >= 0) {
        auto const &stop = SpeedTable[static_cast<std::size_t>(stop_signal_index)];
        if (stop.Velocity == 0.0 && is_signal_for(stop.Flags, CurrentOrder())) {
            return false; // held at the signal until it clears
        }
    }
    // Searching from the back finds the farthest track record; event records behind it in the
    // table have no track and cannot tell where to go on.
    for (auto record = SpeedTable.rbegin(); record != SpeedTable.rend(); ++record) {
        if (record->Track != nullptr && (record->Flags & speed_flag::track) != 0) {
            trace.track = const_cast<TTrack *>(record->Track);
            trace.direction = (record->Flags & speed_flag::reversed) != 0 ? -1 : 1;
            trace.start = record->Distance;
            trace.route = trace.track->Kind == track_kind::cross ? route_of(record->Flags) : 0;
            return true;
        }
    }
    return false;
}

bool TAutoDriver::trace_fresh_start(trace_state &trace, TDynamicObject *leading)
{
    TableClear();
    distance_moved = 0.0;
    if (stop_margin == 0.0) {
        stop_margin = -1.0;
    }
    // This must follow TableClear, which sets traced_direction to 0.
    traced_direction = TravelDirection;
    if (leading == nullptr) {
        return false;
    }
    // the leading end: end 0 lies by the front axle, end 1 by the rear one
    int const end = leading == FirstVehicle ? walk_front_end : (TravelDirection < 0 ? 1 : 0);
    auto const &cursor = end == 0 ? leading->AxleFront : leading->AxleRear;
    if (cursor.Track == nullptr) {
        return false;
    }
    trace.track = cursor.Track;
    // The cursor's direction is taken towards end 0, so it is turned round when end 1 leads. On a
    // cross the sign of the route then overrides it.
    double const sense = end == 0 ? cursor.Direction : -cursor.Direction;
    trace.direction = sense >= 0.0 ? 1 : -1;
    trace.route = trace.track->Kind == track_kind::cross ? cursor.CrossRoute : 0;
    if (trace.route != 0) {
        trace.direction = trace.route > 0 ? 1 : -1;
    }
    double const length = piece_length(trace.track, trace.route);
    double const along = std::clamp(cursor.Distance, 0.0, length);
    // the leading end stands ahead of its axle by the overhang
    double const overhang =
        leading->Physics != nullptr ? std::max(0.0, 0.5 * (leading->Physics->L - leading->AxleDistance)) : 0.0;
    // Distances count from the leading end of the vehicle, so the piece it stands on starts at a
    // negative one. With the axle 30 m along a 100 m piece, L of 20 and an axle distance of 14,
    // the overhang is 3: travelling forwards, start is -30 - 3 = -33, and the end of the piece
    // lies 67 m ahead.
    trace.start = -(trace.direction > 0 ? along : length - along) - overhang;
    return true;
}

// Adds a record for each event of the piece on the side facing the travel sense, leaving out those
// without a usable command and those TableNotFound turns down. The first signal found keeps
// first_signal_index, while a later stop signal replaces stop_signal_index.
void TAutoDriver::read_track_events(trace_state const &trace, double &reach, int order)
{
    bool const logging = speed_table_log_enabled();
    if (logging) {
        speed_table_log("Speed table for " + VehicleName() + " tracing through track " + trace.track->name);
    }
    auto const &events = trace.direction > 0 ? trace.track->Event2 : trace.track->Event1;
    for (auto const &entry : events) {
        auto *event = entry.event;
        if (event == nullptr || event->input_command() == cm_unknown) {
            continue;
        }
        double const distance = EventDistance(*trace.track, *event, trace.direction, trace.start);
        if (!TableNotFound(event, distance)) {
            continue;
        }
        TableAddNew();
        if (logging) {
            speed_table_log("Speed table for " + VehicleName() + " found new event, " + event->name);
        }
        auto &record = SpeedTable.back();
        auto const index = static_cast<std::int64_t>(table_last);
        if (record.SetFromEvent(event, distance, consist_length, order)) {
            // reach belongs to TableTraceRoute, so lowering it here stops the trace near this
            // signal. The piece's remaining events are still read.
            reach = record.Distance;
            stop_signal_index = index;
            if (first_signal_index < 0) {
                first_signal_index = index;
            }
            if (logging) {
                speed_table_log("(stop signal from " + record.Text() + ")");
            }
        } else if (is_signal_for(record.Flags, order)) {
            if (first_signal_index < 0) {
                first_signal_index = index;
            }
            if (logging) {
                speed_table_log("(forward signal for " + record.Text() + ")");
            }
        }
    }
}

// A plain piece with the same limit as the one before adds nothing, which keeps the table short. A
// limit of 0, a piece of another kind or a changed limit adds an active record. TableClear sets
// the remembered limit to -1, so a first plain piece without a limit adds none either.
void TAutoDriver::add_track_record(trace_state &trace)
{
    auto &track = *trace.track;
    double const limit = track.SpeedLimit();
    std::uint32_t const sense = trace.direction < 0 ? speed_flag::reversed : 0u;
    bool const cross = track.Kind == track_kind::cross;
    // When an extension starts on a piece whose active record is already last in the table, this
    // prevents a duplicate.
    bool const already = !SpeedTable.empty() && SpeedTable.back().Track == &track &&
                         (SpeedTable.back().Flags & speed_flag::active) != 0;
    if (limit == 0.0 || track.Kind != track_kind::normal || limit != last_traced_limit) {
        if (!already) {
            TableAddNew();
            auto &record = SpeedTable.back();
            if (cross) {
                record.SetFromTrack(&track, trace.start, speed_flag::active | route_bits(trace.route));
            } else {
                record.SetFromTrack(&track, trace.start, speed_flag::active | sense);
            }
        }
    } else if ((track.CategoryFlags & 0x200) != 0 ||
               (last_traced_track != nullptr && (last_traced_track->CategoryFlags & 0x200) != 0)) {
        TableAddNew();
        SpeedTable.back().SetFromTrack(&track, trace.start, speed_flag::active | speed_flag::limit_change | sense);
    }
    last_traced_track = &track;
    last_traced_limit = limit;
}

bool TAutoDriver::trace_step(trace_state &trace)
{
    auto &track = *trace.track;
    bool const cross = track.Kind == track_kind::cross;
    double direction = cross ? (trace.route < 0 ? -1.0 : 1.0) : static_cast<double>(trace.direction);
    // direction goes in as the sense on this piece and is read afterwards as the sense on the next
    // one.
    TTrack *next = track.Neighbour(cross ? trace.route : trace.direction, direction);
    if (next == nullptr) {
        mark_route_end(trace);
        return false;
    }
    double const previous_start = trace.start;
    // The length must be taken before trace.route is overwritten with the next piece's route.
    trace.start += piece_length(&track, trace.route);
    double const limit = track.SpeedLimit();
    double const next_limit = next->SpeedLimit();
    // add_track_record records only the first piece of a run with one limit. If 40 holds over
    // three pieces and then rises to 80, the third piece needs a record of its own, or
    // weigh_record would see the restriction end with the first. A next limit below 0 means none
    // and counts as a rise.
    if (limit > 0.0 && (next_limit > limit || next_limit < 0.0)) {
        // the end of a restriction
        if (!SpeedTable.empty() && SpeedTable.back().Track == &track &&
            (SpeedTable.back().Flags & speed_flag::track) != 0) {
            SpeedTable.back().Flags |= speed_flag::active;
        } else {
            TableAddNew();
            SpeedTable.back().SetFromTrack(&track, previous_start,
                                           speed_flag::active | (trace.direction < 0 ? speed_flag::reversed : 0u));
        }
    }
    trace.direction = direction < 0.0 ? -1 : 1;
    trace.route = next->Kind == track_kind::cross ? draw_cross_route(*next, &track) : 0;
    if (trace.route != 0) {
        trace.direction = trace.route > 0 ? 1 : -1;
    }
    trace.track = next;
    return true;
}

void TAutoDriver::mark_route_end(trace_state const &trace)
{
    auto const &track = *trace.track;
    bool const continues = (track.CategoryFlags & 0x100) != 0;
    constexpr std::uint32_t end_mark = speed_flag::track_end | speed_flag::active;
    if (!SpeedTable.empty() && SpeedTable.back().Track == &track &&
        (SpeedTable.back().Flags & speed_flag::track) != 0) {
        auto &last = SpeedTable.back();
        if (!continues) {
            // SetFromTrack builds the flags anew, so the sense, the limit_change mark and the
            // route in the top four bits are carried over. With track_end among the flags it also
            // replaces the piece's limit by the velocity for an end of track.
            std::uint32_t const kept = last.Flags & (speed_flag::reversed | speed_flag::limit_change | 0xF0000000u);
            last.SetFromTrack(&track, last.Distance, kept | end_mark);
        }
        return;
    }
    if (!SpeedTable.empty() && (SpeedTable.back().Flags & end_mark) == end_mark) {
        return;
    }
    if (!continues && last_traced_track != nullptr) {
        TableAddNew();
        SpeedTable.back().SetFromTrack(last_traced_track, trace.start,
                                       end_mark | (trace.direction < 0 ? speed_flag::reversed : 0u));
    }
}

// Walks the active records in table order and lets weigh_record keep the most demanding one,
// stopping at the first chosen velocity of 0 because nothing beyond a stop matters yet. velocity
// is what holds now, while next, distance and acceleration describe the target ahead.
int TAutoDriver::TableScan(double &velocity, double &distance, double &next, double &acceleration)
{
    int state = 0;
    waiting_for_departure = false;
    stop_event = nullptr;
    Flags &= ~(0x2000 | 0x4000 | 0x80000 | 0x100000);
    stop_distance = no_stop_distance;
    // The incoming acceleration is passed twice: one copy falls as records win, the other stays as
    // the comfortable value for required_acceleration.
    walk_choice choice{acceleration, next, distance, acceleration};
    basic_event *first_event = nullptr;
    for (std::size_t i = 0; i < SpeedTable.size(); ++i) {
        auto &record = SpeedTable[i];
        if ((record.Flags & speed_flag::active) == 0) {
            continue;
        }
        if ((record.Flags & speed_flag::event) != 0 && (record.Flags & speed_flag::passenger_stop) != 0 &&
            TableUpdateStopPoint(state, record, stop_distance)) {
            continue;
        }
        // read after the stop-point handler, which sets the stop's velocity
        double e = record.Velocity;
        if ((record.Flags & speed_flag::event) != 0) {
            if (TableUpdate(e, state, record, stop_distance, static_cast<std::int64_t>(i))) {
                continue;
            }
            // The flag is tested again because TableUpdate receives the record and may have
            // changed it.
            if (first_event == nullptr && (record.Flags & speed_flag::active) != 0) {
                first_event = record.Event;
            }
        }
        if (weigh_record(record, e, velocity, choice) && choice.velocity == 0.0) {
            if (stop_event == nullptr) {
                stop_event = first_event;
            }
            break;
        }
    }
    if ((CurrentOrder() & driver_order::obey_train) != 0 && stop_margin < 0.0 && choice.velocity != 0.0) {
        stop_margin = 0.0; // no stop ahead to hold for
    }
    for (double const in_force : {section_velocity, road_velocity, passed_signal_velocity}) {
        if (lower_limit(in_force, velocity)) {
            velocity = in_force;
        }
    }
    acceleration = choice.acceleration;
    next = choice.velocity;
    distance = choice.distance;
    return state;
}

bool TAutoDriver::weigh_record(TSpeedRecord const &record, double e, double &velocity, walk_choice &choice)
{
    double d = record.Distance;
    // The train covers -consist_length to 0 on this scale, so a piece matters until its far end
    // passes -consist_length. A 100 m piece starting at -150 ends at -50: it still binds a 200 m
    // train, but a 40 m train has left it.
    double const length = (record.Flags & speed_flag::track) != 0 ? piece_length(record.Track, route_of(record.Flags)) : 0.0;
    if ((record.Flags & speed_flag::not_plain) != 0 && d + length + consist_length > 0.0) {
        Flags |= 0x4000; // a switch ahead or under the train
    }
    if (e < 0.0) {
        return false; // no limit here
    }
    double const v = Mover != nullptr ? std::abs(Mover->SpeedKmh) : 0.0;
    double a = 0.0;
    if (d <= 0.0) {
        double const covered = (record.Flags & speed_flag::track) != 0 ? d + length : d;
        if (covered + consist_length > 0.0) {
            if (lower_limit(e, velocity)) {
                velocity = e; // the train is still over it
            }
            return false;
        }
        if (!(e < v)) {
            return false; // behind and not slower than the train: nothing to reach
        }
        a = -2.0;
    } else {
        a = required_acceleration(e, v, d, choice.comfortable);
        // Closer than min_approach a lower limit already counts as the present one, not just as a
        // target.
        if (d < min_approach && lower_limit(e, velocity)) {
            velocity = e;
        }
    }
    bool const rail = Mover != nullptr && (Mover->Category & 1) != 0;
    if ((record.Flags & speed_flag::track_end) != 0 && rail) {
        // On a rail vehicle the far end of the last piece is weighed as a stop as well, and
        // replaces the record's own demand only where it asks for harder braking. At 72 km/h with
        // 200 m left, this is -5184 / (25.92 * 200) = -1 m/s^2.
        double const end = std::max(d + length, min_walk_distance);
        double const stop = -(v * v) / (kmh2_to_ms2 * end);
        if (stop < a) {
            a = stop;
            e = 0.0;
            d = d + length;
        }
    }
    if (d > 0.0 && lower_limit(e, velocity)) {
        stop_distance = std::min(stop_distance, d);
    }
    // A winner must need at least as much braking and also have a strictly lower velocity, so of
    // two equal limits the first stays chosen.
    bool const wins = a <= choice.acceleration && (choice.velocity < 0.0 || e < choice.velocity);
    if (wins) {
        choice.acceleration = a;
        choice.velocity = e;
        choice.distance = d;
    }
    return wins;
}

// Uses the constant-acceleration rule: from 80 to 40 km/h in 200 m takes (1600 - 6400) / (25.92 *
// 200), about -0.93 m/s^2. A lower limit other than 0 uses this as it is; a stop or a higher limit
// is blended with the comfortable value.
double TAutoDriver::required_acceleration(double e, double v, double d, double comfortable) const
{
    double a = (e * e - v * v) / (kmh2_to_ms2 * std::max(d, min_walk_distance));
    if (e > v || e == 0.0) {
        double const blend = 1.2 * std::max(0.0, v * v - e * e) / (kmh2_to_ms2 * std::max(0.05, -BrakeDeceleration));
        // For a stop from 72 km/h with BrakeDeceleration at -0.5, blend is 1.2 * 400 = 480 m. Up
        // to 480 m the full braking value applies, at 720 m half of each, and from 960 m the
        // comfortable value alone. A higher limit gives a blend of 0, so it takes the comfortable
        // value and never divides by 0.
        double const m = blend < 1.0 ? 1.0 : std::clamp((d - blend) / blend, 0.0, 1.0);
        a = (1.0 - m) * a + m * comfortable;
    }
    return a;
}
