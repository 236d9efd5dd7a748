// Stand-in until the AI driver issue: the driver fields the track network and the events read; it never drives.
#pragma once

#include <array>
#include <functional>
#include <list>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "audio/sound_source.h"
#include "driver/driver_hints.h"
#include "driver/speed_record.h"

class TDynamicObject;
class TTrack;
class TVehiclePhysics;
struct TResistorRow;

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
    bool SyncReverser();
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

    // -- control helpers: each step returns true when it changed a control
    // Factor >= 1 on the wanted deceleration for the brake-step decision.
    double BrakeEffortFactor() const;
    // brake_wanted += step within -2..6; true while the step's direction has room (down to -1 only).
    bool StepBrakeWanted(double step);
    // brake_wanted = value within -2..6; -2 when it changed, else the unchanged value.
    double SetBrakeWanted(double value);
    void UpdateBrakeAndController();
    bool DecreaseBrake();
    bool IncreaseBrake();
    bool DecreaseTraction(bool to_zero);
    bool IncreaseTraction();
    // Controllers to zero, then the reverser notched forward or backward.
    void SetReverser(bool forward);
    // A reverser step towards the wanted sign; returns the direction-change velocity.
    int TakeDirection(int wanted, TVehiclePhysics &physics);
    void StartDirectionHints();
    void EpWheelspinBrakeStep(double value);
    // Front pattern on the front end of the front vehicle, rear pattern on the rear end of the rear one.
    void SetLightsBothEnds(int front, int rear);
    // km/h up to which a series motor may take the next (or current) controller step.
    double MotorCurrentVelocity(bool next_position) const;

    // The steps behind the helpers, on the occupied vehicle.
    bool SecondaryReleaseStep();
    bool SecondaryApplyStep();
    bool SeriesMotorStep();
    double BlendedHandlePosition() const;
    int ManualBrakeSteps() const;
    double brake_pipe_step = 0.0;   // the kind-2 handle's pressure step

    // -- engine preparation: true once the vehicle is ready to drive
    bool PrepareEngine();

    // The stages of the preparation.
    bool PrepareWarmUp();
    void PreparePantographs();
    bool LineVoltagePresent() const;
    void PrepareSwitches();
    void PrepareTrainBrake();
    bool EngineReadyToDrive() const;
    // Whether some vehicle of the consist passes the test.
    bool ConsistHas(bool (*test)(TVehiclePhysics const &)) const;
    double preparation_wait = 0.0;  // for driver-run: the wait the preparation clears
    int pending_start_kind = 0;     // for driver-core: the timetable start kind waiting

    // -- hints
    void SetHint(int id, float value = 0.f);
    void AddHint(int id, std::function<bool(float)> test, float value);
    void RemoveHint(int id);
    void RemoveMasterControllerHints();
    void RemoveReverserHints();
    void RemoveTrainBrakeHints();
    // Drops every hint whose test holds.
    void UpdateHints();
    bool HasHint(int id) const;

    std::list<driver_hint_record> hints; // in queueing order, one record per id
    // The parts of the dispatcher.
    bool HintDone(int id, float value) const;
    void HintAction(int id, float value);
    void CancelHints(int id);
    static int OppositeHint(int id);
    float QueuedHintValue(int id, float value) const;
    static TResistorRow const &ControllerRow(TVehiclePhysics const &physics);
    void ReleaseTrainBrake();
    void LapTrainBrake();
    TVehiclePhysics *PantographMover() const;
    TDynamicObject *ConsistFront() const;
    // for driver-core: the order in force (a stand-in gives 0)
    int CurrentOrder() const;

    // -- speed table
    void TableClear();
    bool TableAddNew();
    // for driver-run: issue 19's upkeep; does nothing yet
    void TableCheck(double scan_distance);

    std::vector<TSpeedRecord> SpeedTable;
    int table_last = -1;            // index of the last record, -1 when empty
    int traced_direction = 0;       // 0: no table
    TTrack *last_traced_track = nullptr;
    double last_traced_limit = -1.0;
    std::int64_t first_signal_index = -1;
    std::int64_t stop_signal_index = -1;
    double distance_moved = 0.0;    // m since the last upkeep
    double scan_distance = 750.0;   // m

    // -- state the helpers and hints use
    // for driver-core (9.101 and 9.105 members): move them to your section
    double brake_wanted = 0.0;      // -2..6
    int wanted_direction = 0;
    double deceleration_limit = -0.2;
    double brake_step_up = 1.0;
    double brake_step_down = 0.25;
    double brake_gain = 0.06;
    double brake_offset = 0.0;      // the consist check's offset from the brake curves
    int brake_control_kind = 0;     // 0 manual/independent, 1 by brake_wanted, 2 by named positions
    bool traction_blocked = false;  // consist byte: some vehicle blocks traction
    // for driver-run: the consist's brake delay and its threshold, sampled each decision step
    double brake_delay = 0.0;
    double brake_threshold = 0.0;
    bool warming_up = false;
    bool waiting_for_departure = false;
    int horn_flags = 0;
    int pending_reverser = 0;       // cleared after each reverser step
    double preparation_timer = 0.0; // negative: wait
    double hint_delay = 0.0;        // s
    int member_counter = 0;         // multiple-unit notch counter
    bool assistance = false;        // lets hints 81 and 96 act for a human driver; nothing sets it
    int pantograph_three_way_valve = 1; // 1 primary, 0 auxiliary air source

    // ==== update loop, command intake, speed and brake control, coupling (driver-run) ====

    // update loop
    void SampleConsist();
    void SetReactionParameters();
    bool ReleaseEngine();
    void HoldStandingTrain();
    void UpdatePantographs();
    void UpdateLights();
    double CheckLateness();
    void PlayAnnouncement(int kind);
    int ConsistBrakeKind() const; // (for driver-core: BindVehicles stores it)
    double BrakingDistance() const { return braking_distance; }
    double ScanRange() const { return scan_range; }

    // command intake
    double SetVelocity(double velocity, double next_velocity, int reason);

    // speed and brake control
    void ChooseSpeed(double range);
    void SetOrderDistances();
    void CheckStopWait();
    void AdjustForObstacle();
    void LimitVelocity();
    void AdjustForNextVelocity(double range);
    void LimitAcceleration();
    void StepRunningBrakeTest();
    float BrakingDistanceFactor(float velocity) const;
    void StepControls();
    void ChooseTractionAction();
    void ChooseBrakeAction();
    void ShiftGears();
    void UpdateControls();
    void SetSpeedControl(double velocity);
    void ReleaseIndependentBrake();
    void DecreaseTractionFully(bool to_zero);

    // coupling, uncoupling, direction changes
    void StepOrder();
    void StepCoupling();
    void StepUncoupling();
    bool ReverserToNeutral();

    // clocks of the update loop, s
    double stop_wait_clock = 0.0;   // counts up towards departure; negative while a stop lasts
    double hint_countdown = 0.0;    // next hint-free action
    double brake_handle_clock = 0.0; // the train brake handle off its running position
    double orders_wait_time = 0.0;  // waiting for orders; negative while exchanging passengers
    double action_clock = 0.0;      // gates the control step; -5 after a gear change
    double reaction_clock = 0.0;
    double horn_countdown = 0.0;
    double standing_clock = 0.0;
    double brake_clock = 0.0;
    double release_clock = 0.0;
    double radio_timer = 0.0;
    double announcement_clock = 0.0;
    double stop_wait = 65.0;        // s a stop lasts before departure
    std::uint8_t reaction_mode = 0; // no setter yet

    // decision state
    double braking_distance = 0.0;  // m
    double scan_range = 0.0;        // m
    TDynamicObject *obstacle_vehicle = nullptr;
    int obstacle_code = -1;
    bool engine_ready = false;
    bool brakes_released = true;
    bool buffer_compression = false;      // the brakes hold the buffers compressed for uncoupling
    bool passenger_doors_open = false;
    std::array<bool, 6> doors_open{};     // left, right for three door kinds
    double light_factor_mean = 1.0;
    double brake_cylinder_max = 0.0;      // MPa, largest in the consist
    double grade_deceleration = 0.0;      // m/s^2
    double consist_acceleration = 0.0;    // m/s^2
    double accel_available = 0.0;         // from the brake-force tables
    double accel_reserve = 0.0;
    int slip_events = 0;
    int vehicle_state = 0;                // 4: engine released

    // commanded state
    double signal_velocity = -1.0;  // km/h, -1 = no limit
    double next_velocity = -1.0;
    double next_velocity_distance = 0.0; // m
    std::array<double, 3> target_velocities{-1.0, -1.0, -1.0};
    double wanted_acceleration = 0.0; // m/s^2
    double smoothed_acceleration = 0.0;
    double shunt_velocity = 40.0;
    double direction_change_velocity = -1.0; // km/h; -1 = none (set by TakeDirection)
    int stop_reason = 0;
    int coupling_flags_wanted = 0;
    std::array<int, 2> requested_lights{-1, -1}; // front, rear; -1 = not set
    std::array<double, 2> overhead_values{3000.0, -1.0};
    int announcement_channel = 0;
    glm::dvec3 command_location{0.0};
    sound_source announcement_sound;
    std::string announcement_text;
    double announcement_time = 0.0;
    int last_announcement = 0;

    // order distances
    double min_approach = 5.0;    // m
    double slow_down_distance = 10.0; // m
    double overspeed_margin = 2.0; // km/h
    double fade_band = 5.0;       // km/h

    // running brake test
    int brake_test_state = 0;
    std::uint8_t brake_test_mark = 0;
    double brake_test_start = 0.0;
    double brake_test_velocity = 0.0;
    double brake_test_target = 0.0;
    double brake_test_braking_time = 0.0;
    double brake_test_end_acceleration = 0.0;
    double brake_test_release_start = 0.0;
    double brake_test_release_time = 0.0;
    double brake_test_final_velocity = 0.0;

    // coupling
    TDynamicObject *coupling_target = nullptr;
    int coupling_target_side = 0;
    int saved_direction = 0;
    bool direction_saved = false;

private:
    TTimetable timetable;
    bool update_logged = false;
};
