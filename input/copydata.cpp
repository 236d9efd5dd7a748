// Building, sending and receiving the window-message records.
#include "input/copydata.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "events/multi_event.h"
#include "events/object_events.h"
#include "physics/vehicle_physics.h"
#include "platform/window_hooks.h"
#include "scene/isolated.h"
#include "scene/track.h"
#include "simulation/clock_angles.h"
#include "simulation/registries.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace {

// The layout size from which the text limits are derived; the vector in record_writer is not
// itself bounded by it.
constexpr std::size_t buffer_size = 256;
// 256 less the 8-byte header, the length byte and the closing zero.
constexpr std::size_t max_text = 246;        // one text field in the buffer
// 256 less the header and two pairs of length byte and closing zero: 8 + 2 + 2 = 12.
constexpr std::size_t max_event_texts = 244; // the two texts of type 2 together
// The type 12 record has this many entries however few vehicles qualify; the rest are filled with
// placeholders.
constexpr int train_entries = 31;
constexpr std::size_t entry_size = 64;
// Three such fields, three floats and one integer make an entry: 48 + 12 + 4 = 64 bytes.
constexpr std::size_t entry_name = 16;

copydata_transport platform_transport()
{
    return [](std::span<std::uint8_t const> record) {
        return platform_send_window_message(nullptr, copydata_magic, record.data(), record.size());
    };
}

copydata_transport &transport()
{
    // Created on first use, so a call made during static initialisation already finds the
    // platform's transport.
    static copydata_transport current = platform_transport();
    return current;
}

// A record being built: header first, fields appended little-endian.
class record_writer {
public:
    // The header takes 8 bytes, so the first field of each record lies at byte 8, the offset the
    // receiving side also reads from.
    explicit record_writer(int type)
    {
        u32(copydata_magic);
        u32(static_cast<std::uint32_t>(type));
    }
    void u8(std::uint8_t value) { bytes.push_back(value); }
    // Shifting the value out makes the byte order independent of the machine: 0x3134515A becomes
    // 5A 51 34 31.
    void u32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
    void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    // Narrowed to single precision first, then its bits are copied with memcpy, since reading a
    // float through an integer pointer is undefined behaviour.
    void f32(double value)
    {
        float const narrow = static_cast<float>(value);
        std::uint32_t raw;
        std::memcpy(&raw, &narrow, sizeof raw);
        u32(raw);
    }
    // Length byte, text, zero.
    void text(std::string const &value, std::size_t limit)
    {
        // The limit must stay at 255 or below, or the length byte would no longer match the text
        // that follows it.
        auto const length = std::min(value.size(), limit);
        u8(static_cast<std::uint8_t>(length));
        bytes.insert(bytes.end(), value.begin(), value.begin() + static_cast<long>(length));
        u8(0);
    }
    // Zero-terminated in a fixed field.
    void fixed(std::string const &value, std::size_t width)
    {
        // One byte is held back so that a zero ends even a cut text: a width of 16 keeps at most
        // 15 characters. The width must be at least 1, as 0 would wrap around in the subtraction.
        auto const length = std::min(value.size(), width - 1);
        bytes.insert(bytes.end(), value.begin(), value.begin() + static_cast<long>(length));
        bytes.insert(bytes.end(), width - length, 0);
    }

    std::vector<std::uint8_t> bytes;
};

// A received record, read only within its cbData.
class record_reader {
public:
    // Keeps a view and no copy, so the received bytes must outlive the reader.
    explicit record_reader(std::span<std::uint8_t const> bytes) : bytes_(bytes) {}
    // The end is exclusive: a record of 8 bytes satisfies has(8). The read methods below do no
    // checking of their own, so a caller asks this first for the last byte it will touch.
    bool has(std::size_t end) const { return end <= bytes_.size(); }
    std::uint8_t u8(std::size_t at) const { return bytes_[at]; }
    std::int32_t i32(std::size_t at) const
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(bytes_[at + i]) << (8 * i);
        }
        return static_cast<std::int32_t>(value);
    }
    float f32(std::size_t at) const
    {
        // Goes through i32 so that the little-endian assembly lives in one place; the bits are
        // then copied, not converted.
        std::uint32_t raw = static_cast<std::uint32_t>(i32(at));
        float value;
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }
    std::string text(std::size_t at, std::size_t length) const
    {
        return {reinterpret_cast<char const *>(bytes_.data() + at), length};
    }

private:
    std::span<std::uint8_t const> bytes_;
};

void log_line(std::string const &text) { write_log_str(text, log_types::generic); }

std::string stamp() { return local_time_text() + " "; }

// Sent: the record goes out, and when it did the line is logged.
void send(record_writer const &record, std::string const &logged)
{
    // A transport that returns false leaves no line in the log, and an empty line means the record
    // goes out unlogged.
    if (transport() && transport()(record.bytes) && !logged.empty()) {
        log_line(logged);
    }
}

std::string sent_line(int type, std::string const &text)
{
    return stamp() + std::to_string(type) + " " + text + " sent";
}

// The hand's angle in degrees as a part of the full circle: 90 gives 0.25.
double time_of_day_fraction() { return simulation::clock_angles.hand / 360.0; }

TDynamicObject *named_or_player(std::string const &name)
{
    // Any name beginning with '*' stands for the player's vehicle, whatever follows. The result
    // may be null on either path, so callers test it.
    if (!name.empty() && name.front() == '*') {
        return simulation::player_vehicle();
    }
    return simulation::vehicles().find(name);
}

// The neighbour coupled at a vehicle end (0 front, 1 rear) with any coupling.
TDynamicObject *coupled(TDynamicObject const &vehicle, int end)
{
    // A neighbour counts only while some coupling bit is set; a vehicle merely standing near that
    // end is not followed.
    if (vehicle.Physics == nullptr || vehicle.Physics->Couplers[end].CouplingBits == 0) {
        return nullptr;
    }
    return vehicle.Physics->Neighbours[end].Vehicle;
}

// Sets the same flags on the start vehicle and on those reached through its couplings, first from
// the front end and then from the rear.
void apply_along_consist(TDynamicObject &start, int flags)
{
    start.SetDamageFlags(flags);
    for (int end : {0, 1}) {
        TDynamicObject const *previous = &start;
        // bounded by the registry's size: a coupling ring cannot loop forever
        auto steps = simulation::vehicles().size();
        // In a closed ring the walk ends on coming back to the start vehicle; the step count
        // covers a ring that does not lead back to it.
        for (auto *next = coupled(start, end); next != nullptr && next != &start && steps-- > 0;) {
            next->SetDamageFlags(flags);
            // Vehicles may stand either way round, so the way onward is the end that does not lead
            // back. If end 0 is coupled to the vehicle just left, the walk goes on through end 1,
            // otherwise through end 0.
            auto *after = coupled(*next, 0) == previous ? coupled(*next, 1) : coupled(*next, 0);
            previous = next;
            next = after;
        }
    }
}

// The kinds of event the external program may launch: multi events, lights events and any event
// with a sibling. A request for another kind is dropped without an answer.
bool launches_remotely(basic_event const &event)
{
    return dynamic_cast<multi_event const *>(&event) != nullptr ||
           dynamic_cast<lights_event const *>(&event) != nullptr || event.sibling != nullptr;
}

void receive_event(std::string const &name)
{
    auto *event = simulation::event_registry.find_event(name);
    if (event == nullptr || !launches_remotely(*event)) {
        return;
    }
    glm::vec3 location{0.f};
    // The event is not run here but posted as a "queueevent" command with its name as payload, so
    // it takes the command bus like other commands. The name comes from the registered event, not
    // from the record.
    global_command_bus().post(find_command_id("queueevent"), 0.0, 0.0, 1, 0, location, event->name);
}

// Bytes 8 and 12 hold the command's two float values, byte 16 the command's length and byte 17 its
// text. The caller must have checked that all of it lies within the record.
void receive_ai_command(record_reader const &record, std::size_t command_length, std::string const &vehicle_name)
{
    // Looked up by name directly, not through named_or_player, and a vehicle without a driver is
    // passed over because the driver is what carries out the command.
    auto *vehicle = simulation::vehicles().find(vehicle_name);
    if (vehicle == nullptr || vehicle->Driver == nullptr) {
        return;
    }
    auto const command = record.text(17, command_length);
    vehicle->Driver->HandleCommand(command, record.f32(8), record.f32(12), nullptr, 11);
    log_line("AI command: " + command);
}

void receive_track_query(std::string const &name)
{
    auto const *track = simulation::track_registry.find(name);
    // An answer means the track exists and is free. An occupied track and an unknown name both get
    // silence, so the asker cannot tell them apart.
    if (track != nullptr && track->VehicleList.empty()) {
        copydata_send_name(track->name, 4);
    }
}

void receive_pause(record_reader const &record)
{
    // Bit 2 of the integer at byte 8 says that new pause flags are present; without it the request
    // changes nothing.
    int const flags = record.i32(8);
    if (flags != 0 && (flags & 2) != 0) {
        // The flags arrive as a float and lose their fraction towards zero: 2.9 sets 2.
        global_settings().pause_flags = saturated_int(std::trunc(record.f32(16)));
    }
}

void receive_vehicle_query(std::string const &name)
{
    // An empty name asks for the names of the trains, any other for one vehicle's parameters. An
    // unknown vehicle gets no answer.
    if (name.empty()) {
        simulation::vehicles().send_train_names(false);
    } else if (auto const *vehicle = named_or_player(name)) {
        copydata_send_vehicle_params(*vehicle);
    }
}

void receive_failure(record_reader const &record, std::string const &name)
{
    auto *vehicle = named_or_player(name);
    if (vehicle == nullptr) {
        return;
    }
    // The flags go to the whole coupled consist, but the answer covers the named vehicle alone. It
    // is read back after the change, so it reports what the vehicle now holds.
    apply_along_consist(*vehicle, record.u8(8));
    copydata_send_vehicle_state(vehicle->Name, vehicle->Physics ? vehicle->Physics->DamageFlags : 0);
}

// The first text field at byte 8, when the record holds it whole.
bool read_text_field(record_reader const &record, std::string &text)
{
    // The length byte must be known to exist before it is read, hence the two steps in this order.
    // A text of 5 needs 14 bytes; the closing zero is not required.
    if (!record.has(9) || !record.has(9 + record.u8(8))) {
        return false;
    }
    text = record.text(9, record.u8(8));
    return true;
}

// Called before a request is handled, so its line comes ahead of any answer in the log.
void received(int type, std::string const &suffix)
{
    log_line(stamp() + std::to_string(type) + suffix + " rcvd");
}

} // namespace

void copydata_set_transport(copydata_transport replacement)
{
    transport() = replacement ? std::move(replacement) : platform_transport();
}

void copydata_receive(std::span<std::uint8_t const> bytes)
{
    record_reader const record(bytes);
    // The length is tested first because the magic is read unchecked; the type at byte 4 is
    // covered by the same test.
    if (!record.has(8) || static_cast<std::uint32_t>(record.i32(0)) != copydata_magic) {
        return;
    }
    int const type = record.i32(4);
    // Gates launching events (2), AI commands (3) and vehicle queries (6). Type 2 is still logged
    // when multiplayer is off, whereas 3 and 6 are then dropped without a line.
    bool const multiplayer = global_settings().multiplayer != 0;
    std::string text;
    switch (type) {
    case 0:
        received(0, " version");
        copydata_send_name(global_settings().version_text, 0);
        break;
    case 1:
        received(1, " scenery");
        copydata_send_name(global_settings().sceneryfile, 1);
        break;
    case 2:
        if (read_text_field(record, text)) {
            received(2, " " + text);
            if (multiplayer) {
                receive_event(text);
            }
        }
        break;
    case 3: {
        // Byte 16 holds the command's length, so 17 bytes must be there before it can be read.
        if (!multiplayer || !record.has(17)) {
            break;
        }
        std::size_t const n = record.u8(16);
        if (!record.has(19 + n)) {
            break;
        }
        // The second length sits one byte past the command's closing zero, at 18 + n, and the name
        // begins at 19 + n. With n = 4 and m = 6 the record needs 29 bytes.
        std::size_t const m = record.u8(18 + n);
        if (!record.has(19 + n + m)) {
            break;
        }
        auto const vehicle_name = record.text(19 + n, m);
        received(3, " " + vehicle_name);
        receive_ai_command(record, n, vehicle_name);
        break;
    }
    case 4:
        if (read_text_field(record, text)) {
            received(4, " " + text);
            receive_track_query(text);
        }
        break;
    case 5:
        // Twenty bytes cover the float at byte 16, the last field receive_pause reads.
        if (record.has(20)) {
            received(5, " params " + std::to_string(record.i32(8)));
            receive_pause(record);
        }
        break;
    case 6:
        if (multiplayer && read_text_field(record, text)) {
            received(6, " " + text);
            receive_vehicle_query(text);
        }
        break;
    case 8:
        received(8, " all busy track");
        simulation::track_registry.report_occupied();
        break;
    case 9:
        received(9, " all busy isolated");
        TIsolated::ReportAll();
        break;
    case 10:
        if (read_text_field(record, text)) {
            received(10, " " + text);
            TIsolated::ReportState(text);
        }
        break;
    case 12:
        received(12, " obsadzone");
        copydata_send_occupied_tracks();
        break;
    case 13:
        // The flags occupy byte 8, so the length and the text sit one byte later than
        // read_text_field expects and are checked here instead.
        if (record.has(10) && record.has(10 + record.u8(9))) {
            text = record.text(10, record.u8(9));
            received(13, " " + text);
            receive_failure(record, text);
        }
        break;
    default: // 7, 11 and anything outside 0..13
        break;
    }
}

void copydata_send_name(std::string const &name, int type)
{
    record_writer record(type);
    record.text(name, max_text);
    send(record, sent_line(type, name));
}

void copydata_send_event(std::string const &event_name, std::string const &vehicle_name)
{
    record_writer record(2);
    // The event's name is served first and the vehicle gets what is left: 240 characters leave 4
    // for the vehicle, and 244 or more leave it an empty text.
    auto const event_length = std::min(event_name.size(), max_event_texts);
    record.text(event_name, event_length);
    record.text(vehicle_name, max_event_texts - event_length);
    send(record, sent_line(2, event_name));
}

void copydata_send_value(int type, int value)
{
    record_writer record(type);
    record.i32(value);
    if (type == 5 && value == 3) {
        record.f32(time_of_day_fraction());
        record.i32(global_settings().pause_flags);
    }
    // The empty line keeps these reports out of the log.
    send(record, {});
}

void copydata_send_vehicle_params(TDynamicObject const &vehicle)
{
    if (vehicle.Physics == nullptr) {
        return; // a vehicle that failed to load has nothing to report
    }
    record_writer record(7);
    auto const &physics = *vehicle.Physics;
    record.i32(32);
    record.f32(time_of_day_fraction());
    record.f32(physics.Position.x);
    record.f32(physics.Position.y);
    record.f32(physics.Position.z);
    record.f32(physics.Velocity);
    record.f32(0.0); // wheel circumference speed: the physics has no wheel diameter yet
    record.f32(0.0);
    record.f32(physics.AccelLongitudinal);
    record.f32(physics.AccelLateral);
    record.f32(physics.AccelVertical);
    record.f32(physics.Odometer);
    record.f32(physics.BrakePipePressure);
    record.f32(physics.MainPipePressure);
    record.f32(physics.BrakeCylinderPressure);
    record.f32(physics.CompressorTankPressure);
    record.f32(physics.PantographPressure);
    record.i32(physics.MainCtrlPos);
    record.i32(physics.ScndCtrlPos);
    record.i32(physics.NotchPos);
    record.i32(physics.ScndNotchPos);
    record.i32(physics.ScndNotchPos);
    // The door bits are set when the doors are closed, index 1 giving 16 and index 0 giving 32. A
    // closed line breaker with both doors closed makes 8 + 16 + 32 = 56.
    int const flags = (physics.CompressorRunning ? 4 : 0) | (physics.LineBreakerClosed ? 8 : 0) |
                      (physics.Doors[1].IsClosed ? 16 : 0) | (physics.Doors[0].IsClosed ? 32 : 0) |
                      (physics.MotorOverloadTripped ? 64 : 0) | (physics.DepartureSignalOn ? 128 : 0);
    record.i32(flags);
    for (std::size_t k = 0; k < 4; ++k) {
        auto const *pantograph = vehicle.PantographRecord(static_cast<int>(k));
        // A missing pantograph still takes its four bytes, with -2 marking it, so the fields after
        // it keep their offsets.
        record.f32(pantograph != nullptr ? pantograph->WireHeight : -2.0);
    }
    // Meters are numbered from 1, unlike the pantographs above.
    for (int meter = 1; meter <= 3; ++meter) {
        record.f32(physics.MeterCurrent(meter));
    }
    record.i32(physics.ActiveCab);
    record.f32(physics.TractionVoltage());
    // The fields so far take 136 bytes and the length byte and closing zero two more, which leaves
    // 256 - 138 = 118 characters for the name.
    record.text(vehicle.Name, buffer_size - 138);
    send(record, sent_line(7, vehicle.Name));
}

void copydata_send_occupied_tracks()
{
    record_writer record(12);
    int entries = 0;
    auto const &registry = simulation::vehicles();
    // Vehicles without a driver take up no entry, so the count is kept apart from the index. The
    // walk stops when the 31 entries are full and later vehicles go unreported.
    for (std::size_t index = 0; index < registry.size() && entries < train_entries; ++index) {
        auto const *vehicle = registry.at(index);
        if (vehicle == nullptr || vehicle->Driver == nullptr) {
            continue;
        }
        record.fixed(vehicle->Name, entry_name);
        record.f32(vehicle->Position.x);
        record.f32(vehicle->Position.y);
        record.f32(vehicle->Position.z);
        record.i32(vehicle->Driver->is_driving() ? 1 : 0);
        record.fixed(vehicle->Track != nullptr ? vehicle->Track->IsolatedCircuitName() : "none", entry_name);
        record.fixed(vehicle->Driver->Timetable().TrainName, entry_name);
        ++entries;
    }
    // Unused entries are filled field by field in the same order as the real ones, which keeps the
    // record at 8 + 31 * 64 = 1992 bytes. Any change to the entry above must be repeated here.
    for (; entries < train_entries; ++entries) {
        record.fixed("none", entry_name);
        record.f32(1.0);
        record.f32(2.0);
        record.f32(3.0);
        record.i32(0);
        record.fixed("none", entry_name);
        record.fixed("none", entry_name);
    }
    send(record, stamp() + "12 obsadzone sent");
}

void copydata_send_vehicle_state(std::string const &vehicle_name, int flags)
{
    record_writer record(13);
    // One byte carries the flags, so bits above the lowest eight do not travel.
    record.u8(static_cast<std::uint8_t>(flags));
    // 11 is the header, the flags byte, the length byte and the closing zero, leaving 245
    // characters.
    auto const length = std::min(vehicle_name.size(), buffer_size - 11);
    record.u8(static_cast<std::uint8_t>(length));
    // A width one above the length gives the text and exactly one zero, without padding.
    record.fixed(vehicle_name.substr(0, length), length + 1);
    send(record, sent_line(13, vehicle_name));
}
