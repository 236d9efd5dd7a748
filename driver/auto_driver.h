// Stand-in until the AI driver issue: the driver fields the track network and the events read; it never drives.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "audio/sound_source.h"
#include "driver/speed_record.h"

class TDynamicObject;
class TTrack;
class TVehiclePhysics;

// One row of a timetable: the station and its arrival and departure times.
struct timetable_row {
    std::string station_name;
    int arrival_hour = -1; // negative: the train does not stop here
    double arrival_minute = 0.0;
    int departure_hour = -1;
    double departure_minute = 0.0;
};

class TTimetable {
public:
    // Seconds from the time of day (hour, minute with fraction) to the departure of the current
    // departure row, brought into -12..12 hours; 0 when that row is no stop.
    double SecondsToDeparture(double hour, double minute) const;
    // "[End of route]" past the last stop.
    std::string NextStationName() const;
    // The stop names' announcement sounds; empty when none. Stand-in until the timetable reader:
    // the sounds below, which nothing fills yet.
    sound_source NextStopAnnouncement() const { return next_stop_sound; }
    sound_source CurrentStopAnnouncement() const { return current_stop_sound; }
    sound_source LastStopAnnouncement() const { return last_stop_sound; }

    std::string TrainName = "none";
    std::vector<timetable_row> rows;
    int current_row = 0; // the departure stop row
    sound_source next_stop_sound;
    sound_source current_stop_sound;
    sound_source last_stop_sound;
};

// Bits of TAutoDriver::Flags.
namespace driver_flag {
inline constexpr int primary = 0x20; // the one driver of a coupled train that drives it
}

class TAutoDriver {
public:
    TAutoDriver() = default;
    // ai: drives by itself; driving: a driver, not a passenger.
    TAutoDriver(bool ai, TDynamicObject *vehicle, bool driving);
    virtual ~TAutoDriver();
    TAutoDriver(TAutoDriver const &) = delete;
    TAutoDriver &operator=(TAutoDriver const &) = delete;

    // Takes charge of the consist at the start. The stand-in logs "TakeOverAtStart: " and the vehicle's name.
    void TakeOverAtStart();
    // The driver's work in one step. Stand-in: logs "Driver update: " and the vehicle's name on
    // the first call only, so the per-step calls leave one line.
    void Update(double step);
    // Re-examines the consist for the reason given. Stand-in: logs "CheckConsist: ", the
    // vehicle's name and the reason; the consist flag stays as it is.
    void CheckConsist(int reason);
    bool Primary() const { return (Flags & driver_flag::primary) != 0; }
    // Automatic driving on or off. Stand-in: sets the AI flag and the vehicle's AI mark, nothing else.
    void SetAIControl(bool enable, bool force = false);
    // Binds the movers of the vehicle, its powered vehicle and its controlled unit; returns the
    // brake-control kind (always 0 in the stand-in).
    int BindVehicles();
    // Follows the player's cab into the target vehicle, which then owns the driver. May delete
    // this driver (the target keeps its own): touch nothing of it after the call.
    void MoveToVehicle(TDynamicObject *target);
    // After a cab change: the direction follows the mover's active cab, else its occupied cab.
    // Stand-in: no consist check.
    void UpdateActiveCab();
    // Steps the reverser away and back so a cab's controls match the vehicle. Stand-in: nothing.
    void SyncReverser() {}
    TTimetable &Timetable() { return timetable; }
    TTimetable const &Timetable() const { return timetable; }

    // The route picked for a cross track by the route scan: bits 28-31 of its active track
    // record, as a signed 4-bit number; 0 when the track is not listed.
    int RouteChoice(TTrack const *track) const;

    // The command intake. The stand-in logs "HandleCommand: " with its arguments and takes nothing.
    bool HandleCommand(std::string const &command, double value1, double value2,
                       glm::dvec3 const *location, int reason);
    // Vehicle-side location back to scenery axes, HandleCommand, else the vehicle's physics queue.
    void ReceiveCommand(std::string const &command, double value1, double value2,
                        glm::dvec3 const &vehicle_location, int reason);
    bool StopsAtNextStation() const { return stops_at_next_station; }
    int StationCount() const { return station_count; }
    int StationIndex() const { return station_index; }
    float ObstacleDistance() const { return obstacle_distance; }

    int Flags = 0;
    int TravelDirection = 0; // +1 forward, -1 backward, 0 none, relative to Vehicle
    TDynamicObject *Vehicle = nullptr; // the vehicle it sits in
    // The two ends of its consist, not owned; the external views of the driving mode follow them.
    TDynamicObject *FirstVehicle = nullptr;
    TDynamicObject *LastVehicle = nullptr;
    bool is_driving = false;
    bool AIControlled = false;
    double BrakeLevel = 0.0; // consist brake level
    std::string AssignmentText; // the scenario's task for this train, in the player's language
    double TravelledDistance = 0.0;   // m, along the driver's direction
    int DirectionFactor = 1;          // +1 or -1: the vehicle's sense against the driver's
    double BrakeDeceleration = 0.0;   // m/s^2, written by the unit's brake blending
    std::array<std::uint32_t, 2> VehicleMasks{}; // kept by TDynamicObject::SetOverheadState
    bool stops_at_next_station = false;
    int station_count = 0;
    int station_index = 0;
    float obstacle_distance = 0.f;
    // the fields a cab reads
    int RadioChannel = 1;            // 1..10
    double DistanceValue = 0.0;      // m; the cab's distance-counter sound plays when its trigger passes it
    std::array<bool, 2> DoorPermitRequests{}; // left, right: the driver asks the cab for a door permit
    bool ConverterOverload = false;  // the "i-conv_ovld:" lamp shows it
    TVehiclePhysics *Mover = nullptr;      // the vehicle's own physics; not owned
    TVehiclePhysics *PowerMover = nullptr; // the nearest powered vehicle's
    TVehiclePhysics *UnitMover = nullptr;  // the controlled unit's, else PowerMover's

    // ==== object, lifecycle, orders, consist check, hand-over, route end, timetable text (driver-core) ====

    // ==== control helpers, engine preparation, hints, speed-table records (driver-control) ====

    // -- speed table
    void TableClear();
    bool TableAddNew();

    std::vector<TSpeedRecord> SpeedTable;
    int table_last = -1;            // index of the last record, -1 when empty
    int traced_direction = 0;       // 0: no table
    TTrack *last_traced_track = nullptr;
    double last_traced_limit = -1.0;
    std::int64_t first_signal_index = -1;
    std::int64_t stop_signal_index = -1;
    double distance_moved = 0.0;    // m since the last upkeep
    double scan_distance = 750.0;   // m

    // ==== update loop, command intake, speed and brake control, coupling (driver-run) ====

private:
    TTimetable timetable;
    bool update_logged = false;
};
