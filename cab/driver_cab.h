// TDriverCab: the cab the player drives a vehicle through, its controls, gauges and lamps, and the player's cab pointer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "audio/sound_source.h"
#include "cab/cab_end.h"
#include "cab/cab_gauge.h"
#include "cab/python_screen.h"
#include "core/command_types.h"
#include "scene/named_registry.h"
#include "vehicle/cab_button.h"

class cParser;
struct cab_hardware_state;
class python_value_set;
struct python_render_request;
class TDynamicObject;
class TSubModel;
class TVehiclePhysics;

class TDriverCab {
public:
    // ==== lifecycle, binding, ends, geometry and picking (cab-core) ====
    TDriverCab();
    ~TDriverCab();
    TDriverCab(TDriverCab const &) = delete;
    TDriverCab &operator=(TDriverCab const &) = delete;

    // Binds the cab to the vehicle and loads its cab; false only without a driver and without force.
    bool Init(TDynamicObject *vehicle, bool force);
    void BindVehicle(TDynamicObject *vehicle);
    // To the cab at the other end; true when the new end's definition was read.
    bool CabChange(int step);
    void MoveToVehicle(TDynamicObject *target);
    // The id used as the index of the cab's vehicle recipient; assigned on first use, from 1.
    std::uint16_t NetworkId();
    // The viewer offset (vehicle frame) kept inside the cab's limits.
    glm::dvec3 ClampToCab(glm::dvec3 const &offset) const;
    // World eye position of the left or right mirror view.
    glm::dvec3 MirrorViewPosition(bool right) const;
    TDynamicObject *VehicleAtPoint(bool free_fly, glm::vec3 const &point) const;
    // The keyword of the cab control the sub-model belongs to; empty when it belongs to none.
    std::string ControlNameOf(TSubModel const *submodel) const;
    float AdvanceDistanceCounter(double distance);
    std::vector<python_screen> &RefreshScreens();
    TDynamicObject *Vehicle() const { return occupied_vehicle; }
    // The mover that traction commands and gauges use.
    TVehiclePhysics *controlling_mover() const;
    TCab &ActiveEnd() { return ends[static_cast<std::size_t>(active_cab)]; }
    TCab const &ActiveEnd() const { return ends[static_cast<std::size_t>(active_cab)]; }

    bool unit_meters = false; // the meters show the second powered mover's currents
    std::string vehicle_name; // name of the occupied vehicle
    TDynamicObject *occupied_vehicle = nullptr; // not owned
    TVehiclePhysics *controlling_mover_ = nullptr; // not owned
    TVehiclePhysics *occupied_mover = nullptr;     // not owned
    TVehiclePhysics *second_mover = nullptr;       // not owned; a directly coupled powered vehicle's
    TVehiclePhysics *unit_mover = nullptr;         // not owned; whose pantographs the cab shows
    std::array<TCab, 3> ends;  // 0 the middle, 1 front, 2 rear
    int active_cab = 0;        // 0, 1 or 2
    bool started = false;      // the definition was read: the player may drive
    bool remove_me = false;    // the registry deletes the cab in its next pass
    glm::dvec3 viewer_offset{};       // standing head position, model space
    glm::dvec3 saved_viewer_offset{}; // seated head position, where a return from free fly starts
    glm::dvec3 viewer_angles{};       // x pitch, y yaw, radians
    glm::dvec3 saved_viewer_angles{};
    // the control-name index: sub-model to keyword, and every keyword the definition defined
    std::unordered_map<TSubModel const *, std::string> control_names;
    std::unordered_set<std::string, simulation::name_hash, simulation::name_equal> defined_controls;

    // ==== the cab's own gauges and lamps (cab-keywords owns the list) ====
#define ZQ_CAB_GAUGE(member, keyword, table) TCabGauge member;
#define ZQ_CAB_GAUGE_ARRAY(member, count, first, prefix, suffix, table) std::array<TCabGauge, count> member;
#define ZQ_CAB_LAMP(member, keyword) TCabButton member;
#define ZQ_CAB_LAMP_ARRAY(member, count, first, prefix, suffix) std::array<TCabButton, count> member;
#define ZQ_CAB_LAMP_NOKEY(member) TCabButton member;
#include "cab/cab_members.def"
    TCabButton i_instrumentlight;
    int instrument_light_kind = 0; // 0..4

    // ==== keywords, reset and initial positions (cab-keywords) ====
    bool ReadControl(cParser &parser, std::string const &keyword, int cab);
    bool ReadIndicator(cParser &parser, std::string const &keyword, int cab);
    void ResetControls();
    bool HasControl(std::string_view keyword) const;
    void RegisterControlSubmodels(TCabGauge const &gauge, std::string const &keyword);
    void InitialiseControlPositions(int cab);

    // ==== the cab definition reader and screens (cab-definition) ====
    bool LoadCabDefinition(int occupied_cab, std::string const &file_name);
    bool ReadPythonScreen(python_screen &screen, cParser &parser);
    std::vector<python_screen> screens;
    int default_screen_update_ms = 0; // "pyscreenupdatetime:"
    glm::vec3 radio_position{0.f};

    // ==== update, dispatch and instruments (cab-update) ====
    using command_handler = void (*)(TDriverCab &, command_packet const &);
    // One slot per catalogue id; null where the cab ignores the command.
    using handler_table = std::array<command_handler, command_count>;
    // One step of the cab: timers, commands, the cab end, instruments, screens and sounds. Always true.
    bool Update(double dt);
    // Takes every packet addressed to the cab and runs it through the table.
    void DispatchCommands(handler_table const &handlers);
    // The gauges, lamps, clocks, tables and cab light from the vehicle's state.
    void UpdateInstruments(double dt);
    // Draws each screen whose interval has passed: a request with the cab's state and the screen's touches.
    void UpdateScreens(double dt);
    // The lamps and values a hardware desk mirrors; every field is written.
    cab_hardware_state &GetHardwareState(cab_hardware_state &state) const;
    // In feedback mode 4 the console's seven gauges show the player's cab.
    void UpdateFeedbackGauges() const;
    // instrument state, written by the update and read by bound gauges, screens and the desk
    float shown_speed = 0.f;   // km/h
    float wobbled_speed = 0.f; // km/h, with the meter's wobble
    int wobble_second = -1;
    float line_voltage = 0.f;                 // V
    std::array<float, 4> meter_currents{};    // A: 0 the total, 1..3 the groups
    std::array<float, 3> engine_speeds{};     // rev/min, of units 1..3
    double limiting_pipe_pressure = 0.0;      // MPa
    float distance_counter = 0.f;             // m; -1 off
    int line_breaker_state = 0;               // 0 open, 1 closed or closing, 2 held long enough
    float held_switch_timer = 0.f;            // s
    std::array<float, 2> door_timers{-1.f, -1.f}; // s, -1 not running; by the vehicle's door record
    float master_controller_step_timer = 0.f;    // s; also the held-control delay a release sets
    bool doors_open = false;
    bool door_permit_left = false;
    bool door_permit_right = false;
    bool doors_permitted = false;
    std::array<bool, 2> door_requests{};
    bool reverser_forward = false;
    bool reverser_neutral = false;
    bool reverser_backward = false;
    bool coupling_disconnect_front = false; // held
    bool coupling_disconnect_rear = false;  // held
    bool next_current = false;
    bool instrument_light = false;
    bool dashboard_light = false;
    bool timetable_light = false;
    bool master_controller_held = false; // a master-controller command is held
    // s: runs up from -0.15 and jumps back above 0.15 while the vehicle's alerter is due, else 0;
    // the alerter markers show while it is positive
    double alerter_blink_phase = 0.0;
    std::array<double, 10> pressure_channels{}; // read by the engine view; nothing writes them yet
    // the train table for screens: per-vehicle values of up to 20 vehicles
    struct train_row {
        // bar, except the mass (kg); "brakes:" reads the first four
        enum value : int { brake_cylinder, brake_pipe, supply, control, reservoir, mass, spring_brake };
        // the vehicle's own sides
        enum state : int { doors, doors_left, doors_right, doorstep_left, doorstep_right, spring_active,
                           spring_shutoff, slip };
        std::array<float, 7> values{};
        std::array<bool, 8> states{};
        std::string text;  // the vehicle's type
        std::string text2; // the vehicle's name
    };
    std::array<train_row, 20> train_table;
    int train_rows = 0; // vehicles entered, from the active cab's end
    std::array<std::array<float, 10>, 9> induction_motor_table{}; // row 0 the train, 1..8 the units
    int induction_motor_rows = 0;

    // ==== the command table, its shared patterns, safety, radio and consist commands (cab-table) ====
    // Filled once, on first use, from every handler family; never changed afterwards.
    static handler_table const &CommandHandlers();

    // ==== traction and brake commands (cab-traction) ====
    // Steps the controlled vehicle's master controller notch by notch toward the integer part of the
    // position (main and secondary positions summed on combined controllers), ending at a refused step.
    void SetMasterControllerPosition(double position);
    // The occupied vehicle's train brake handle to the position, with the brake-handle sound.
    void SetTrainBrakePosition(double position);
    // The brake acting-speed bits of the vehicle; the cab's brake-profile switches follow on the occupied one.
    void SetBrakeActingSpeed(TDynamicObject &vehicle, int bits);
    // The position the update steps a self-stepping master controller toward; -1 none.
    int requested_controller_position = -1;

    // ==== power supply and auxiliary commands (cab-power) ====
    // Holds and opens the motor power connectors of every vehicle of the controlled unit.
    void SetMotorConnectorsOnUnit(bool open);
    // The closing switch the line-breaker commands hold on a cab that defines neither "main_sw:"
    // nor "main_on_bt:"; no keyword, no sub-model, read by the update's hold step.
    TCabGauge line_breaker_hidden;

    // ==== light, door, pantograph and inverter commands (cab-lights) ====
    // Moves the occupied end's pantograph selector by the step within its positions; applied at once
    // unless the cab has a valves switch to apply it.
    void StepPantographSelector(int step);
    // Raises the pantographs the selected preset names and lowers the others.
    void ApplyPantographSelection();

    // ==== screen state, screen updates and the hardware record (cab-state) ====
    // Appends the cab's state in the screens' key order and returns the set; without a controlled
    // vehicle it adds nothing and returns null.
    python_value_set *ExportState(python_value_set &values) const;
    // The desk's indicators, also shown by the two keyword-less lamps with output pins.
    bool BrakingIndicator() const;         // the occupied vehicle's cylinder above 0.4 bar
    bool TractionCurrentIndicator() const; // the controlling vehicle's motor current not 0
    // Where UpdateScreens hands its requests; empty: the application's screen renderer.
    std::function<bool(python_render_request &&)> screen_request_sink;

    // ==== internal data, cab sounds and radio (cab-sounds) ====
    // Reads the "internaldata:" sounds of the .mmd (relative to the vehicle's directory); always true.
    bool LoadInternalData(std::string const &file_name);
    // Before a definition is read: placed sounds and the radio position back to zero, the offsets
    // the internal data gave restored.
    void ResetSoundOffsets();
    // After a definition is read: placed sounds take their controls' positions, else the centre.
    void PlaceSounds(glm::vec3 const &centre);
    void UpdateCabSounds(double dt);
    void UpdateRunningNoise(sound_source &sound);
    // Queues the message for the cab's radio unless it is out of the message's range.
    void QueueRadioMessage(sound_source const &sound, int channel);
    void UpdateRadioMessages();
    // Brake, running, hunting and rain noises are muted in free fly and when the camera is elsewhere.
    bool CabSoundsMuted() const;
    // The radio switch and the battery or converter are on.
    bool RadioPowered() const;
    // The channel of the vehicle's driver; -1 (matching none) without one.
    int TunedChannel() const;
    // The keys of the file's "internaldata:" part into their slots.
    void ReadInternalSounds(std::string const &file_name);
    void UpdateLocalBrakeSounds(double dt);
    void UpdateAirSounds();
    void UpdateBrakeSound(bool muted);
    // The brake force at full cylinder pressure and the present speed, per brake block; at least 1.
    float FullBrakeForce() const;
    void UpdateTachoSound();
    void UpdateAlerterSounds();

    // the internal-data sounds, absent until their key is read
    std::optional<sound_source> controller_sound;           // "ctrl:"
    std::optional<sound_source> secondary_controller_sound; // "ctrlscnd:"
    std::optional<sound_source> reverser_sound;             // "reverserkey:"
    std::optional<sound_source> buzzer_sound;               // "buzzer:"
    std::optional<sound_source> radio_stop_sound;           // "radiostop:"
    std::optional<sound_source> slip_alarm_sound;           // "slipalarm:"
    std::optional<sound_source> distance_counter_sound;     // "distancecounter:"
    std::optional<sound_source> tacho_clock_sound;          // "tachoclock:"
    std::optional<sound_source> switch_sound;               // "switch:"
    std::optional<sound_source> pneumatic_switch_sound;     // "pneumaticswitch:"
    std::array<std::optional<sound_source>, 5> air_sounds;  // "airsound:", "airsound2:" .. "airsound5:"
    std::optional<sound_source> local_brake_sound;          // "localbrakesound:", venting
    std::optional<sound_source> local_brake_sound2;         // "localbrakesound2:", filling
    std::optional<sound_source> brake_sound;                // "brakesound:"
    std::optional<sound_source> fade_sound;                 // "fadesound:"
    std::optional<sound_source> running_noise;              // "runningnoise:"
    std::optional<sound_source> hunting_noise;              // "huntingnoise:"
    std::optional<sound_source> rain_sound;                 // "rainsound:"
    sound_source radio_sound{sound_placement::internal, 15.f}; // the template of queued messages
    std::vector<sound_source *> cab_sounds; // every present sound above and the radio template
    // offsets as the internal data gave them, put back by each definition read
    std::vector<std::pair<sound_source *, glm::vec3>> remembered_offsets;
    float local_brake_last = -1.f; // last independent-brake pressure sample; -1 none yet
    float local_brake_rate = 0.f;  // smoothed rate of that pressure
    float air_flow = 0.f;          // smoothed flows of the first two air sounds
    float air_flow2 = 0.f;
    // the tachograph the "tachoclock:" sound follows; nothing in the vehicle keeps one yet
    int tacho_state = 0;
    float tacho_value = 0.f;
    // the odometer click sounds once this passes the driver's distance value; -1 none pending
    float distance_sound_trigger = -1.f;

    struct radio_message {
        int channel = 0;
        std::shared_ptr<sound_source> sound; // the cab's own copy, playing on its radio
    };
    std::vector<radio_message> radio_messages; // in order of arrival
    bool radio_active = false; // a message or the radio-stop tone is heard

private:
    std::uint16_t network_id_ = 0; // 0: not assigned yet
};

namespace simulation {
// The cab the local player drives; null when there is none.
extern TDriverCab *player_cab;
// The vehicle the player drives; null without a player cab.
TDynamicObject *player_vehicle();
} // namespace simulation
