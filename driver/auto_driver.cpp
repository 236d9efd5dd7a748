// The automatic driver's lifecycle: construction and defaults, binding, moves between vehicles, the physics log.
#include "driver/auto_driver.h"

#include <cmath>
#include <filesystem>

#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "driver/speed_record.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

// Sets a driver up on a vehicle and keeps its pointers, direction and log in step as that vehicle
// changes. BindVehicles derives the mover pointers from Vehicle, so it runs at construction and
// again after a move, and the other methods read what it stored. The vehicle owns its driver,
// which makes a move a transfer of ownership that can also end in destruction. The log is opened
// once by the constructor and then fed through PhysicsLogStep. Its columns must stay in the order
// of this header.
constexpr char const *physics_log_header =
    "Time[s] Velocity[m/s] Acceleration[m/ss] "
    "Coupler.Dist[m] Coupler.Force[N] TractionForce[kN] FrictionForce[kN] BrakeForce[kN] "
    "BrakePress[MPa] PipePress[MPa] MotorCurrent[A] "
    "MCP SCP BCP LBP Direction Command CVal1 CVal2 "
    "Security Wheelslip "
    "EngineTemp[Deg] OilTemp[Deg] WaterTemp[Deg] WaterAuxTemp[Deg]";

bool is_road(TVehiclePhysics const *mover) { return mover != nullptr && (mover->Category & 2) != 0; }

// Limits are negative accelerations; without a powered vehicle the kind falls to 0, and unless
// that is one of the two named kinds the result is -0.2.
double default_deceleration_limit(TVehiclePhysics const *power_mover)
{
    int const kind = power_mover != nullptr ? power_mover->Type : 0;
    if (kind == train_type::ezt) {
        return -0.55;
    }
    if (kind == train_type::dmu) {
        return -0.45;
    }
    return -0.2;
}

// Consist ends reached through mechanical couplings, for a fresh driver.
void find_consist_ends(TDynamicObject *vehicle, TDynamicObject *&front, TDynamicObject *&rear)
{
    // Without a vehicle both outputs stay untouched, so the constructor's members keep their null
    // defaults.
    if (vehicle == nullptr) {
        return;
    }
    front = vehicle->ConsistEnd(0, coupling::mechanical);
    rear = vehicle->ConsistEnd(1, coupling::mechanical);
}

} // namespace

TAutoDriver::TAutoDriver(bool ai, TDynamicObject *vehicle, bool consist_checked) : AIControlled(ai), Vehicle(vehicle)
{
    // Binding comes first because the name, the road defaults and the deceleration limit below are
    // read through Mover and PowerMover.
    BindVehicles();
    if (Mover != nullptr) {
        wanted_direction = Mover->OccupiedCab;
        vehicle_name = Mover->Name;
    }
    if (is_road(Mover)) {
        apply_road_defaults();
    }
    deceleration_limit = default_deceleration_limit(PowerMover);
    find_consist_ends(Vehicle, FirstVehicle, LastVehicle);
    OrdersClear();
    if (consist_checked) {
        Flags |= driver_flag::primary;
    }
    SpeedTable.clear();
    // The log file is named after vehicle_name, so this must follow its assignment above.
    open_physics_log();
    door_timer = -5.0;
}

TAutoDriver::~TAutoDriver()
{
    if (physics_log && physics_log_file.is_open()) {
        physics_log_file.close();
    }
}

void TAutoDriver::apply_road_defaults()
{
    accel_bound = 2.0;
    speed_margin_low = 10.0;
    speed_margin_high = 2.0;
    brake_gain = 0.03;
    speed_step = 5.0;
    brake_start_offset = 3.0;
}

int TAutoDriver::BindVehicles()
{
    // With no vehicle the earlier pointers and brake kind are left as they were.
    if (Vehicle == nullptr) {
        return brake_control_kind;
    }
    // These are borrowed pointers into the vehicles' physics, valid only as long as those vehicles
    // keep it.
    Mover = Vehicle->Physics.get();
    auto *powered = Vehicle->FindPoweredVehicle();
    PowerMover = powered != nullptr ? powered->Physics.get() : nullptr;
    auto *unit = Vehicle->FindControlledUnit();
    UnitMover = unit != nullptr && unit->Physics != nullptr ? unit->Physics.get() : PowerMover;
    brake_control_kind = ConsistBrakeKind();
    return brake_control_kind;
}

bool TAutoDriver::MoveToVehicle(TDynamicObject *target)
{
    // True only means that this driver still exists: a null target, the same vehicle, or a vehicle
    // that does not own this driver changes nothing.
    if (target == nullptr || target == Vehicle || Vehicle == nullptr || Vehicle->Driver.get() != this) {
        return true;
    }
    if (target->Driver != nullptr) {
        if (!target->Driver->AIControlled) {
            // a person drives there already: this driver goes only when it is AI-controlled, and its
            // vehicle forgets it first so nothing points at it afterwards
            if (AIControlled) {
                // The reset destroys this very object, so no member may be touched after it; only
                // the constant is returned.
                Vehicle->Driver.reset();
                return false;
            }
            return true;
        }
        // The primary bit is taken over before the other AI driver is destroyed, else the train
        // would lose its mark.
        Flags |= target->Driver->Flags & driver_flag::primary;
        target->Driver.reset();
    }
    // Ownership moves while Vehicle still names the old vehicle; changing Vehicle first would lose
    // the way to the pointer being moved.
    target->Driver = std::move(Vehicle->Driver);
    Vehicle = target;
    BindVehicles();
    return true;
}

void TAutoDriver::UpdateActiveCab()
{
    if (Mover == nullptr) {
        return;
    }
    int const cab = Mover->ActiveCab != 0 ? Mover->ActiveCab : Mover->OccupiedCab;
    // An unchanged cab ends here, so the consist is checked again only on a real change.
    if (cab == TravelDirection) {
        return;
    }
    TravelDirection = cab;
    CheckConsist(4);
}

double TAutoDriver::TrackVelocity() const
{
    if (Mover == nullptr || TravelDirection == 0) {
        return 0.0;
    }
    // Equal signs give a positive result: Velocity -10 with TravelDirection -1 multiplies to 10. A
    // standing vehicle counts as positive too.
    return Mover->SpeedKmh * (Mover->Velocity * TravelDirection >= 0.0 ? 1.0 : -1.0);
}

bool TAutoDriver::StopsAtNextStation() const { return timetable.IsStop(); }

int TAutoDriver::RouteChoice(TTrack const *track) const
{
    for (auto const &record : SpeedTable) {
        // Both low bits must be set for a record to count, and the first match wins.
        if (record.Track == track && (record.Flags & 0x3u) == 0x3u) {
            // a signed 4-bit number in the top bits
            int const route = static_cast<int>(record.Flags >> 28);
            // Values 8 to 15 stand for -8 to -1: 15 becomes -1, while 7 stays 7.
            return route >= 8 ? route - 16 : route;
        }
    }
    return 0;
}

std::string TAutoDriver::VehicleName() const
{
    if (Vehicle == nullptr || Vehicle->Physics == nullptr) {
        return "none";
    }
    return Vehicle->Physics->Name;
}

void TAutoDriver::open_physics_log()
{
    if (!physics_log) {
        return;
    }
    // A failure to create the directory is not reported here; it shows up when the file does not
    // open, and then no lines are written.
    std::error_code ignored;
    std::filesystem::create_directory("physicslog", ignored);
    // Binary mode keeps the explicit "\r\n" from being translated, and truncation starts the file
    // anew for each driver opening it.
    physics_log_file.open("physicslog/" + make_safe_file_name(vehicle_name) + ".dat",
                          std::ios::out | std::ios::trunc | std::ios::binary);
    if (!physics_log_file.is_open()) {
        return;
    }
    physics_log_file << physics_log_header << "\r\n";
    physics_log_file.flush();
}

void TAutoDriver::PhysicsLogStep(double dt)
{
    run_time += dt;
    log_timer += dt;
    if (!physics_log || log_timer <= 0.05) {
        return;
    }
    // Subtracting keeps the remainder: two steps of 0.03 reach 0.06, write a line and leave 0.01.
    // After one step of 0.2, the 0.15 left over is worked off by later calls, one line each.
    log_timer -= 0.05;
    write_physics_log_line();
}

void TAutoDriver::write_physics_log_line()
{
    if (!physics_log_file.is_open() || Mover == nullptr) {
        return;
    }
    // Traction, controller and temperature values come from the powered vehicle, which may differ
    // from the occupied one; brake, coupler and command values stay with the occupied one.
    TVehiclePhysics const &power = PowerMover != nullptr ? *PowerMover : *Mover;
    auto const number = [this](double value) { physics_log_file << to_string_fixed(value, 4) << ' '; };
    number(run_time);
    number(Mover->Velocity);
    number(power.AccelLongitudinal);
    number(Mover->Couplers[0].Elongation);
    number(Mover->Couplers[0].Force);
    number(power.TractionForce * 0.001);
    number(Mover->RollingFriction);
    number(Mover->BrakeForce * 0.001);
    number(Mover->BrakeCylinderPressure);
    number(Mover->BrakePipePressure);
    number(power.MotorCurrent);
    number(power.MainCtrlPos);
    number(power.ScndCtrlPos);
    number(Mover->BrakeHandlePosReal);
    number(Mover->IndependentBrakePos);
    number(power.ReverserPos);
    // Columns are separated by spaces, so an empty command needs a placeholder or the later values
    // would shift left.
    physics_log_file << (Mover->PendingCommand.empty() ? std::string("none") : Mover->PendingCommand) << ' ';
    number(Mover->PendingValue1);
    number(Mover->PendingValue2);
    number(power.SafetySystem.Alarm ? 1.0 : 0.0);
    number(power.WheelSlip ? 1.0 : 0.0);
    number(power.EngineTemperature);
    number(power.OilTemperature);
    number(power.WaterTemperature);
    physics_log_file << to_string_fixed(power.WaterAuxTemperature, 4) << "\r\n";
    // Flushing after each line lets the file be read while the run goes on.
    physics_log_file.flush();
}

void TAutoDriver::TakeOverAtStart()
{
    // Without a mover there is no cab or motion to read, but the consist check still runs.
    if (Mover == nullptr) {
        CheckConsist(0);
        return;
    }
    Mover->ActivateCabIfAllowed(false);
    // At 0.05 or slower the vehicle counts as standing, and this method leaves direction and
    // reverser alone.
    if (std::abs(Mover->Velocity) > 0.05) {
        TravelDirection = Mover->Velocity > 0.0 ? 1 : -1;
        wanted_direction = TravelDirection;
        // The reverser is relative to the cab: cab -1 with velocity -5 gives 5, so it is set
        // forward.
        SetReverser(Mover->OccupiedCab * Mover->Velocity >= 0.0);
    }
    // The check comes last so that it runs with the direction already set.
    CheckConsist(0);
}

std::string TAutoDriver::TimetableText() const
{
    auto const name = timetable.NextStationName();
    if (name == "[End of route]") {
        return {};
    }
    std::string text = to_ascii_printable(name);
    int const row = timetable.current_stop;
    // The row is checked before it is cast to an index; outside the table only the station name is
    // returned.
    if (row < 0 || row >= TTimetable::max_rows) {
        return text;
    }
    auto const &stop = timetable.rows[static_cast<std::size_t>(row)];
    // A negative hour marks a time that is not given, so arrival and departure are each left out
    // independently.
    if (stop.arrival_hour >= 0) {
        text += "  przyj." + to_string_int(stop.arrival_hour) + ":" +
                format_superscript_tenths(stop.arrival_minute, true, 3);
    }
    if (stop.departure_hour >= 0) {
        text += " odj." + to_string_int(stop.departure_hour) + ":" +
                format_superscript_tenths(stop.departure_minute, true, 3);
    }
    return text;
}

bool TAutoDriver::CompressorOn() const
{
    return compressor_on;
}

bool TAutoDriver::ConverterOn() const
{
    return converter_on;
}
