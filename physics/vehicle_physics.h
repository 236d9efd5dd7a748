// TVehiclePhysics: one vehicle's physical parameters and state, with its records and tables.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "physics/induction_drive_types.h"
#include "physics/plc_program.h"

class TDynamicObject;
class TBrake;
class TDriverHandle;
class TReservoir;
class TVehiclePhysics;

// Track geometry under the vehicle, handed in by the vehicle layer on every step.
struct TTrackShape {
    double Radius = 0.0; // m, signed, 0 on straight track
    double Length = 0.0;
    double Grade = 0.0;  // dimensionless slope in the vehicle's direction
    double Cant = 0.0;   // m, height difference of the rails
};

struct TTrackParams {
    double Width = 1.435;  // m; the constructor copies the vehicle's Tw
    double Friction = 0.15;
    int Category = 0;      // category bits of the track
    int QualityFlag = 20;  // not read by the physics
    int Damage = 0;        // any bit raises the overturn test; 0x80 destroyed track
    double VelMax = 100.0; // km/h
};

// The overhead wire at the vehicle, copied whole.
struct TTractionParams {
    double Voltage = 0.0;
    double Frequency = 0.0;
    double MaxCurrent = 0.0;
    double Resistivity = 0.0;
};

// One entry of Neighbours: the vehicle next to this one, coupled or not.
struct TNeighbourInfo {
    TDynamicObject *Vehicle = nullptr;
    int VehicleEnd = -1;      // the neighbour's coupler index facing this vehicle
    float Distance = 10000.f; // m, gap between the two vehicles' ends
};

// State of one electric train line carried through a coupler.
struct TPowerLine {
    double Voltage = 0.0;
    double Current = 0.0;
    bool Powered = false;
    bool Feeding = false;
};

// One coupler: 0 front, 1 rear.
struct TCouplerState {
    double kB = 1.0;     // N/m, buffer stiffness
    double DmaxB = 0.1;  // m, buffer travel
    double FmaxB = 1000.0;
    double kC = 1.0;     // N/m, coupler stiffness
    double DmaxC = 0.1;  // m, coupler travel
    double FmaxC = 1000.0; // N, break threshold
    double beta = 0.0;   // damping share 0..1
    int CType = 0;
    int AutomaticFlag = 1;
    int AllowedFlag = 3;
    int PowerFlag = 0x300;
    int PowerCoupling = 0x80;
    bool AutoCoupleReady = true;
    int CouplingBits = 0; // 0 = uncoupled
    TVehiclePhysics *Partner = nullptr;
    int PartnerEnd = 0;
    double Force = 0.0;      // N
    double Elongation = 0.0; // m, + coupler stretched, - buffers compressed
    bool CollisionCheck = false;
    float OverloadTime = 0.f; // s above FmaxC
    double CouplerLength = 0.0;
    int TypeOverride = 0; // used instead of CType when set; no buffer travel then
    double AdapterHeight = 0.0; // m above the rail, of the fitted adapter's model
    std::array<TPowerLine, 3> PowerLines{};
    int SoundBits = 0;
    bool InitiatedCoupling = false;
    std::string ControlType;
};

// One row of the brake-pressure table; a negative first value marks a position without
// pipe regulation.
struct TBrakePressure {
    double PipePressure = 0.0;
    double PressureValue2 = 0.0;
    double PressureValue3 = 0.0;
    int BrakeKind = 0; // 0, 1 "Pneumatic", 2 "ElectroPneumatic"
};

// Starting-resistor table row ("RList:", "DList:").
struct TResistorRow {
    int MainPos = 0;
    double R = 0.0; // ohm
    int ParallelGroups = 0;
    int SeriesMotors = 0; // motors per group
    bool AutoStep = false;
    int ShuntRow = 0; // secondary position, 0 when the row omits it
};

// Motor characteristic row ("MotorParamTable:").
struct TMotorParameters {
    double P0 = 0.0;
    double P1 = 0.0;
    double P2 = 0.0;
    double P3 = 0.0;
    double P4 = 0.0;
    double P5 = 0.0;
    bool Flag = false;
};

// Universal-controller table row ("UCList:").
struct TUniversalCtrl {
    int RowBrakePos = 0;
    double MinDemand = 0.0;
    double MaxDemand = 0.0;
    double TargetDemand = 0.0;
    double RateUp = 0.0;
    double RateDown = 0.0;
    int Aux1 = 0;
    int Aux2 = 0;
    int Aux3 = 0;
};

// Position table row ("WWList:"; "ffList:" fills W0 and W1 as curve points).
struct TShuntRow {
    double W0 = 0.0;
    double W1 = 0.0;
    double W2 = 0.0;
    double W3 = 0.0;
};

// Shunt-mode values of a "WWList:" row.
struct TShuntRowExtra {
    double X0 = 0.0;
    double X1 = 0.0;
    double X2 = 0.0;
    double X3 = 0.0;
};

// Diesel-electric extra values of a motor characteristic row.
struct TMotorParamsExtra {
    double E0 = 0.0;
    double E1 = 0.0;
};

// One engine auxiliary (fuel, oil or water pump): how it starts and its cab switches.
struct TAuxDevice {
    int StartType = 1; // start_mode
    bool SwitchOn = false;
    bool SwitchOff = false;
    bool Active = false;
    bool Breaker = false; // the water pump's only
};

// The engine's water heater.
struct TWaterHeater {
    bool Breaker = false;
    bool Switch = false;
    bool Active = false;
};

// A traction-motor blower.
struct TMotorBlower : TAuxDevice {
    float Speed = 0.f;
    float SustainTime = 0.f; // s
    float StartVelocity = -1.f; // km/h
    float IdleTimer = 0.f;      // s standing without current
    double Revolutions = 0.0;   // rpm
};

// Current-collector data of a power source of kind 5.
struct TCurrentCollector {
    long CollectorsNo = 0; // read with fiz_read_long: 32-bit range
    double MinH = 0.0;
    double MaxH = 0.0;
    double CSW = 0.0;
    double MinV = 0.0;
    double MaxVoltage = 0.0;
    bool OverVoltProt = false;
    double InsetV = 0.0;
    double MinPress = 3.5;
    double MaxPress = 5.0;
    bool FakePower = false;
    int PhysicalLayout = 3;
};

// One power source record; only the fields of its own kind are meaningful.
struct TPowerSource {
    double MaxVoltage = 0.0;
    double MaxCurrent = 0.0;
    double IntR = 0.001;
    int SourceType = 0; // power_source_kind
    int PowerType = 0;  // power transfer of kinds 0, 1, 6 and 7 ("PowerType", "PowerTrans")
    double TransducerInputV = 0.0;
    bool GeneratorEngine = false; // driven by this vehicle's engine (EngineSpeed at use time)
    double GeneratorMinRPM = 0.0; // rev/s
    double GeneratorMaxRPM = 0.0;
    double GeneratorMinVoltage = 0.0;
    double GeneratorMaxVoltage = 0.0;
    double Cap = 0.0;
    int RS = 0;
    TCurrentCollector CollectorParameters;
    double SteamPress = 0.0;
};

// Driver safety system (alerter and cab signal).
struct TDriverSafetySystem {
    bool AwareActive = false;
    bool CabSignal = false;
    bool RadioStop = false;
    bool Alarm = false;
    bool ButtonPressed = false;
    bool SwitchedOn = false;
    bool Sifa = false;
    bool SeparateAcknowledge = false;
    bool MagnetPassed = false;
    double IdleTime = 0.0;
    double AlarmTime = 0.0;
    double HoldTime = 0.0;
    double Speed = 0.0;
    bool Powered = false;
    int LastCab = 0;
    double AwareDelay = 30.0;
    double AwareMinSpeed = 0.0;
    double SoundSignalDelay = 5.0;
    double EmergencyBrakeDelay = 5.0;
    double MaxHoldTime = 1.5;
    bool CabDependent = false;
    double MagnetLocation = 0.0;
    int EmergencyBrakeWarningSignal = 0;

    bool Fitted() const { return AwareActive || CabSignal; }

    void AckButtonDown();
    void AckButtonUp();
    void FlagMagnetPassed(bool value);
    // The queries are false while the device is not powered, but for EmergencyPending and
    // HasRadioStop.
    bool BuzzerActive() const;
    bool AcknowledgeRequired() const;
    bool EmergencyPending() const;
    bool WarningLampLit() const;
    bool AlerterTimedOut() const;
    bool HasRadioStop() const;
};

// Doors of one side.
struct TDoorState {
    bool Permit = false;
    bool LocalOpen = false;
    bool LocalClose = false;
    bool RemoteOpen = false;
    bool RemoteClose = false;
    float AutoCloseTimer = -1.f;
    double OpenTimer = 0.0;
    double CloseTimer = 0.0;
    bool IsClosed = true;
    bool DoorShut = true;
    bool IsClosing = false;
    bool IsOpening = false;
    bool IsOpen = false;
    float Position = 0.f;     // door travel, 0 shut .. DoorMaxShift
    float StepPosition = 0.f; // 0 .. 1
    bool StepOpening = false;
    bool StepClosing = false;
};

// Physics state of one pantograph.
struct TPantographState {
    bool RaiseRequest = false;
    bool LowerRequest = false;
    int ValveBits = 0;
    bool Raised = false;     // up: held, valve open and a collector fitted at this end
    bool Held = false;       // the pantograph's own raised state, before the valve
    bool RaisedBefore = false;
    double Voltage = 0.0; // V seen by this pantograph at the last vehicle update
    int StartType = 1; // start_mode of the valve
    bool ValveSpring = true;
    bool ValveSolenoid = true;
};

// One accepted load type.
struct TLoadType {
    std::string Name; // lower case
    float MinOffset = 0.f;
};

class TVehiclePhysics {
public:
    // Initial speed in km/h, negative for a vehicle standing reversed; occupied cab 1 front,
    // -1 rear, 0 none.
    TVehiclePhysics(double initial_speed, std::string const &type_name, std::string const &name,
        int occupied_cab);
    ~TVehiclePhysics();
    TVehiclePhysics(TVehiclePhysics const &) = delete;
    TVehiclePhysics &operator=(TVehiclePhysics const &) = delete;

    // ---------------------------------------------------------------- identity, mass, size
    std::string TypeName;
    std::string Name;
    int Category = 1;
    int Type = 0;
    int EngineType = 0;
    double Vmax = -1.0; // km/h
    double M = 0.0;     // kg
    double Mred = 0.0;  // kg
    double PWR = 0.0;   // kW
    double TotalMass = 0.0;
    double L = 0.0;
    double W = 0.0;
    double H = 0.0;
    double Cx = 0.0;
    float Floor = 0.96f;

    // ---------------------------------------------------------------- wheels and adhesion
    float D = 1.0f;
    float Dl = 0.9f;
    float Dt = 0.9f;
    float Tw = 1.435f;
    double AIM = 0.0;
    std::string Axle;
    int NPoweredAxles = 0;
    int NAxles = 0;
    int BearingType = 1;
    double Ad = 0.0;
    double Bd = 0.0;
    int SandCap = 0;
    double SandLeft = 0.0;
    bool Sanding = false;
    bool SandButtonOn = false;
    bool AutoSandOn = false;
    bool AutoSandAllowed = false;
    bool WheelSlip = false;
    double WheelRevs = 0.0;     // 1/s
    double WheelRevsRate = 0.0; // 1/s^2
    double WheelFlat = 0.0;

    // ---------------------------------------------------------------- motion
    double PendingMove = 0.0;
    // Jolts the rail joints add for the cab's shake: lateral [0], [1], [2] and vertical [3].
    std::array<double, 4> JoltAccumulators{};
    double Velocity = 0.0; // m/s along the vehicle's own axis
    double SpeedKmh = 0.0;
    double AccelLongitudinal = 0.0;
    double AccelFromVelocity = 0.0;
    double AccelLateral = 0.0;
    double AccelVertical = 0.0;
    double StepDistance = 0.0; // 0 until the step is integrated
    double Odometer = 0.0;     // km
    double TractionForce = 0.0;
    double RotationAngle = 0.0;   // rad, of the motor shaft, within [0, 2 pi]
    bool HuntingEnabled = false;  // the bogies hunt: the cab view sways with speed
    double VentilatorSpeed = 0.0; // rev/s, the starting-resistor ventilator
    double MotorTorque = 0.0;     // N m, one motor
    double AxleTorque = 0.0;      // N m
    double AxleForce = 0.0;       // N
    double OverloadTimer = 0.0;   // s above the overload setting
    double OverloadRelayTime = 1.0; // s, the overload relay's time constant; no key sets it
    double DisplayCurrent = 0.0;  // A
    bool VoltageTripped = false;  // the line breaker fell on a supply out of range
    double ResistingForce = 0.0;
    double ResultantForce = 0.0;
    double BrakeForce = 0.0;
    double BrakeForcePerBlock = 0.0;
    double RollingFriction = 0.0; // kN
    double ResistanceQuadratic = 0.0;
    double ResistanceStarting = 0.0;
    double ResistanceRolling = 0.0;
    double Weight = 0.0;
    double TractionPowerDrawn = 0.0; // kW
    double PushForce = 0.0;
    double EffortUsed = 0.0;
    glm::dvec3 Position{0.0};
    glm::dvec3 Rotation{0.0}; // z is the heading in radians
    bool Awake = true;
    double IdleTime = 0.0; // since waking, the last line-breaker change or compressor start
    double RiggingForce = 0.0;

    // ---------------------------------------------------------------- track inputs
    TTrackShape TrackShape;
    TTrackParams TrackParams;
    TTractionParams WireParams;
    double BodyOffsetLateral = 0.0;
    double BodyOffsetVertical = 0.0;

    // ---------------------------------------------------------------- neighbours, couplers
    std::array<TNeighbourInfo, 2> Neighbours{};
    std::array<TCouplerState, 2> Couplers{};
    bool CoupledBothEnds = false;
    int CouplerSoundFlags = 0; // 0x100: an automatic coupling was made
    int SoundFlags = 0;        // relay, door and compressor sound events

    // ---------------------------------------------------------------- controls and cab
    int OccupiedCab = 0;
    int ActiveCab = 0;
    bool CabActivated = false;
    int ReverserPos = 0;
    int TravelDirection = 0;
    int MainCtrlPos = 0;
    int ScndCtrlPos = 0;
    int NotchPos = 0;
    int ScndNotchPos = 0;
    bool NotchHold = false;
    double NotchTimer = 0.0;
    bool NotchingRelayOn = false;
    bool LineContactorsClosed = false;
    bool ResistorsInCircuit = false;
    bool LineBreakerClosed = false;
    bool MainSwitchTripped = false; // opened by the vehicle update for want of low-voltage power
    bool MainSwitchStartPending = false;
    bool PowerCircuitOn = false;
    bool BatteryCircuitOn = false;
    double BatteryVoltage = 0.0;
    double PantographVoltage = 0.0;
    bool RadioOn = false;
    int HornBits = 0; // sounding horns: 1 low, 2 high, 4 whistle
    double EngineSpeed = 0.0; // rev/s
    int BrakeHandlePos = -2;
    double BrakeHandlePosReal = 0.0;
    double BrakeHandleLever = -2.0; // stands where BrakeHandlePos starts
    TBrakePressure BrakeHandleRow;
    double IndependentBrakePos = 0.0;
    int HandBrakePos = 0;
    int BrakeDelayMode = 0;
    int BrakeOpMode = 0;
    double PipeTargetPressure = 0.0;
    double HandleDelta = 0.0;
    double EimDemand = 0.0;
    double EimAnalogDemand = 0.0;
    double EimLocalBrake = 0.0;
    double EimicPosition = 0.0;
    bool EpBrakeInhibit = false;
    int EpBrakeDemand = 0;
    bool EpBrakeActive = false;
    bool EpBrakeControlOn = false;
    double WheelspinBrakeDemand = 0.0;
    std::array<bool, 3> UniversalKeys{};
    bool UniversalFunction2 = false;
    int LightsPos = 0;
    int CompressorListPos = 0;
    double MotorCurrent = 0.0;
    double AuxiliaryCurrent = 0.0; // A, the auxiliaries' draw from the pantographs
    double EnergyConsumed = 0.0;   // kWh taken from the wire
    double EnergyReturned = 0.0;   // kWh; returned energy counts negative, so it falls
    // read by the smoke sources; nothing writes these yet
    double EngineOutput = 0.0;        // the panel's "Engine output"
    double SmokeOpacityFactor = 1.0;  // scales a new particle's opacity
    std::uint8_t EngineStartEmission = 0; // 1 while the engine start sequence smokes
    double TotalCurrent = 0.0;
    double SupplyVoltage = 0.0;
    int NotchCurrent = 0;
    int OverloadCurrent = 0;
    bool DepartureSignalOn = false;
    bool SafetyResetOnDeactivation = false;
    bool AlarmChainPulled = false;
    bool Signalling = false; // a multiple unit's braking indicator, switched from the cab
    double AntiSlipTimer = 0.0;
    bool Battery = false;
    bool ConverterAllow = false;
    bool CompressorAllow = false;
    bool CompressorRunning = false;
    bool CompressorGovernorLock = false;
    bool CompartmentLightsOn = false;
    bool CompartmentLightsOffOn = false;
    bool MaxCurrentSwitchOn = false;
    bool ShuntModeAllowed = false;
    bool ShuntModeOn = false;
    bool MotorOverloadTripped = false;
    bool MotorOverloadIndication = false;
    // Only the series-motor supply check writes the voltage flags; false would lock every other
    // line breaker open.
    bool GroundRelayClosed = true;
    bool PowerVoltageOk = true;
    bool PowerVoltageHighOk = true;
    double MainInitTimer = 0.0; // s, the line breaker's interlock; counted down by the systems step
    double MainSwitchTimer = 0.0; // s, the automatic closing delay; reset while there is no voltage
    double ConverterTimer = 0.0;
    bool ConverterLocalAllowed = true;
    bool ConverterOn = false;
    bool PantPressureTrip = false;
    bool PantsValveOpen = false;
    bool AuxCompressorOn = false;
    double PantographPressure = 0.0; // bar
    double PantographAir = 0.0;
    double LineCurrent = 0.0; // A, the train heating's draw from the high-voltage line
    bool HeatingActive = false;
    double HeatingVoltage = 0.0;
    double HeatingGeneratorVoltage = 0.0;
    bool CompartmentLightsLit = false;
    double CompartmentLightLevel = 1.0;
    double CompartmentLightPower = 0.0;
    int RelayResetMode = 0;
    double LowVoltage24 = 0.0;  // own 24 V source, from the last train-line step
    double LowVoltage110 = 0.0; // own 110 V source
    int FailureFlags = 0;       // 1: line breaker held open
    bool ConverterOverloadTripped = false;
    bool PressureSwitchTripped = false;
    bool DynamicBrakeActive = false;
    bool BrakeActiveFlag = false; // the motors brake: the pantographs carry only the auxiliaries' draw
    bool DynamicBrakeRequest = false;
    bool HeatingOn = false;
    bool EmergencyBrakeFlag = false;
    bool DynamicBrakeDirect = false; // the ezt dynamic brake acts without the TUHEX_MinIw limit
    bool ElectroValveOpen = false;   // the compressor tank's electro-valve

    // ---------------------------------------------------------------- damage and events
    int Damage = 0;
    int DamageFlags = 0; // failure bits set by the external program (a byte)
    int DerailCause = 0;
    bool PantographSyncRequest = false; // the unit's pantographs follow a raised one
    bool MirrorsHeld = false;           // the mirrors stay folded
    bool EventFlag = false;
    bool HoseTornFlag = false;

    // ---------------------------------------------------------------- load
    float LoadAmount = 0.f;
    std::string LoadName;
    float LoadOffset = 0.f;
    bool LoadChanged = false;
    std::vector<TLoadType> LoadAccepted;
    float MaxLoad = 0.f;
    std::string LoadQ;
    double OverLoadFactor = 0.0;
    float LoadSpeed = 0.f;
    float UnLoadSpeed = 0.f;
    int LoadStatus = 0; // 0 none, 1 unloading, 2 loading, 4 finished
    double LoadExchangeTimer = 0.0;
    bool CargoModelPending = false; // the load changed: the cargo model is to be reloaded

    // ---------------------------------------------------------------- pending train-line command
    std::string PendingCommand;
    double PendingValue1 = 0.0;
    double PendingValue2 = 0.0;
    int PendingCouplingMask = 0;
    glm::dvec3 PendingLocation{0.0};
    // Coupler index the pending command came in by; -1 when it came from outside the train.
    int PendingArrivalEnd = -1;

    // ---------------------------------------------------------------- brakes
    int BrakeValve = 0;
    std::string BrakeValveName;
    int BrakeValveSize = 0;
    int BrakeSubsystem = 0;
    int BrakeSystem = 0;
    int BM = 0; // friction material in the low 7 bits, 0x80 magnetic track brake
    int NBpA = 0;
    int BCN = 0;
    double BCR = 0.0;
    double BCD = 0.0;
    double BCS = 0.0;
    double BSA = 0.0;
    double BRE = 0.0;
    double BCM = 0.0;
    double BCMlo = 0.0;
    double BCMHi = 0.0;
    double PistonAreaFactor = 0.0;
    double MaxBP = 0.0;
    double MaxLBP = 0.0;
    double TareMaxBP = 0.0;
    double MedMaxBP = 0.0;
    double MaxASBP = 0.0;
    double MBF = 0.0;
    double TBF = 0.0;
    double BVV = 0.0;
    double RM = 1.0;
    double RV = 55.0;
    double HiPP = 0.0;
    double LoPP = 0.0;
    double PipePressHigh = 0.0;
    double PipePressRange = 0.0;
    double PipeVolumeFactor = 0.0;
    double Vv = 0.0;
    double MinCP = 0.0;
    double MaxCP = 0.0;
    double MinCP_B = 0.0;
    double MaxCP_B = 0.0;
    double CompressorSpeed = 0.0;
    bool CompressorTankValve = false;
    int CompressorPower = 1;
    double MinEVP = 0.0;
    double MaxEVP = 0.0;
    double EVArea = 0.0;
    int UBB1 = 0;
    int UBB2 = 0;
    int UBB3 = 0;
    double LPOn = -1.0;
    double LPOff = -1.0;
    double HandlePipeUnlockPos = -3.0;
    bool EmergencyCutsOffHandle = false;
    double AirLeakRate = 0.01;
    bool ReleaserPowerPosLock = false;
    int BrakeHandle = 0;
    int LocBrakeHandle = 0;
    int BCPN = 0;
    bool HAO = false;
    bool HMO = false;
    double HGDP1 = 0.0;
    double HGDP2 = 0.0;
    double OMP = 1.0;
    double OPD = 0.002;
    double MaxBPMass = 1.0;
    int LocalBrake = 0;
    bool ManualBrake = false;
    int ASB = 0;
    int BrakeDelays = 0;
    int BrakeOpModes = 0;
    double BDelay1 = 0.0;
    double BDelay2 = 0.0;
    double BDelay3 = 0.0;
    double BDelay4 = 0.0;
    int DynamicBrake = 0;
    int DBAM = 2;
    int LoadFlag = 0; // 1 empty, 2 medium, 3 loaded, 0 none
    // handle position -> row; rows -1 .. 10 zero and row -2 (-1, -1, 0) at construction
    std::map<int, TBrakePressure> BrakePressureTable;

    // pneumatic state
    double BrakePipePressure = 0.0;
    double AverageBrakePipePressure = 0.0; // of the train behind, set for a consist's driver
    double PipePressureLast = 0.0;
    double BrakeCylinderPressure = 0.0;
    double AuxiliaryReservoirPressure = 0.0;
    double AuxReservoirAir = 0.0;
    double LocalBrakePressure = 0.0;
    double CompressorTankAir = 0.0;
    double CompressorTankPressure = 0.0;
    double MainPipePressure = 0.0;
    double EmergencyVentFlow = 0.0;
    double HandleFlow = 0.0;      // the train brake handle's pipe flow of this step, for display
    double LocalHandleFlow = 0.0;
    double LocalBrakePosA = 0.0;  // the second local brake demand
    double BrakeHandleAdjust = 0.0;
    bool BrakeHandleLocked = false;
    bool LowPressureLatch = false;
    bool HandleUnlocked = false;
    bool EPSwitchOn = false;
    double EpBrakeRaw = 0.0;

    // brake parts, null until CheckParameters
    std::shared_ptr<TBrake> Brake;
    std::shared_ptr<TDriverHandle> TrainHandle;
    std::shared_ptr<TDriverHandle> LocalHandle;
    std::shared_ptr<TReservoir> BrakePipe;
    std::shared_ptr<TReservoir> MainPipe;
    std::shared_ptr<TReservoir> SpringBrakeCylinder;
    double BrakeCylVolume = 0.0;
    double MinCPFirst = 0.0;
    double MaxCPFirst = 0.0;
    bool CompressorSecondPressures = false;

    // ---------------------------------------------------------------- spring brake
    double MaxSP = 0.0;
    double ResetP = 0.0;
    double MinFP = 0.1;
    double SpringBrakeMBF = 0.0;
    double PressOn = -2.0;
    double PressOff = -1.0;
    double ValveOnArea = 0.0;
    double ValveOffArea = 0.0;
    double ValvePNBArea = 0.0;
    int MTC = 127;
    double SBD = 0.0;
    bool ReleaseParkingBySpringBrake = false;
    bool ReleaseParkingBySpringBrakeWhenDoorIsOpen = false;
    bool SpringBrakeCutsOffDrive = true;
    double SpringBrakeDriveEmergencyVel = -1.0;
    bool SpringBrakeFitted = false;
    bool SpringBrakeActive = false;
    bool SpringBrakeEngaged = false;
    bool ValvePNBFitted = false;
    bool SpringBrakeStateB = false;
    bool SpringBrakeLatch = false;
    bool SpringBrakeShutOff = false; // the spring brake's shut-off valve, worked from the cab

    // ---------------------------------------------------------------- controller parameters
    int MCPN = 0;
    int SCPN = 0;
    int SCIM = 0;
    int DirChangeMaxPos = 0;
    bool CoupledCtrl = false;
    bool Camshaft = false;
    int AutoRelay = 0; // 0 none, 1 "yes", 2 "optional"
    int EIMCtrlType = 0;
    bool EIMCtrlAddZeros = false;
    bool EIMCtrlEmergency = false;
    bool LocalBrakeTraxx = false;
    bool ScndS = false;
    double IniCDelay = 0.0;
    double SCDelay = 0.0;
    double SCDDelay = 0.0;
    int FSCircuit = 0;
    int BackwardsBranchesAllowed = 1;
    bool AutomaticCabActivation = true;
    int InactiveCabFlag = 0;
    double MainInitTime = 0.0;
    float ConverterStartDelay = 0.f;
    bool ConverterOverloadWhenMainIsOff = false;
    bool PantAutoValve = false;
    bool PantEPValveSpring = true;
    // start modes (start_mode)
    int MainStart = 1;
    int BatteryStart = 1;
    int ConverterStart = 1;
    int CompressorStart = 1;
    int PantCompressorStart = 1;
    int PantEPValveStart = 1;
    int CompartmentLightsStart = 1;
    int GroundRelayStart = 1;
    int ConverterOverloadRelayStart = 1;

    // ---------------------------------------------------------------- safety system
    TDriverSafetySystem SafetySystem;
    plc_program Plc;

    // ---------------------------------------------------------------- doors
    std::array<TDoorState, 2> Doors{};
    float OpenSpeed = 1.0f;
    float CloseSpeed = 1.0f;
    float DoorOpenDelay = 0.f;
    float DoorCloseDelay = 0.f;
    float DoorStayOpen = -1.f;
    float DoorAutoCloseVel = -1.f;
    bool DoorAutoCloseRemote = false;
    bool DoorNeedPermit = false;
    std::vector<int> DoorPermitList; // bit 0 and bit 1 for the two sides
    int DoorPermitListDefault = -1;  // current preset, 0-based
    float DoorMaxShift = 0.f;        // "DoorMaxShiftL" and "DoorMaxShiftR"
    float DoorMaxShiftPlug = 0.f;
    int DoorOpenMethod = 2;
    int PlatformOpenMethod = 2;
    bool DoorClosureWarning = false;
    bool DoorClosureWarningAuto = false;
    bool DoorBlocked = false;
    float DoorVoltage = 0.f;
    float PlatformSpeed = 0.5f;
    float PlatformMaxShift = 0.f;
    double MirrorMaxShift = 90.0;
    double MirrorVelClose = 5.0;
    int PistonFactorsMode = 0; // the appearance file's "pistonfactors:" sets 4
    float DoorOpenWithPermit = -1.f;
    int DoorsPermitLightBlinking = 0;
    int OpenCtrl = 0;
    int CloseCtrl = 0;
    bool DoorMode = false;
    bool DoorLockOn = false;
    bool DoorsLocked = false; // by speed
    bool DoorStepOn = false;

    // ---------------------------------------------------------------- pantographs and switches
    std::array<TPantographState, 2> Pantographs{};
    bool PantsRaiseRequest = false; // the selected-pantographs valve
    bool PantsLowerRequest = false;
    bool PantsAllDown = false;
    int PantographOrder = 1;
    std::string Pantograph;
    std::string Converter;
    std::string MotorConnectors;
    // cab switches that no physics step reads yet
    bool MotorConnectorsOpen = false;    // the cab holds the motor power connectors open
    bool CoolingFansSwitch = false;      // "coolingfans_sw:"
    bool CompressorLocalAllowed = true;  // "compressorlocal_sw:"
    int RelayResetButton1 = 0;
    int RelayResetButton2 = 0;
    int RelayResetButton3 = 0;
    std::string PantographPresets = "0|1|3|2";
    std::array<int, 2> PantographSelection{}; // the cab selector's position: [0] cabs 0 and 1, [1] cab 2
    int Pantstate = 0;
    bool IdlePantUp = true;
    double LocalBrakeAccFactor = 1.05;

    // ---------------------------------------------------------------- power sources
    TPowerSource EnginePowerSource;
    TPowerSource SystemPowerSource;
    TPowerSource HeatingPowerSource;
    TPowerSource AlterHeatPowerSource;
    TPowerSource LightPowerSource;
    TPowerSource AlterLightPowerSource;

    // ---------------------------------------------------------------- lighting and compressor presets
    double LMaxVoltage = 0.0; // 0: no battery switch
    float LMaxVoltageNominal = 0.f;
    int LightsListSize = 0;
    int LightsListDefault = 1;
    bool LightsListWrap = false;
    std::array<int, 17> LightsListA{};
    std::array<int, 17> LightsListB{};
    std::array<int, 2> EndLights{}; // light bits shown at end 0 and end 1
    int CompressorListSize = 0;
    int CompressorListDefault = 1;
    bool CompressorListWrap = false;
    // Factors per preset position: on/off, delivery, lower and upper pressure; index 0 is the
    // row used without a preset list.
    std::array<double, 9> CompressorList1{};
    std::array<double, 9> CompressorList2{};
    std::array<double, 9> CompressorList3{};
    std::array<double, 9> CompressorList4{};

    // ---------------------------------------------------------------- cruise control
    bool SpeedCtrl = false;
    bool SpeedCtrlTypeTime = false;
    double SpeedCtrlDelay = 2.0;
    int SpeedCtrlATOF = 0;
    bool OverrideManual = true;
    bool BrakeIntervention = false;
    double InitPwr = 1.0;
    double MaxPwrVel = -1.0;
    double StartVel = -1.0;
    double VelStep = 5.0;
    double PwrStep = 0.1;
    double MinPwr = 0.0;
    double MaxPwr = 1.0;
    double MinVel = 0.0;
    double MaxVel = 120.0;
    double Offset = -0.5;
    double kPpos = 0.5;
    double kPneg = 0.5;
    double kIpos = 0.0;
    double kIneg = 0.0;
    double BrakeIntMaxVel = 30.0;
    double PowerUpSpeed = 1000.0;
    double PowerDownSpeed = 1000.0;
    std::array<double, 10> SpeedButtons{30.0, 40.0, 50.0, 60.0, 70.0, 80.0, 90.0, 100.0, 110.0, 120.0};
    bool SpeedCtrlActive = false;
    bool SpeedCtrlStandby = false;
    bool SpeedCtrlBraking = false;
    bool SpeedCtrlAccelerating = false;
    bool SpeedCtrlParking = false;
    double SpeedCtrlValue = 0.0; // target speed, km/h
    double SpeedCtrlPower = 1.0;
    double SpeedCtrlPowerLimit = 1.0;
    double SpeedCtrlIntegral = 0.0;
    bool SpeedCtrlEnabled = false;    // the induction-motor set-speed selector is switched on
    double SpeedCtrlStepTarget = 0.0; // km/h, preselected by the secondary controller
    double SpeedCtrlTimer = 0.0;      // s
    int SpeedCtrlLastPos = 0;         // the secondary position the timer last restarted for

    // ---------------------------------------------------------------- engine and electrics
    double Ftmax = 0.0; // N
    double nmax = 2.0;  // 1/s
    double Volt = 0.0;
    double WindingRes = 0.0;
    double Vadd = 0.0;
    double CircuitRes = 0.0;
    int IminLo = 0;
    int IminHi = 0;
    int ImaxLo = 0;
    int ImaxHi = 0;
    double Imax = 0.0; // induction-motor key
    double DynBrakeRes = 5.8;
    double TUHEX_MinIw = 60.0;
    bool PressureSwitch = true;
    double HeatingRPM = 0.0;
    double HeatingP = 0.0;
    double LightP = 0.0;
    int TransFirst = 0;
    int TransSecond = 0;
    double TransRatio = 0.0;
    double TransEff = 1.0;
    double nmin = 0.0;
    double nmin_hdrive = 0.0;
    double nmin_hdrive_factor = 0.0;
    double nmin_retarder = 0.0;
    double nmax_cutoff = 0.0;
    double nreg_acc = 999.0;
    double EngineAIM = 1.0;
    double RPMDecRate = 2.0;
    double EUS = 0.5;
    double EDS = 0.9;
    bool IsTC = false;
    double TC_TMMax = 2.0;
    double TC_CP = 0.85;
    double TC_LT = 3000.0;
    double TC_LR = 1.0;
    double TC_ULR = 1.0;
    double TC_FRI = 1.0;
    double TC_FRD = 1.0;
    double TC_TII = 4.5;
    double TC_TIO = 0.0;
    double TC_TOO = 0.0;
    double TC_LS = 1.0;
    double TC_ULS = 1.0;
    double MaxVelANS = 3.0;
    bool IsRetarder = false;
    int R_Place = 0;
    double R_TII = 0.0;
    double R_MT = 0.0;
    double R_MP = 0.0;
    double R_FRI = 0.0;
    double R_FRD = 0.0;
    double R_MinVel = 0.0;
    double R_EngageVel = 1.0;
    bool R_IsClutch = false;
    double R_ClutchSpeed = 10.0;
    bool R_WithIndividual = false;
    double Vhyp = 1.0;
    double Cr = 1.0;
    int RelayType = 0;
    double dfic = 0.0;
    double dfmax = 0.0;
    double p = 0.0;
    double cfu = 0.0;
    double cim = 0.0;
    double icif = 0.0;
    double Uzmax = 0.0;
    double Uzh = 0.0;
    double DU = 0.0;
    double I0 = 0.0;
    double fcfu = 0.0;
    double fcfuH = 0.0;
    double F0 = 0.0;
    double a1 = 0.0;
    double Pmax = 0.0;
    double Fh = 0.0;
    double Ph = 0.0;
    double Vh0 = 0.0;
    double Vh1 = 0.0;
    double abed = 0.0;
    double edep = 1.5;
    bool eimclf = false;
    int InvNo = 0;
    int InvCtrCplFlag = 4;
    std::vector<TInverter> Inverters;
    // induction-motor drive state
    std::array<double, eim_var::count> EIMVars{};
    double EIMRamp = 0.0;         // the inverters' force demand, -1 .. 1
    double InverterShare = 0.0;   // working inverters / InvNo
    double EIMFfValue = 0.0;
    double BlendedEDDemand = 0.0; // the ED brake share the unit's blending asks for
    // the unit's blending: its pneumatic share, the holding brake and the ED brake's timers
    double BlendedPNDemand = 0.0; // 0..1, computed in single precision
    bool EDBrakeEnabled = true;   // the ED brake may act (handles other than type 15)
    bool HoldBrakeEngaged = false;
    bool HoldBrakeActive = false;
    double EDDelayTimer = 0.0; // s; negative while a rising ED demand waits
    double NoEDTime = 0.0;     // s without ED force in the unit
    bool Flat = false;
    double ShuntMode = 0.0;
    double nminThreshold = 0.0; // rev/s
    float CoolingPowerFactor = 0.f;
    double FuelConsFactor = 0.0;
    int TurboPos = 0;
    TAuxDevice FuelPump;
    TAuxDevice OilPump;
    TAuxDevice WaterPump;
    TWaterHeater WaterHeater;
    bool WaterCircuitsLink = false;
    std::array<TMotorBlower, 2> MotorBlowers{};
    float OilMinPressure = 0.f;
    float OilMaxPressure = 0.65f;
    double HeatKW = 0.35;
    double HeatKV = 0.6;
    double HeatKFE = 1.0;
    double HeatKFS = 80.0;
    double HeatKFO = 25.0;
    double HeatKFO2 = 25.0;
    float WaterMinTemperature = -1.f;
    float WaterMaxTemperature = -1.f;
    float WaterFlowTemperature = -1.f;
    float WaterCoolingTemperature = -1.f;
    bool WaterShutters = false;
    bool WaterAuxCircuit = false;
    float WaterAuxMinTemperature = -1.f;
    float WaterAuxMaxTemperature = -1.f;
    float WaterAuxCoolingTemperature = -1.f;
    bool WaterAuxShutters = false;
    float OilMinTemperature = -1.f;
    float OilMaxTemperature = -1.f;
    double WaterCoolingFanSpeed = 0.075;
    float HeaterMinTemperature = -1.f;
    float HeaterMaxTemperature = -1.f;
    double OilPressureFactor = 1.0; // no key sets it

    // ---------------------------------------------------------------- diesel engine state
    double OilPressure = 0.0; // bar
    double OilPressureTarget = 0.0;
    bool StarterEngaged = false;
    double StartTimer = 0.0; // s the starter has run; 0 while it is disengaged
    bool EngineRunUp = false;
    double ClutchTarget = 0.0; // 0..1
    double ClutchEngagement = 0.0;
    int GearShift = 0; // pending gear change: +1 up, -1 down
    double IdleTarget = 0.0;    // rev/s
    double GovernedSpeed = 0.0; // rev/s
    double EngineFill = 0.0;    // fuel fill 0..1
    double FuelUsed = 0.0;
    double EngineNetPower = 0.0; // kW at the crankshaft, less the standing friction
    double ConverterFill = 0.0;
    double LockupEngagement = 0.0;
    double RetarderFill = 0.0;
    double RetarderRotorSpeed = 0.0; // rev/min
    bool GeneratorRelayOn = false;
    // °C; the vehicle layer sets them all to the air temperature at start
    double AmbientTemperature = 15.0;
    double EngineTemperature = 15.0;
    double OilTemperature = 15.0;
    double WaterTemperature = 15.0;
    double WaterMeanTemperature = 15.0;
    double WaterOutTemperature = 15.0;
    double WaterAuxTemperature = 15.0;
    double WaterAuxMeanTemperature = 15.0;
    double WaterAuxOutTemperature = 15.0;
    double WaterFanSpeed = 0.0; // rev/min
    double WaterFanTarget = 0.0;
    double WaterAuxFanSpeed = 0.0;
    double WaterAuxFanTarget = 0.0;
    bool WaterFanOn = false;
    bool WaterAuxFanOn = false;
    bool ShuttersOpen = false;
    bool AuxShuttersOpen = false;
    bool RadiatorFlow = false; // the main water runs through the radiator
    bool WaterHighAlarm = false;
    bool WaterAuxHighAlarm = false;
    bool OilHighAlarm = false;
    bool TemperatureAlarm = false;
    // "Circuit:"
    double TUHEX_Sum = 750.0;
    double TUHEX_Diff = 10.0;
    double TUHEX_MaxIw = 400.0;
    double TUHEX_Sum1 = 750.0;
    double TUHEX_Sum2 = 750.0;
    double TUHEX_Sum3 = 750.0;
    int TUHEX_Stages = 0;
    // "RList:"
    int RListSize = 0;
    int RVent = 0; // 2 "automatic"
    double RVentnmax = 1.0;
    double RVentCutOff = 0.0;
    double RVentSpeed = 0.5;
    double RVentMinI = 50.0;
    double DynBrakeRes1 = 0.0;
    double DynBrakeRes2 = 5.8;
    // "DList:"
    double Mmax = 1.0;
    double nMmax = 1.0;
    double Mnmax = 2.0;
    double nominalfill = 0.0;
    double Mstand = 0.0;
    double NomFuelConsRate = 250.0;
    // "MotorParamTable:"
    double minVelfullengage = 0.0;
    double engageDia = 0.5;
    double engageMaxForce = 6000.0;
    double engagefriction = 0.5;
    // "Blending:"
    double MED_Vmax = 0.0;
    double MED_Vmin = 0.0;
    double MED_Vref = 0.0;
    double MED_amax = 9.81;
    bool MED_EPVC = false;
    bool MED_Ncor = false;
    double MED_MinBrakeReqED = 0.0;
    double MED_FrEDFactor = 1.0;
    double MED_FirstDelayED = 0.0;
    double MED_ScndDelayED = 0.0;
    // "DCEMUED:"
    int CouplerCheck = 0;
    double EP_max_Vel = 0.0;
    double EP_min_Im = 0.0;
    double EP_delay = 0.0;

    // ---------------------------------------------------------------- tables
    std::array<TResistorRow, 65> RList{};
    std::array<TMotorParameters, 11> MotorParams{};
    std::array<TMotorParamsExtra, 8> MotorParamsExtra{};
    std::array<TUniversalCtrl, 33> UCList{};
    int UniCtrlListSize = 0;
    bool IntegratedBrake = false;
    bool IntegratedLocBrake = false;
    bool IntegratedBrakePN = false;
    int UniCtrlNeutral = 0;
    std::array<TShuntRow, 33> WWList{};
    std::array<TShuntRowExtra, 33> WWListExtra{};
    // keyed curves: the first row of a key wins
    std::map<double, double> DMList;  // engine speed rev/s -> torque
    std::map<double, double> V2NList; // speed -> engine speed rev/s
    std::map<double, double> HTCList; // speed ratio -> torque multiplication
    std::map<double, double> PmaxList; // speed -> power limit

    // ================================================================ the vehicle physics file
    // Reads TypeName + ".fiz" from the directory; false when the file cannot be opened.
    bool ReadFizFile(std::string const &directory);
    // The parameter keys of the record's SourceType (set by the caller), each as prefix + key.
    void ReadPowerSourceParameters(TPowerSource &source, std::string prefix, std::string const &line);

    // ================================================================ motion step and forces
    void EvaluateForces(double dt);
    // Returns the signed distance moved, m. Shape, parameters and wire are taken only while
    // the vehicle is not derailed.
    double StepMotion(double dt, double dt_safety, TTrackShape const &shape, TTrackParams const &params,
        TTractionParams const &wire, glm::dvec3 const &position, glm::dvec3 const &rotation);
    // The integration of one sub-step, without the derailment tests.
    double StepMotionShort(double dt, TTrackShape const &shape, TTrackParams const &params,
        glm::dvec3 const &position, glm::dvec3 const &rotation);
    void CheckCollision(int side, double dt);
    double CouplerForce(int side, double dt);
    double ComputeBrakeForce();
    double BlockBrakeForce(double relative_pressure, double speed_kmh);
    double AdhesionCoefficient(double friction) const;
    void ComputeResistanceCoefficients();
    // Sets TotalMass; returns the load's unit mass (0 without a load).
    double MassWithLoad();
    bool SetLoad(std::string const &name, double amount);
    // other_side 2: the coupler's own PartnerEnd.
    bool CoupleTo(int side, int other_side, TVehiclePhysics *other, int bits, bool forced, bool with_sound);
    double GapTo(TVehiclePhysics const &other) const;
    void CheckDerailment(int cause);
    void CheckCouplerBreak(int side);

    // ================================================================ systems
    void StepSystems(double dt);
    void StepPantographs();
    void StepPantographAir(double dt);
    void StepBattery(double dt);
    void StepMainPipe(double dt);
    void StepPowerLine(double dt, int line_mask);
    double RunningResistance() const;
    void StepSafetySystem(double dt);
    void StepDoors(double dt);
    void StepBrakePneumatics(double dt);
    void StepMotorBlowers(double dt);
    // True when the gearbox changed gear.
    bool StepEngineAuxiliaries(double dt);
    void StepOilPump(double dt);
    bool AutoGearbox();
    // DieselEngine only; false out of 0..1 or without a change.
    bool SetClutch(double value);
    void StepHeat(double dt);
    void SetCircuitTemperatures(double temperature);
    // Advances EngineSpeed; returns the torque at the gearbox input, N m. The input speed is in
    // rev/s, positive in the direction of travel.
    double DieselEngineStep(double fill, double input_speed, int direction, double dt);
    // Shaft speed in rev/min; returns the braking torque, N m.
    double RetarderTorque(double shaft_rpm, double dt);
    void AcknowledgeSafetySystem();
    double TractiveEffort(double dt);
    bool SetSanding(bool demand, int range);
    double TractionVoltage() const;
    double CouplerLineVoltage() const;
    void SwitchMain(bool state);

    // ================================================================ train-line commands
    bool SendToNeighbour(std::string const &command, double value1, double value2, int mask);
    bool SetPendingCommand(std::string const &command, double value1, double value2, int mask);
    bool RunPendingCommand();
    void QueueExternalCommand(std::string const &command, double value1, double value2,
        glm::dvec3 const &location);
    bool ExecuteCommand(std::string const &command, double value1, double value2, int mask);
    // Sends by the range rule: 0 nothing, 1 the same unit, any other value every
    // control-coupled vehicle.
    bool SendByRange(std::string const &command, double value1, double value2, int range);

    // ================================================================ driver controls
    bool SetAlarmChain(bool state);
    bool ApplyWheelspinBrake();
    bool SetNotchingRelay(bool state);
    bool SetBattery(bool state, int range);
    bool SetBrakeDelay(int mode);
    bool SetBrakeReleaser(int state);
    bool SetCompressorPreset(int index, int range);
    bool SetDoorMode(bool mode, int range);
    bool NextDoorPermitPreset(int step, int range);
    bool SetCompartmentLights(bool state, int range);
    bool SetCompartmentLightsOff(bool state, int range);
    bool SetCompressor(bool state, int range);
    bool SetConverter(bool state, int range);
    bool SetOverloadRelayThreshold(bool state);
    bool SetMaxCurrentSwitch(bool state, int range);
    bool DecreaseIndependentBrake(double step);
    bool IncreaseBrakeLoadSetting();
    bool DecreaseBrakeLoadSetting();
    bool CutOutDamagedMotors();
    bool ActivateCab(bool force);
    bool ActivateCabIfAllowed(bool force);
    bool DeactivateCab(bool force);
    bool DeactivateCabIfAllowed(bool force);
    bool MoveToCab(int direction);
    void SetBrakeHandlePosition(double position);
    bool StepBrakeHandle(double delta);
    bool MainControllerUp(int count);
    bool MainControllerDown(int count);
    bool SecondaryControllerUp(int count);
    bool SecondaryControllerDown(int count);
    bool SetDynamicBrakeSwitch(bool state);
    bool ReverserForward();
    bool ReverserBackward();
    void TripMotorOverloadRelay();
    bool ResetRelays(int mask, int range);
    bool ResetMotorOverloadRelay(int range);
    bool ResetUniversalRelay(int button, int range);
    bool PushDrive(double n);
    bool SetMainSwitch(bool state, int range);
    bool SelectOverloadRelayCurrent(bool high);
    bool SetSpringBrake(bool state);
    bool SetDoorPermit(int side, bool state, int range);
    bool SetDoorPermitSide(int side, bool state);
    bool SetEmergencyBrake(bool state);
    // One step of loading (rate > 0) or unloading (rate < 0); true once the exchange has finished.
    bool BeginLoadExchange(double rate, std::string const &load_type);
    double DistanceToLocation(glm::dvec3 const &location) const;

    // auxiliary switches, each sending its command by range
    bool SetFuelPump(bool state, int range);
    bool SetFuelPumpOff(bool state, int range);
    bool SetOilPump(bool state, int range);
    bool SetOilPumpOff(bool state, int range);
    bool SetWaterPump(bool state, int range);
    bool SetWaterPumpOff(bool state, int range);
    bool SetWaterPumpBreaker(bool state, int range);
    bool SetWaterHeaterBreaker(bool state, int range);
    bool SetWaterHeater(bool state, int range);
    bool SetWaterCircuitsLink(bool state, int range);
    bool SetMotorBlowers(bool state, int blower, int range);
    bool SetMotorBlowersOff(bool state, int blower, int range);
    bool SetHeating(bool state, int range);
    bool SetPantographsAllDown(bool state, int range);
    bool SetDoorLock(bool state, int range);
    bool SetDoorStep(bool state, int range);
    bool SetDepartureSignal(bool state, int range);
    bool CommandPantograph(int pantograph, int action, int range);
    bool CommandSelectedPantographs(int action, int range);
    bool CommandDoors(int side, bool open, int range);
    bool SetSandbox(bool state, int range);
    bool SetSandButton(bool pressed, int range);
    bool SetAutoSandbox(bool allowed);
    bool SelectSpeedControlPreset(int button);
    bool SpeedControlIncrease();
    bool SpeedControlDecrease();
    bool SpeedControlPowerIncrease();
    bool SpeedControlPowerDecrease();
    bool UnlockSpringBrake();
    bool SetEpBrakeControl(bool state);
    bool SetEpWheelspinBrake(int level);
    bool SetUniversalBrakeKey(int key, double state);
    bool IncreaseManualBrake(int n);
    bool DecreaseManualBrake(int n);
    bool IncreaseIndependentBrake(double step);

    // ================================================================ read-outs
    int MainCtrlNeutralPosition() const;
    int MainCtrlPowerPosition() const;
    bool MainCtrlNoPower() const;
    bool CanChangeDirection() const;
    bool MainCtrlAtMaximum() const;
    bool ResistorPosNoPower() const;
    bool ScndCtrlAtMaximum() const;
    bool ScndCtrlAtZero() const;
    bool OverloadRelayHighSelected() const;
    int ScndCtrlDisplayPosition() const;
    bool MotorOverloadTrippedInUnit() const;
    bool LineContactorsClosedInUnit() const;
    double RevsRatio() const;
    double IdleRevsPerMinute() const;
    double TopRevsPerMinute() const;
    double MeterCurrent(int meter) const;
    double MeterCurrentOfVehicle(int meter) const;
    double MeterEngineRevolutions(int meter) const;
    // Volts offered by the neighbours on the lines of the mask; 0 when none.
    double CouplerVoltage(int line_mask) const;
    double MotorParamFlux(double x, double current, int row) const;
    // -1 while the induction drive regenerates, 0 during dynamic braking on closed contactors, else 1.
    double EIMCurrentSign() const;
    // 0 no neighbour; -bits when a full uncoupling is possible, +bits when only the
    // non-mechanical kinds can be broken.
    int UncoupleOutcome(int end) const;
    bool Uncouple(int end);
    std::string DamageText(int qualifier) const;
    double LocalBrakeDemand() const;
    bool TractionPowerAllowed();

    // ================================================================ set-up after loading
    // moving: placed with a non-zero speed. False when the parameters are inconsistent; every
    // set-up step has run either way.
    bool CheckParameters(bool moving);

    // ================================================================ traction demand and auxiliaries
    void StepInductionMotorDemand(double dt);
    void StepCruiseControl(double dt);
    // motor_speed in rev/s, voltage in V; returns the motor current in A.
    double SeriesMotorCurrent(double motor_speed, double voltage);
    // Whether the notching relay made a step.
    bool StepNotchingRelay();
    void StepCompressor(double dt);
};

// Straight line through the two rows around x; the end rows extrapolate. 0 without rows.
double interpolate_map(std::map<double, double> const &map, double x);

// "true" for 1, else "false".
std::string bool_to_text(int flag);

// Elastic exchange of two velocities (in-out) along one axis; returns the momentum change.
double collision_velocities(double &velocity1, double &velocity2, double mass1, double mass2,
    double damping, bool uncoupled);
