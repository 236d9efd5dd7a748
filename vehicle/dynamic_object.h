// TDynamicObject: one rail vehicle in the world, with its parts, sounds, placement and the records only it uses.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "audio/sound_source.h"
#include "core/spring_damper.h"
#include "physics/vehicle_physics.h"
#include "resources/resource_refs.h"
#include "scene/track_cursor.h"
#include "vehicle/anim_pantograph.h"
#include "vehicle/cab_button.h"

class cParser;
class TAutoDriver;
class TModel3d;
class TSubModel;
class TTrack;
struct TAnim;
struct TKeyframeAnimation;

// A model part shown in one of three states: off, on or the second "on" state.
struct TThreeStatePart {
    // Bits of the state word that Apply and the callers set both flags from.
    static constexpr int on = 1;
    static constexpr int xon = 256;

    void Clear();
    // Looks up name + "_on", "_off" and "_xon"; nothing without a model.
    void Init(std::string const &name, TModel3d *model);
    // 2 with an "_xon" sub-model, else 1 with an "_on" one, else 0.
    int StateCount() const;
    bool HasParts() const { return SubmodelOn != nullptr || SubmodelXOn != nullptr; }
    // Both flags from one word: 0 off, 1 on, 256 xon.
    void SetState(int state);
    // Shows the sub-model of the state and hides the others.
    void Apply() const;

    TSubModel *SubmodelOn = nullptr;
    TSubModel *SubmodelOff = nullptr;
    TSubModel *SubmodelXOn = nullptr;
    bool IsOn = false;
    bool IsXOn = false;
};

// One section of the interior: a cab, a corridor, a compartment.
struct TInteriorSection {
    TSubModel *Section = nullptr;  // in the interior model
    TSubModel *LoadPart = nullptr; // of the same name in the cargo model
    int LoadCount = 0;             // load units shown here
    float LightLevel = 0.f;        // 0 dark; the renderer lights the section by it
};

// One wheel set that sounds at rail joints.
struct TWheelClatter {
    double Distance = 0.0; // within the current rail length
    double Offset = 0.0;   // along the vehicle from its centre
    sound_source Sound{3, 50.0};
};

// The sounds of one vehicle end, in the order of their appearance-file keys.
struct TCouplerSounds {
    static constexpr int count = 18;
    TCouplerSounds();

    sound_source CouplerAttach, BrakeHoseAttach, MainHoseAttach, ControlAttach, GangwayAttach, HeatingAttach;
    sound_source CouplerDetach, BrakeHoseDetach, MainHoseDetach, ControlDetach, GangwayDetach, HeatingDetach;
    sound_source CouplerStretch, CouplerStretchLoud, BufferClamp, BufferClampLoud;
    sound_source AdapterAttach, AdapterRemove;

    // The 18 sounds in key order.
    std::array<sound_source *, count> all();
};

// The sounds of one door location.
struct TDoorSounds {
    static constexpr int count = 7;
    TDoorSounds();

    sound_source Open, Close, Lock, Unlock, StepOpen, StepClose, Permit;
    int Side = 0; // 1 left, 0 right

    std::array<sound_source *, count> all();
};

// One departure-signal slot: where it sits in vehicle axes and what it plays.
struct TDepartureSignal {
    glm::vec3 Position{0.f};
    sound_source Sound{0, 25.0};
};

// The passenger announcements: slot 0 is not set by the file; 1 near stop, 2 stop, 3 next stop,
// 4 destination, 5 chime.
struct TAnnouncements {
    TAnnouncements();

    std::array<sound_source, 6> Sounds;
    bool Playing = false;
    sound_source Current{0, 50.0};
    std::deque<sound_source> Queue; // waiting to be played
};

// The destination board: its sub-model, glow flag, texture and the texts of its script.
struct TDestinationSign {
    TSubModel *Submodel = nullptr;
    bool HasLight = false;
    texture_ref DestinationBoardTexture = 0;
    std::string Background;
    std::string Script;
    std::string Instance;
    std::string Parameters;
};

// The vehicle's replaceable textures, skins 1 to 4 of the model data.
struct TReplaceableSkins {
    std::int32_t RenderFlags = 0x30300030; // as a model drawn with no owner flags: no translucent skins
    std::array<material_ref, 4> Skins{};
    std::int32_t SkinCount = 0; // 0..4
};

class TDynamicObject {
public:
    TDynamicObject();
    ~TDynamicObject();
    TDynamicObject(TDynamicObject const &) = delete;
    TDynamicObject &operator=(TDynamicObject const &) = delete;
    TDynamicObject(TDynamicObject &&) = delete;
    TDynamicObject &operator=(TDynamicObject &&) = delete;

    // ---------------------------------------------------------------- creation
    // Readies a scenery vehicle entry on its track: the vehicle's length, 0 on failure (the
    // caller then takes it off Track and deletes it).
    double Init(std::string const &name, std::string const &directory, std::string const &skin,
                std::string const &type, TTrack *track, double offset, std::string const &driver_kind,
                double velocity, std::string const &trainset_name, float load_amount,
                std::string const &load_type, bool reversed, std::string const &vehicle_settings);
    // The entry's vehicle settings: codes cut at '.', each by its first letter.
    void ApplyVehicleSettings(std::string const &settings);
    // "1"/"2" a driving driver, "p" a passenger, anything else none.
    void CreateDriver(std::string const &kind, bool no_take_over);
    TModel3d *LoadModel(std::string const &load_name);
    void AddInteriorSection(TInteriorSection const &section);
    int CollectInteriorSections(TModel3d *model, std::string const &base, bool lit);
    bool FindDestinationSignSubmodel(TModel3d *model);
    // Null when the model is null or has no such sub-model.
    static TSubModel *GetSubmodel(TModel3d *model, std::string name);
    void CollectLoadPlaces();
    void DistributeLoad();
    // Puts every state part back to off.
    void ClearPartVisuals();

    // ---------------------------------------------------------------- appearance, animations
    void LoadAppearance(std::string const &type_name, std::string const &skin_name);
    void LoadReplaceableSkins(TReplaceableSkins &skins, std::string const &skin_text);
    void ReadDestinationSign(TDestinationSign &sign, cParser &parser);
    bool ReadDestinationSignEntry(TDestinationSign &sign, cParser &parser);
    // Gives the offset to each engine-group and auxiliary sound whose offset is still zero.
    void SetDefaultSoundOffsets(glm::vec3 const &offset);
    void UpdateAxle(TAnim &animation);
    void UpdateDoorSlide(TAnim &animation);
    void UpdateDoorRotate(TAnim &animation);
    void UpdateDoorFold(TAnim &animation);
    void UpdateDoorPlug(TAnim &animation);
    void UpdateStepSlide(TAnim &animation);
    void UpdateStepRotate(TAnim &animation);
    void UpdateMirror(TAnim &animation);
    void UpdatePantograph(TAnim &animation);
    void UpdateKeyframeAnimations();
    // Two values of one animation input; throws std::runtime_error for a bad index.
    std::pair<float, float> AnimationInput(int kind, int index) const;

    // ---------------------------------------------------------------- placement and motion
    // Moves both cursors by the distance (positive towards the front axle point); false when
    // either cursor failed.
    bool Move(double distance);
    void MoveConsist(double distance);
    void PlaceOnTrack(TTrack *track, double offset, bool reversed);
    // Makes the registration follow the front cursor.
    void UpdateTrackRegistration();

    // ---------------------------------------------------------------- queries
    // Half the length of the physics (W, L, H), single precision: the bounding radius.
    double Radius() const;
    bool HasCurrentCollectors() const;
    // Pantograph k of the AnimationCounts[5] records from PantographAnimations on; null outside them.
    TAnimPantograph *PantographRecord(int index);
    TAnimPantograph const *PantographRecord(int index) const;

    // ---------------------------------------------------------------- the track network's calls
    // Records the overhead value in the controlling driver's two vehicle masks for this vehicle's bit.
    void SetOverheadState(float overhead);
    // The own driver's route through a cross track; 0 without a driver.
    int DriverRouteChoice(TTrack const *track) const;

    // ---------------------------------------------------------------- per-step update
    // One simulation step of the vehicle: dt is one physics sub-step, step the whole time covered.
    // False without a track, off the track, or once it left the track in this update.
    bool Update(double dt, double step);
    // Length-weighted mean brake-pipe pressure of the vehicles behind end 0 through brake hoses;
    // the own pressure when there are none.
    float AverageBrakePipePressure() const;
    // Raises every pantograph of the unit when any of them is raised.
    void SyncPantographs();
    // Reloads the cargo model after a load change.
    void UpdateCargoModel();

    // ---------------------------------------------------------------- run-time sounds
    // Once per frame with the real frame time: starts, stops and tunes the vehicle's sounds from
    // its physics; nothing while the scenario loads or the simulation is paused.
    void UpdateSounds();
    // The engine-room group (pumps, engine, motors, blowers, fans, relays); nothing for PWR 0.
    void UpdatePowertrainSounds(TVehiclePhysics const &mover, double dt);

    // ---------------------------------------------------------------- view shake
    // One step of the viewer's head on its spring (the driving mode's 0.02 s loop).
    void UpdateViewShake(double dt);
    // Roll and pitch of the viewer from the shake's rate, radians.
    void ViewShakeAngles(double &roll_angle, double &pitch_angle) const;
    void SetViewerOffset(glm::dvec3 const &offset);

    // ---------------------------------------------------------------- consist and coupling
    // Walks along a consist stop after this many vehicles: a ring of vehicles has no end.
    static constexpr int max_consist_walk = 300;
    // Joins this vehicle's leading end to the other's trailing end with the kinds, forced, fitting
    // an adapter between different coupler types and pushing an overlapping vehicle back.
    void Couple(TDynamicObject *other, int kinds);
    // Adds the next coupling kind at the end, at most one per call.
    void CoupleAll(int end);
    // Breaks the end's coupling; clears the controlling driver along the consist. The kinds left.
    int Uncouple(int end);
    // Uncouple unless the coupling is permanent or the screw coupling is taut. The kinds left.
    int TryUncouple(int end);
    bool AttachCouplerAdapter(int end, bool forced);
    bool RemoveCouplerAdapter(int end);
    // Keeps both neighbour records current: the coupled partner, else the nearest vehicle found.
    void RefreshCouplers();
    // The display state of one hose (0 brake hose "cpneumatic", 1 main hose "pneumatic") at the
    // end, stored in HoseStates[2 * end + hose] and returned.
    int RefreshHoseState(int end, int hose);
    // 1 for a positive value, else 0; the result is 1 - the facing end of the new leading neighbour.
    int SetDirection(int value);
    TDynamicObject *CoupledFront(int mask) const;
    TDynamicObject *CoupledRear(int mask) const;
    // The coupled neighbour at the end (null when uncoupled); the end becomes the neighbour's far end,
    // and stays without a neighbour record.
    TDynamicObject *Neighbour(int &end) const;
    // The last vehicle reached through couplings holding every bit of the mask; null on a ring.
    TDynamicObject *ConsistEnd(int end, int mask);
    // ConsistEnd that leaves in the end the returned vehicle's end at which the walk stopped.
    TDynamicObject *ConsistEndFrom(int &end, int mask);
    bool IsCoupledWith(TDynamicObject const *other, int mask) const;
    // The nearest vehicle with power of the unit, else this one.
    TDynamicObject *FindPoweredVehicle();
    // The vehicle carrying the unit's pantographs; null when none has any.
    TDynamicObject *FindControlledUnit();

    // ---------------------------------------------------------------- searches along the track
    // The nearest vehicle beyond the end within the range (vehicle/obstacle_info.h).
    struct TObstacleInfo FindObstacle(int end, double range) const;
    // The nearest other vehicle on the track in the track's sense (+1 or -1) for a search beyond the
    // end, measured from the own leading cursor on its own track, else from the end the search enters
    // by; the distance grows by the distance found, or by the track's length when none.
    TDynamicObject *FindNeighbourAlongTracks(TTrack const *track, int direction, int end, double &distance,
                                             int &facing_end) const;
    // End -2: a vehicle centre within 10 m; else an end point within 5 m, whose index goes to end.
    static TDynamicObject *FindVehicleNearTrack(glm::dvec3 const &point, TTrack const *track, int &end);
    // The vehicle at the point on the tracks from start (+1 forward, -1 backward in this vehicle's
    // sense) up to the distance, one piece more than the distance reaches.
    TDynamicObject *FindVehicleAtPoint(glm::dvec3 const &point, TTrack *start, int direction, double distance,
                                       int &end) const;

    // ---------------------------------------------------------------- lights
    // Writes the two ends' light bits, masked by LightsAvailable: first to end 1 - Direction,
    // second to end Direction; a negative pattern keeps the end, 98 picks the tail pattern.
    void SetLights(int first, int second);
    // Lights the control-coupled consist from the light selector: its outer ends lit, coupled ends dark.
    void UpdateConsistLights();
    bool TestLights(int end, int mask) const;
    // The level of the sections named "cab" + the digit.
    void SetCabLightLevel(int cab, float level);
    // Toggles the passenger-section lights.
    void UpdatePassengerLights();

    // ---------------------------------------------------------------- braking blend
    // The unit's electrodynamic brake blending for one step of dt seconds: run by the vehicle
    // whose own driver holds the consist (flag 0x20) when its engine is an induction motor.
    void BlendElectrodynamicBrake(double dt);

    // ---------------------------------------------------------------- load exchange, boards, radio
    // Adds to the pending exchange; sides (bits 1, 2 in the travel frame) 0 queues nothing.
    void QueueLoadExchange(int unload, int load, int sides);
    // The exchange's door sides whose door is open, 0 to 2.
    float ExchangeDoorCount() const;
    // Seconds the pending exchange still needs; 0 when nothing is pending.
    float LoadExchangeTime() const;
    // Advances the pending exchange by dt seconds; the amount still to move (unload, else load).
    float LoadExchangeStep(double dt);
    // Sets the destination and the board texture made for it.
    void UpdateDestinationSigns(std::string const &destination, std::string const &sign);
    // The board texture for a sign name; 0 when none is found.
    texture_ref DestinationSignRequest(std::string const &name);
    // Queues an announcement: kind 1 near stop, 2 stop, 3 next stop, 4 destination; the chime first.
    void PlayAnnouncement(int kind, bool chime);
    // The emergency call to the own driver, when the vehicle's radio can take it.
    void RadioStop();
    // The external program's failure bits (a byte): each bit changes the physics, clearing it
    // restores what it changed.
    void SetDamageFlags(int flags);

    // ---------------------------------------------------------------- render preparation
    // Sets the shared model's parts for this vehicle, cut by the squared camera distance (m²);
    // PartsChanged tells whether any part was set.
    void PrepareForRender(double squared_distance);
    // Which hose parts the end has (hose 0 brake "cpneumatic", 1 main "pneumatic"): 0 none,
    // 1 the coupled part alone, 2 the "r" part alone, 3 both.
    static int HoseClass(TDynamicObject const *vehicle, int end, int hose);

    // ---------------------------------------------------------------- viewer
    // A point in the vehicle's frame to world: the model matrix's first three rows, then the position.
    glm::dvec3 local_to_world(glm::dvec3 const &point) const;

    // ================================================================ fields, in their order
    glm::dvec3 Position{0.0};
    std::array<glm::dvec3, 2> EndPoints{}; // [0] in front along AxisFront, [1] behind
    glm::dvec3 AxisUp{0.0, 1.0, 0.0};
    glm::dvec3 AxisFront{0.0, 0.0, 1.0}; // from the rear axle point towards the front one
    glm::dvec3 AxisLeft{1.0, 0.0, 0.0};
    int Direction = 1; // 1 as placed, 0 reversed; also the index of the leading coupler
    TTrackShape TrackShape{};
    TTrackParams TrackParams{};
    TTrackCursor AxleFront;
    TTrackCursor AxleRear;
    int LeadingCursor = 0;
    float AxleDistance = 0.f; // m
    double Heading = 0.0;     // rad
    std::array<double, 3> FrameDisplacement{};
    std::array<double, 3> WheelAngleRates{}; // degrees
    std::string Destination = "none";
    // By columns: AxisLeft, AxisUp, AxisFront, then (0, 0, 0, 1).
    std::array<double, 16> ModelMatrix{};
    std::unique_ptr<TVehiclePhysics> Physics;
    TModel3d *Model = nullptr;         // the model cache owns the models
    TModel3d *CargoModel = nullptr;
    TModel3d *InteriorModel = nullptr;
    TModel3d *CabModel = nullptr; // the occupied cab's inside; Model when the cab is drawn with the body
    std::array<TSubModel *, 3> CabSubmodels{};
    bool JointCabs = false;
    std::vector<TModel3d *> Attachments;
    TDestinationSign DestinationSign;
    float AmbientFactor = 0.f; // 0: not set (full light)
    std::unordered_map<std::string, std::string> LoadModelNames;
    glm::vec3 CabLightColor{0.9f, 0.76235294f, 0.62117642f};
    float CabLightLevel = 0.f; // the occupied cab end's light, 0..1, written by the cab
    std::vector<TInteriorSection> InteriorSections;
    bool PassengerLightsOn = false;
    std::vector<TInteriorSection *> LoadPlaces;
    TReplaceableSkins ReplaceableSkins;
    std::array<int, 10> AnimationCounts{};
    int AnimationTotal = 0;
    std::vector<TAnim> Animations; // sized once: records point into it
    std::unique_ptr<TSubModel *[]> AnimatedSubmodels;
    std::array<double, 3> WheelAngles{}; // degrees
    std::vector<TKeyframeAnimation> KeyframeAnimations;
    std::array<TSubModel *, 2> Bogies{};
    std::array<TSubModel *, 4> PendulumSubmodels{};
    TSubModel *BrakeModeSubmodel = nullptr;
    TSubModel *LoadModeSubmodel = nullptr;
    double PendulumAmplitude = 0.0;
    double PantographRise = 0.0;
    std::array<TSubModel *, 4> Buffers{}; // left end 1, left end 2, right end 1, right end 2
    TAnim *PantographAnimations = nullptr;
    double LostPowerTime = 0.0; // s
    std::array<double, 2> MirrorPositions{};
    std::array<TThreeStatePart, 2> CouplerVisuals{};
    std::array<TModel3d *, 2> CouplerAdapters{};
    std::array<TThreeStatePart, 8> HoseVisuals{};
    std::array<TCabButton, 4> CableParts;
    std::array<char, 4> HoseStates{};
    std::array<TCabButton, 8> EndSignalParts;
    std::array<TThreeStatePart, 10> HeadlampParts{};
    std::array<TCabButton, 2> DriverFigures;
    std::array<TCabButton, 2> ShutterParts;
    double JointSpacing = 0.0; // m
    std::vector<TWheelClatter> WheelClatter;

    // Sounds, with the plain values of the sound update between them.
    sound_source SoundInverter{2, 50.0};
    std::vector<sound_source> MotorBlowerSounds;
    std::vector<sound_source> TractionMotorSounds;
    std::vector<sound_source> TractionAcMotorSounds;
    sound_source SoundRelay{2, 50.0};
    sound_source SoundNoResistorPosition{2, 50.0};
    sound_source SoundSecondArrangement{2, 50.0};
    sound_source SoundShuntField{2, 50.0};
    sound_source SoundLineBreakerClose{2, 50.0};
    sound_source SoundLineBreakerOpen{2, 50.0};
    sound_source SoundVentilator{2, 50.0};
    sound_source SoundEngine{2, 50.0};
    sound_source SoundFakeEngine{2, 50.0};
    sound_source SoundIgnition{2, 50.0};
    sound_source SoundShutdown{2, 50.0};
    std::uint64_t DieselIncLastState = 0;
    std::uint64_t DieselIncState = 0;
    sound_source SoundDieselInc{2, 50.0};
    float TurboLastVolume = -1.f;
    float TurboVolume = 0.f;
    sound_source SoundTurbo{2, 50.0};
    double OilPumpFactor = 1.0;
    sound_source SoundOilPump{2, 50.0};
    sound_source SoundFuelPump{2, 50.0};
    sound_source SoundWaterPump{2, 50.0};
    sound_source SoundWaterHeater{2, 50.0};
    sound_source SoundRadiatorFan1{2, 50.0};
    sound_source SoundRadiatorFan2{2, 50.0};
    sound_source SoundTransmission{2, 50.0};
    sound_source SoundEngageSlippery{2, 50.0};
    sound_source SoundRetarder{2, 50.0};
    sound_source SoundConverter{2, 50.0};
    sound_source SoundCompressor{2, 50.0};
    sound_source SoundCompressorIdle{2, 50.0};
    sound_source SoundSmallCompressor{2, 50.0};
    sound_source SoundHeater{2, 50.0};
    sound_source SoundBattery{2, 50.0};
    sound_source SoundPneumaticRelay{3, 50.0};
    sound_source SoundBrakeSound{3, 100.0};
    bool HasBrakeAccSound = false;
    sound_source SoundBrakeAcc{3, 50.0};
    sound_source SoundBrake{3, 100.0};
    sound_source SoundUnbrake{3, 50.0};
    sound_source SoundBrakeCylinderInc{3, 50.0};
    sound_source SoundBrakeCylinderDec{3, 50.0};
    float EpBrakeLastPressure = -1.f;
    float EpBrakePressure = 0.f;
    sound_source SoundEpBrakeInc{3, 50.0};
    sound_source SoundEpBrakeDec{3, 50.0};
    float EmergencyBrakeLastFlow = -1.f;
    std::uint64_t EmergencyBrakeState = 0;
    float EmergencyBrakeFlow = 0.f;
    sound_source SoundEmergencyBrake{2, 50.0};
    std::uint64_t ReleaserState = 0;
    sound_source SoundReleaser{3, 50.0};
    sound_source SoundSpringBrake{3, 50.0};
    sound_source SoundSpringBrakeOff{3, 50.0};
    bool SlipperyPlaying = false;
    sound_source SoundSlippery{3, 100.0};
    sound_source SoundSand{3, 50.0};
    sound_source SoundStartJolt{0, 50.0};
    bool StartJoltPlayed = false;
    std::array<TCouplerSounds, 2> CouplerSounds;
    std::vector<std::pair<sound_source, sound_source>> PantographSounds; // up, down per pantograph
    std::vector<TDoorSounds> DoorSounds;
    bool DoorsPlaying = false;
    sound_source SoundHorn1{3, 1000.0};
    sound_source SoundHorn2{3, 1000.0};
    sound_source SoundHorn3{3, 1000.0};
    std::vector<sound_source> OuterNoiseSounds;
    sound_source SoundWheelFlat{3, 200.0};
    sound_source SoundCurve{3, 200.0};
    sound_source SoundDerail{3, 400.0};
    float LoadingLastAmount = 0.f;
    float LoadingAmount = 0.f;
    std::uint32_t LoadingState = 0;
    sound_source SoundLoading{0, 50.0};
    sound_source SoundUnloading{0, 50.0};
    std::vector<TDepartureSignal> DepartureSignalSounds;
    TAnnouncements Announcements;

    // Square roots of power ratios; rows and columns as the sound update reads them.
    std::array<std::array<float, 6>, 5> SoundProofing;
    std::array<float, 2> CouplerAdapterParams{};
    std::string CouplerAdapterModel;
    std::array<int, 2> LightsAvailable{}; // per end, the light bits its parts can show
    bool PartsChanged = false;
    int HornTones = 1;
    bool OnTrack = true;
    int AxleCount = 0; // track cursors in use
    std::string ModelFileName;
    std::string Name;
    std::string BaseDir; // "dynamic/" + directory + "/"
    std::unique_ptr<TAutoDriver> Driver; // the own driver
    TAutoDriver *ControllingDriver = nullptr;
    bool PlayerCabPresent = false;
    bool AIMark = false; // its driver drives by itself
    int CabModels = 0; // bits: 2 cab 0, 1 cab 1, 4 cab 2
    TTrack *Track = nullptr; // the track whose vehicle list holds it
    std::string PlacedTrackName; // the track its scenery entry placed it on; "Reset position" returns there
    std::uint32_t DriverMaskBit = 0;
    TTractionParams TractionParams{};
    double AxleDistanceError = 0.0; // m
    std::ofstream MedLog;
    std::array<double, 7> ShakeParams{0.05, 0.0, 0.1, 0.2, 0.2, 0.1, 2.0};
    std::array<float, 5> EngineSpringParams{2.f, 1.5f, 0.3f, 10.f, 0.5f};
    std::array<float, 4> HuntingSpringParams{1.f, 1.f, 0.f, 0.f};
    spring_damper MechSpring;

    // ================================================================ fields of the per-step systems
    // ---- per-step update

    // ---- run-time sounds
    float BrakeCylinderPrevious = -1.f; // pressure at the last frame; -1: none yet
    float BrakeReleaseRate = 0.f;       // smoothed fall rate of the cylinder pressure
    float EpPressurePrevious = -1.f;
    float EpIncTimer = 0.f; // s since the last EP increase sound
    float EpDecTimer = 0.f;
    double EmergencyFlow = 0.0; // smoothed emergency venting flow
    bool SpringBrakeState = false;
    bool DoorLockState = false;
    double EngineGain = 0.0;
    bool MainSwitchState = false;
    float EngineRpmPrevious = -1.f;
    float DieselIncGain = 0.f;
    double TurboPitch = 0.0;
    float MotorFactor = 0.f;
    float MotorGain = 0.f;

    // ---- view shake (the head's offset is ViewShake)
    glm::dvec3 ShakeVelocity{0.0};
    float HuntingPhase = 0.f; // degrees, [0, 360)
    bool HuntingActive = false;
    glm::dvec3 ViewerOffset{0.0}; // the viewer's place in the vehicle

    // ---- consist and coupling

    // ---- searches along the track

    // ---- lights

    // ---- braking blend
    // For display: unit mass (t), deceleration target, braking force demand (kN), maximum
    // pneumatic and ED force (kN), actual ED force (kN), pneumatic demand (kN), capped vehicles.
    std::array<double, 8> BlendSummary{};
    double PrevEDDemand = 0.0; // N
    double MedLogTime = 0.0;     // s since the brake log was opened
    double MedLogIdleTime = 0.0; // s standing or under traction since the last braking
    int MedLogCount = 0;         // brake logs opened so far

    // ---- load exchange, boards, radio
    float ExchangeUnload = 0.f; // amount still to unload
    float ExchangeLoad = 0.f;   // amount still to load
    int ExchangeSides = 0;      // door sides, bits 1 and 2 in the travel frame
    float ExchangeTimer = 0.f;  // s towards the next batch
    float LoadSag = 0.f;        // m, the body's offset from the load
    // The values the failure bits replaced, put back when a bit clears.
    struct TDamageRestore {
        double IniCDelay = 0.0;
        double SCDelay = 0.0;
        double SCDDelay = 0.0;
        double MinCP = 0.0;
        double MinCP_B = 0.0;
    } DamageRestore;

    // ---- render preparation

    // ---------------------------------------------------------------- kept for their current users
    bool HeadlightsDimmed = false; // the head-light list dims the lamps
    bool InteriorLightsAllCabs = false; // the cab's interior-light commands switch all its ends
    glm::dvec3 ViewShake{};     // the viewer's shake displacement, metres
    bool CabViewActive = false; // the viewer sits in this vehicle's cab

private:
    friend struct vehicle_animation_access;
    // The animations before drawing: the records under the distance, in their order, then the
    // keyframe entries; the vehicle is the animation owner from here on.
    void UpdateAnimations(double squared_distance);
    void set_start_controls(std::string const &kind, int cab, double velocity);
    void apply_brake_code(std::string const &code);
    void apply_wheel_code(std::string const &code);
    void set_max_load(double load);
    void set_road_offset(TTrack const &track, bool moving);
    // A content path refused outside the data tree; null when nothing loads.
    TModel3d *load_content_model(std::string const &path, bool log_errors);
    void bind_parts();
    void collect_available_lights();
    void bind_sections();
    void bind_buffers();
    void bind_bogies();
    void start_wheel_clatter(TTrack const &track, double offset);
    void place_axles(TTrack *track, double offset);
    // Centre, axes, heading, matrix, end points and light factor from the two cursor points.
    void update_placement();
    void update_axes(glm::dvec3 const &front, glm::dvec3 const &left);
    void update_ambient_factor();
};
