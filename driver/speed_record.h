// TSpeedRecord: one record of the automatic driver's speed table, with its flag bits.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

class TTrack;
class basic_event;

// Bits of TSpeedRecord::Flags.
namespace speed_flag {
inline constexpr std::uint32_t active = 0x1;
inline constexpr std::uint32_t track = 0x2;
inline constexpr std::uint32_t reversed = 0x4;
inline constexpr std::uint32_t not_plain = 0x8; // switch, cross, turntable and other kinds
inline constexpr std::uint32_t switch_position = 0x10;
inline constexpr std::uint32_t passed = 0x20;
inline constexpr std::uint32_t track_end = 0x40;
inline constexpr std::uint32_t limit_change = 0x80;
inline constexpr std::uint32_t event = 0x100;
inline constexpr std::uint32_t shunt_velocity = 0x200;
inline constexpr std::uint32_t passenger_stop = 0x400;
inline constexpr std::uint32_t velocity_from_second = 0x800;
inline constexpr std::uint32_t outside_station = 0x2000;
inline constexpr std::uint32_t set_velocity = 0x4000;
inline constexpr std::uint32_t road_velocity = 0x8000;
inline constexpr std::uint32_t section_velocity = 0x20000;
inline constexpr std::uint32_t proximity_velocity = 0x40000;
inline constexpr int cross_route_shift = 28; // bits 28-31: the route through a cross
} // namespace speed_flag

// A plain value, copied when the table is rebuilt.
struct TSpeedRecord {
    // Fills the record from a track; extra flags are the scan's (active, reversed, end, limit change).
    void SetFromTrack(TTrack const *track, double distance, std::uint32_t extra_flags);
    // Fills the record from a command event; true when the event orders a stop for the order.
    bool SetFromEvent(basic_event *event, double distance, double train_length, int order);
    // The event's command kind and values into the record.
    void ReadCommand();
    // Re-reads the track or event; true when a switch ahead changed its position.
    bool Update();
    // The track's name, or the event's name with its two values; empty for neither.
    std::string Description() const;
    // "Empty" when inactive, else distance, velocity, flags and description in columns.
    std::string Text() const;

    double Distance = 0.0;     // m from the front of the train; negative once passed
    double Velocity = -1.0;    // km/h; -1 no limit, 0 stop
    double SecondValue = 0.0;  // the section length of "SectionVelocity"
    std::uint32_t Flags = 0;
    bool StopShiftApplied = false;
    double StopShift = 0.0;    // m
    glm::dvec3 Location{0.0};
    TTrack const *Track = nullptr;
    basic_event *Event = nullptr;
};
