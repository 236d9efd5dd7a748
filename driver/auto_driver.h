// The automatic driver of one train: its orders, consist facts, controls, commands and timetable.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "driver/driver_hints.h"
#include "driver/speed_record.h"
#include "driver/timetable.h"

class TDynamicObject;
class python_value_set;
class TTrack;
class TVehiclePhysics;
class basic_event;
struct TResistorRow;

// Bits of TAutoDriver::Flags, with the debug panel's names where it has them.
namespace driver_flag {
inline constexpr int timetable_start_moving = 0x1; // timetable start kind: in motion
inline constexpr int keep_timetable = 0x2;         // keep driving by timetable
inline constexpr int route_scan = 0x4;             // route scan active
inline constexpr int show_direction_order = 0x10;  // Change_direction shown as an order of its own
inline constexpr int primary = 0x20;               // consist checked: the one driver of the train
inline constexpr int late = 0x40;
inline constexpr int stop_here = 0x80;             // also the timetable start kind "standing"
inline constexpr int departure_armed = 0x100;
inline constexpr int start_horn = 0x200;           // start procedure pending: horn before departure
inline constexpr int horn_given = 0x400;
inline constexpr int multiple_unit = 0x800;        // every vehicle is of a multiple-unit kind
inline constexpr int departure_pending = 0x20000;
inline constexpr int controlled_ends = 0x40000;    // front and rear joined by control couplings
inline constexpr int buffer_move = 0x8;            // the uncoupling's buffer-compression move
inline constexpr int coupling = show_direction_order; // coupling under way: the same bit
inline constexpr int announcement_pending = 0x8000;
inline constexpr int doors_reopened = 0x200000;    // doors re-opened in the last moments before departure
} // namespace driver_flag

// Order words of the order table; Change_direction may be combined with another kind.
namespace driver_order {
inline constexpr int wait_for_orders = 0;
inline constexpr int prepare_engine = 1;
inline constexpr int release_engine = 2;
inline constexpr int change_direction = 4;
inline constexpr int connect = 8;
inline constexpr int disconnect = 16;
inline constexpr int shunt = 32;
inline constexpr int loose_shunt = 64;
inline constexpr int obey_train = 128;
inline constexpr int bank = 256;
inline constexpr int jump_to_first_order = 512;
inline constexpr int table_size = 64;
} // namespace driver_order

class TAutoDriver {
public:
    // ==== object, lifecycle, orders, consist check, hand-over, route end, timetable text (driver-core) ====

    // ai: drives by itself; consist_checked: flag 0x20 at once. A null vehicle is allowed.
    TAutoDriver(bool ai, TDynamicObject *vehicle, bool consist_checked);
    virtual ~TAutoDriver();
    TAutoDriver(TAutoDriver const &) = delete;
    TAutoDriver &operator=(TAutoDriver const &) = delete;

    // Activates the occupied cab, follows a rolling vehicle's sense, then checks the consist.
    void TakeOverAtStart();
    // Binds Mover, PowerMover and UnitMover; returns the brake-control kind it stores.
    int BindVehicles();
    // Follows the player's cab into the target. Returns false when this driver was destroyed
    // (an AI driver meeting a human one): the caller then touches nothing of it.
    bool MoveToVehicle(TDynamicObject *target);
    // After a cab change: the direction follows the mover's active cab, else its occupied cab.
    void UpdateActiveCab();
    // km/h, positive when moving in TravelDirection, 0 without a direction.
    double TrackVelocity() const;
    bool StopsAtNextStation() const;
    // The route through a cross track the scan picked: bits 28-31 of its record, -8..7; 0 without one.
    int RouteChoice(TTrack const *track) const;
    // The mover's name, "none" without a vehicle.
    std::string VehicleName() const;
    bool Primary() const { return (Flags & driver_flag::primary) != 0; }
    bool is_driving() const { return Primary(); }
    double BrakeLevel() const { return brake_wanted; }
    TTimetable &Timetable() { return timetable; }
    TTimetable const &Timetable() const { return timetable; }
    std::string Relation() const { return timetable.Relation(); }
    // km/h the timetable allows on the current section.
    double TrainSpeed() const { return timetable.timetable_speed; }
    int StationCount() const { return timetable.stop_count; }
    int StationIndex() const { return timetable.current_stop; }
    float ObstacleDistance() const { return obstacle_distance; }
    // (for driver-run) one step of the physics log: at most one line per call, 20 per second.
    void PhysicsLogStep(double dt);

    // Orders.
    static std::string OrderName(int order);
    // The current order for the driving panels, translated.
    std::string OrderDescription() const;
    int CurrentOrder() const { return orders[static_cast<std::size_t>(order_index)]; }
    void OrdersClear();
    void OrderPush(int order);
    void OrderNext(int order);
    void JumpToFirstOrder();
    void JumpToNextOrder(bool keep_direction_bit = false);
    void OrderCheck();
    void OrderLog(std::string const &text, bool dump) const;
    // Orders from the timetable; speed in km/h, signed by direction.
    void OrdersInit(double speed);

    // Consist check; returns 1.
    int CheckConsist(int reason);

    // Consist state and hand-over.
    void UpdateConsistState(TDynamicObject *vehicle, int direction);
    void ReleaseControls();
    void OperateDoors(bool open, int side_mask);
    bool TrackOccupiedWithin(TDynamicObject const *own, TTrack const *track, double distance) const;

    // Route end: 0 nothing, 2 proceed, 5 shunting signal, 12 stop reported.
    int CheckRouteEnd(double distance);
    TTrack *FindSignalAhead(double &distance, int &sense, TDynamicObject const *vehicle, basic_event *&found);
    basic_event *TrackSignalEvent(int sense, TTrack const *track, TDynamicObject const *vehicle) const;

    // The next stop with its times for the panels; empty at the end of the route.
    std::string TimetableText() const;

    // members, Part names where the landed code had none
    bool AIControlled = false;           // ai_control
    double brake_wanted = 0.0;           // train-brake step on the driver's scale, -2..6
    double tuning_0_8 = 0.8;
    TDynamicObject *Vehicle = nullptr;   // the vehicle it sits in
    TVehiclePhysics *PowerMover = nullptr; // power_mover: the nearest powered vehicle's physics
    TVehiclePhysics *Mover = nullptr;      // mover: the own vehicle's physics; cab controls act here
    TVehiclePhysics *UnitMover = nullptr;  // unit_mover: the controlled unit's, else PowerMover
    std::string vehicle_name;
    std::int64_t timetable_marker = -1;
    double accel_bound = 0.85;
    double initial_velocity = 0.0;
    double wanted_velocity = 120.0;
    double tuning_10000 = 10000.0;
    int TravelDirection = 0; // direction: +1 forward, -1 backward, 0 none, relative to Vehicle
    int wanted_direction = 0;
    int uncouple_count = -2;
    int tuning_256 = 256;
    double tuning_30 = 30.0;
    double tuning_3000 = 3000.0;
    double tuning_50 = 50.0;
    int start_delay_flag = 1;
    double speed_margin_low = 5.0;
    double speed_margin_high = 5.0;
    double stop_margin = 0.0;
    double brake_start_offset = 65.0;
    double tuning_40 = 40.0;
    int Flags = 0x182;
    double brake_gain = 0.06;
    double speed_step = 50.0;
    double lowest_vmax = -1.0;
    double length_factor = 1.0;
    double deceleration_limit = -0.2;
    std::array<double, 20> brake_force_table_low{};
    std::array<double, 20> brake_force_table_high{};
    double brake_step_up = 1.0;
    double brake_step_down = 0.25;
    double reaction_time = 0.5;
    double door_timer = -5.0;
    std::array<int, driver_order::table_size> orders{};
    int order_index = 0;
    int order_top = 1;
    std::vector<TSpeedRecord> SpeedTable;
    float obstacle_distance = 10000.f;
    int brake_control_kind = 0; // stored by BindVehicles
    // consist facts
    int vehicle_count = 0;
    int powered_count = 0;
    double consist_length = 0.0;
    double consist_mass = 0.0;
    bool loco_hauled = false;
    bool heavy_brake_class = false;
    bool heavy_train = false;
    bool heating_wanted_by_cars = false; // a car without control coupling had its heating demand set
    int brake_plan = 0;                  // brake-delay plan of the last set-up: 1, 2, 4, 18 or 20
    // The two ends of the consist, not owned; the external views of the driving mode follow them.
    TDynamicObject *FirstVehicle = nullptr; // front_vehicle
    TDynamicObject *LastVehicle = nullptr;  // rear_vehicle
    // consist bytes of the state summary: only set by it, cleared by its caller
    bool main_switch_off = false;
    bool converter_relay_tripped = false;
    bool traction_blocked = false;
    bool vehicle_flag3_off = false;
    bool compressor_fitted = false;
    bool compressor_wanted = false;
    bool compressor_on = false;
    bool converter_fitted = false;
    bool converter_wanted = false;
    bool converter_on = false;
    double log_timer = 0.0;
    double run_time = 0.0;
    std::string AssignmentText; // the scenario's task for this train, in the player's language
    double TravelledDistance = 0.0;   // m, along the driver's direction
    int DirectionFactor = 1;          // +1 or -1: the vehicle's sense against the driver's
    double BrakeDeceleration = 0.0;   // m/s^2, written by the unit's brake blending
    std::array<std::uint32_t, 2> VehicleMasks{}; // kept by TDynamicObject::SetOverheadState
    // the fields a cab reads
    int RadioChannel = 1;            // 1..10
    double DistanceValue = 0.0;      // m; the cab's distance-counter sound plays when its trigger passes it
    std::array<bool, 2> DoorPermitRequests{}; // left, right: the driver asks the cab for a door permit
    bool ConverterOverload = false;  // the "i-conv_ovld:" lamp shows it
    // The consist bytes "compressor on" and "converter on", as a cab's toggles read them.
    bool CompressorOn() const;
    bool ConverterOn() const;
    // what the driver knows of the road ahead, for cab screens (km/h, m; -1 = no limit)
    double VelDesired() const { return wanted_velocity; }
    double VelRoad() const { return consist_speed_limit(); }
    double VelLimitLast() const { return last_traced_limit; }
    // m to the record of the last traced limit, -1 when none; m to the nearest switch ahead, 0 when none
    double LastLimitDistance() const;
    double SwitchesAheadDistance() const;
    double VelSignalLast() const { return last_signal_velocities[0]; }
    double VelSignalNext() const { return signal_velocity; }
    double VelNext() const { return next_velocity; }
    double ActualProximityDist() const { return next_velocity_distance; }
    bool AtPassengerStop() const { return (Flags & driver_flag::departure_pending) != 0; }
    double TrainLength() const { return consist_length; }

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
    // km/h from which a series motor may take the next (or current) controller step without
    // drawing more than 0.9 of its relay limit.
    double MotorCurrentVelocity(bool next_position) const;

    // The steps behind the helpers, on the occupied vehicle.
    bool SecondaryReleaseStep();
    bool SecondaryApplyStep();
    bool SeriesMotorStep();
    void FollowSpeedControl();
    double BlendedHandlePosition() const;
    int ManualBrakeSteps() const;
    double brake_pipe_step = 0.0;   // the kind-2 handle's pressure step
    // for display: a hydraulic diesel's traction percentage and the set value it is capped at;
    // the controller step of those diesels is still to be built, so nothing writes them yet
    int diesel_percentage = 0;
    int diesel_percentage_cap = 0;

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

    // -- speed table
    void TableClear();
    bool TableAddNew();

    int table_last = -1;            // index of the last record, -1 when empty
    int traced_direction = 0;       // 0: no table
    TTrack *last_traced_track = nullptr;
    double last_traced_limit = -1.0;
    std::int64_t first_signal_index = -1;
    std::int64_t stop_signal_index = -1;
    double distance_moved = 0.0;    // m since the last upkeep
    double scan_distance = 750.0;   // m

    // -- state the helpers and hints use
    double brake_offset = 0.0;      // for driver-core: the consist check's offset from the brake curves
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
    double pantograph_pressure_mean = -1.0; // bar, running mean of the pantograph tank; -1 before the first

    // ==== update loop, command intake, speed and brake control, coupling (driver-run) ====

    // update loop
    // One step of the driver: clocks and the physics log every call, a decision once per reaction time.
    void Update(double dt);
    // Automatic driving on or off; force checks the consist again when switching off.
    void SetAIControl(bool enable, bool force = false);
    void SampleConsist();
    void SetReactionParameters();
    bool ReleaseEngine();
    void HoldStandingTrain();
    void UpdatePantographs();
    // The running mean of the pantograph tank; a low one sets a wait before the next raise.
    void track_pantograph_pressure(TVehiclePhysics const &unit);
    // The raise hint of one pantograph (15 or 17), given only while it is still wanted.
    void raise_pantograph(int hint, float value);
    void UpdateLights();
    double CheckLateness();
    void PlayAnnouncement(int kind);
    int ConsistBrakeKind() const; // (for driver-core: BindVehicles stores it)
    // Decision step 3 and 5: braking_distance and scan_range from the velocity and the consist.
    void measure_braking_distance();

    // command intake
    // True when the driver took the command; location in the scene's axes, or none.
    bool HandleCommand(std::string const &command, double value1, double value2, glm::dvec3 const *location,
                       int reason);
    // A location in the senders' axes (x, y, z) becomes (-x, z, y); what is not taken goes to the vehicle.
    void ReceiveCommand(std::string const &command, double value1, double value2,
                        glm::dvec3 const &vehicle_location, int reason);
    // Returns the stop wait, or 1 when it armed the departure horn.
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
    // ChooseSpeed step 9: smoothing of a wanted acceleration, then its bounds.
    void smooth_acceleration();

    // coupling, uncoupling, direction changes
    void StepOrder();
    void StepCoupling();
    void StepUncoupling();
    // The reverser stepped to 0; true when it moved.
    bool ReverserToNeutral();
    // Steps the reverser away and back so a person's cab matches the vehicle.
    bool SyncReverser();

    // clocks of the update loop, s
    double stop_wait_clock = 0.0;   // counts up towards departure; negative while a stop lasts
    double WaitingTime() const { return stop_wait_clock; }
    double hint_countdown = 0.0;    // next hint-free action
    double brake_handle_clock = 0.0; // the train brake handle off its running position
    double orders_wait_time = 0.0;  // waiting for orders; negative while exchanging passengers
    double action_clock = 0.0;      // gates the control step; -5 after a gear change
    double reaction_clock = 0.0;
    double standing_clock = 0.0;
    double brake_clock = 0.0;
    double release_clock = 0.0;
    double radio_timer = 0.0;
    double announcement_clock = 0.0;
    double pantograph_timer = 0.0;  // negative: the wait before the pantographs are raised again
    double stop_wait = 65.0;        // s a stop lasts before departure
    double horn_countdown = 0.0;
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
    std::array<double, 2> last_signal_velocities{-1.0, -1.0}; // the last signal velocity and its companion
    bool quiet = false;         // plays no passenger announcements
    bool freight_train = false; // (for driver-core: set by the consist check for a G brake setting)

    // ==== speed-table upkeep, route scan and decision walk (scan) ====

    // The table's upkeep of every decision step: moves the records, notices switches, extends.
    void TableCheck(double scan_distance);
    void TableGarbage();
    // One bubble pass: the table stays nearly sorted and the signal indices stay valid.
    void TableSort();
    // True when the event may be added: no active record of it, or that lies > 100 m before distance.
    bool TableNotFound(basic_event const *event, double distance) const;
    // The debug text of record index; empty past the end.
    std::string SpeedTableEntryText(std::int64_t index) const;
    // Fresh trace or extension of the table up to scan_distance m ahead.
    void TableTraceRoute(double scan_distance, TDynamicObject *leading);
    // The event's place along the route on a track entered at start_distance in direction.
    double EventDistance(TTrack const &track, basic_event const &event, int direction,
                         double start_distance) const;
    // The decision walk; returns the stop-point state word (0, 1, 2, 5 or 12).
    int TableScan(double &velocity, double &distance, double &next_velocity, double &acceleration);

    double stop_distance = 10000.0; // m to the nearest record below the wanted velocity

    // The upkeep's pass over the records before the last; true when a switch change re-traced.
    bool refresh_records();
    void retrace_from_switch(int index);
    // Where a trace step stands: the piece, its sense, the distance of its entry end, a cross route.
    struct trace_state {
        TTrack *track = nullptr;
        int direction = 1;
        double start = 0.0;
        int route = 0;
    };
    bool trace_extension_start(trace_state &trace);
    bool trace_fresh_start(trace_state &trace, TDynamicObject *leading);
    void read_track_events(trace_state const &trace, double &reach, int order);
    void add_track_record(trace_state &trace);
    // To the next piece; false at the end of the line, which it marks.
    bool trace_step(trace_state &trace);
    void mark_route_end(trace_state const &trace);
    // The best record so far of one walk.
    struct walk_choice {
        double acceleration;
        double velocity;
        double distance;
        double comfortable;
    };
    // True when the record wins the choice.
    bool weigh_record(TSpeedRecord const &record, double e, double &velocity, walk_choice &choice);
    double required_acceleration(double e, double v, double d, double comfortable) const;

    // ==== speed-table event records and stop points (stops) ====

    // The walk's handler of one event record; true: the walk skips it.
    bool TableUpdate(double &velocity, int &state, TSpeedRecord &record, double &stop_distance,
                     std::int64_t index);
    // The walk's handler of one stop-point record, before anything else; true: skip.
    bool TableUpdateStopPoint(int &state, TSpeedRecord &record, double stop_distance);

    double passed_signal_velocity = -1.0;  // km/h of the last signal passed for this order; -1 none
    double next_signal_velocity = -1.0;    // km/h shown by the nearest signal ahead
    double section_velocity = -1.0;        // km/h in force from a passed "SectionVelocity"; -1 none
    double road_velocity = -1.0;           // km/h in force from a passed "RoadVelocity"; -1 none
    basic_event *stop_and_proceed_event = nullptr; // the stopping-distance signal the train halted at
    double stop_and_proceed_velocity = -1.0;
    basic_event *stop_event = nullptr;     // (for scan) the first event the walk stops at
    bool at_stop_point = false;            // (for scan) standing at the current stop point's position
    bool stop_point_matched = false;       // a point of the timetable's next station was met
    std::string next_station_name;         // the timetable's next station, refreshed on each advance
    std::string last_stopped_station;
    int door_side_code = 0;                // bits 1 and 2: the sides to open at this stop
    int stop_orientation = 1;              // the vehicle's orientation at the stop, kept up by the door step
    bool arrival_announcement_pending = false;
    std::uint8_t departure_override = 0;   // 1 leaves without waiting for the departure time; no setter

private:
    // The parts of the two handlers.
    void passed_cab_signal(TSpeedRecord &record);
    void outside_station_record(double &velocity, TSpeedRecord const &record);
    bool signal_record(double &velocity, TSpeedRecord &record, double &stop_distance);
    bool passed_section_record(TSpeedRecord &record);
    bool record_result(double &velocity, int &state, TSpeedRecord &record);
    void other_stop_point(TSpeedRecord &record);
    bool pass_stop_point(TSpeedRecord &record);
    bool stop_row_point(int &state, TSpeedRecord &record, double stop_distance);
    bool stand_at_stop_point(int &state, TSpeedRecord &record, double p, double q);
    void arrive_at_station(double q);
    bool depart_from_stop(int &state, TSpeedRecord &record, double p);
    void end_of_route(TSpeedRecord &record);
    void reopen_doors();
    // NextStop, the starting stop index with it, and the driver's copy of the next name.
    void advance_timetable();
    void drop_passed_stop(TSpeedRecord const &record);
    double distance_counter() const; // km

public:

    // ==== controls, stepping and consist state still to complete (driver-rest) ====

    // The speed in km/h that lets the train reach the next velocity at its distance, at most the
    // wanted velocity.
    double BrakingCurveVelocity() const;
    // UpdateControls' steps.
    void SetAutomaticBrakeHandle();
    void FollowCruiseControl();
    void SendUniversalBrakeKeys();
    // The releaser and pipe refill of the control step, by the wanted acceleration.
    void StepBrakeReleaser(double wanted);
    // A manual diesel gearbox: up past the gear's upper speed, down below its lower one.
    void ShiftDieselGear();
    // Whether every standing diesel engine of the consist runs above 0.8 of its idle speed (a
    // consist without diesels: true); a standing train on a grade counts as released only then.
    bool DieselEnginesAboveIdle() const;
    // The longest load exchange left in the consist; sets exchange_without_doors.
    double ConsistExchangeTime();
    // At a timetable stop: the door sides follow a turned consist, and the doors open once.
    void OpenDoorsAtStop();
    void CloseDoorsWhenMoving();
    void UpdateCompartmentLights();

    int universal_brake_keys = 0;         // functions held: 0x4 overcharge, 0x8 pipe filling
    double exchange_time_left = 0.0;      // s, the consist's longest load exchange
    bool exchange_without_doors = false;  // a vehicle still exchanges with no door side usable

private:
    void advance_clocks(double dt);
    void decision_step(double r);
    void scan_obstacle();
    void safety_and_radio_steps(double r);
    void engine_ready_steps(double r);
    void take_pending_command();
    void order_steps();
    void sample_cab();
    void sample_vehicles();
    void apply_requested_lights();
    bool arm_departure_horn(double velocity);
    void prepare_if_needed();
    void apply_order();
    void command_set_velocity(double value1, double value2, glm::dvec3 const *location, int reason);
    void command_shunt_velocity(double value1, double value2, glm::dvec3 const *location, int reason);
    void command_change_direction(double value1, glm::dvec3 const *location);
    void command_shunt(bool loose, double value1, double value2);
    void command_uncouple();
    void command_set_signal(double value1, double value2);
    void command_new_timetable(std::string const &name, double value1, double value2, glm::dvec3 const *location);
    void load_timetable(std::string const &name, double value1, double value2);
    void timetable_loaded();
    void find_announcement_sound(std::string const &name);
    void set_distances(double approach, double slow_down, double margin, double fade);
    void obey_train_distances(int vehicles, double velocity);
    double consist_speed_limit() const;
    void disconnect_speeds();
    void walk_speed_table(double range);
    void check_route_end();
    double coupler_limit(double velocity) const;
    double limit_on_grade(double acceleration, double wanted, double velocity) const;
    void release_cut_off_wagons();
    int leading_end(TDynamicObject const &front) const;
    void station_announcements();
    void step_direction_change();
    void uncouple_behind(std::string const &prefix);
    void finish_uncoupling();

public:

private:
    void open_physics_log();
    void write_physics_log_line();
    void apply_road_defaults();
    void order_table_full(int order);
    void log_timetable() const;
    std::vector<TDynamicObject *> walk_consist(int reason);
    bool take_over_from(TAutoDriver &other);
    void claim_vehicles(std::vector<TDynamicObject *> const &walk);
    void prepare_vehicles(std::vector<TDynamicObject *> const &walk);
    void set_up_brakes(std::vector<TDynamicObject *> const &walk, int order);
    void fill_brake_curves(std::vector<TDynamicObject *> const &walk);
    void set_brake_class();
    void set_deceleration_limit(int plan);
    void reset_controls_for_hand_over();
    int move_to_far_cab(int w);
    bool consist_doors_open() const;
    void close_finished_doors();
    bool behind_the_train(basic_event const &event) const;
    void check_consist_heating(int order);

    TTimetable timetable{"none"};
    std::ofstream physics_log_file;
    bool order_overflow_reported = false;
    int walk_front_end = 0; // the front vehicle's outer end in the last consist walk
};
