// TDynamicObject's per-step update: track and supply for the physics step, motion, joints, wheels, pantographs and what follows.
#include "vehicle/dynamic_object.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "cab/driver_cab.h"
#include "core/logs.h"
#include "core/number_text.h"
#include "core/settings.h"
#include "core/timer.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "resources/model3d.h"
#include "scene/track.h"
#include "scene/traction.h"
#include "vehicle/vehicle_animation.h"

namespace {

// 360 / pi: degrees of wheel turn per metre and metre of diameter.
constexpr double wheel_degrees = 114.59155902616465;
// Shorter gaps in the supply, such as section insulators, pass unnoticed.
constexpr double supply_gap_time = 0.2;
constexpr double pantograph_contact = 0.01; // m between head and wire that still counts as touching

// Into [0, span): the truncated remainder, plus the span when negative.
double wrap(double value, double span)
{
    // std::fmod keeps the sign of the value, hence the correction: with a span of 360, 370 gives
    // 10 and -10 gives 350.
    double const rest = std::fmod(value, span);
    return rest < 0.0 ? rest + span : rest;
}

// Fills TrackShape from the two axles. The curve comes from the heading difference between them,
// with the axle distance taken as a chord; a Radius of 0 stands for no curve.
void compute_track_shape(TDynamicObject &vehicle)
{
    auto &shape = vehicle.TrackShape;
    double d = vehicle.AxleFront.Angles.z - vehicle.AxleRear.Angles.z;
    shape.Radius = 0.0;
    // Headings outside this range, and NaN, which fails both comparisons, leave Radius at 0
    // instead of reaching the sine.
    if (d != 0.0 && d <= 15000.0 && d >= -15000.0) {
        // Headings on either side of the half-turn seam differ by nearly a full turn. Front 3.1
        // and rear -3.1 give 6.2, which becomes about -0.083, the real small angle.
        if (d > std::numbers::pi) {
            d -= 2.0 * std::numbers::pi;
        } else if (d < -std::numbers::pi) {
            d += 2.0 * std::numbers::pi;
        }
        // Tested again because the correction above can bring the difference to exactly zero,
        // which would divide by zero below.
        if (d != 0.0) {
            // A chord spans 2 * R * sin(d / 2), solved here for R. The sign is opposite to that of
            // the angle: with Bd = 10 and d = 0.1 the result is about -100.
            shape.Radius = vehicle.Physics->Bd * -0.5 / std::sin(d * 0.5);
        }
    }
    shape.Length = 1.0;
    shape.Grade = -vehicle.AxisFront.y;
    shape.Cant = 0.5 * (vehicle.AxleFront.Angles.x + vehicle.AxleRear.Angles.x);
}

void compute_track_params(TDynamicObject &vehicle)
{
    auto const &track = *vehicle.Track;
    auto const &settings = global_settings();
    auto &params = vehicle.TrackParams;
    params.Width = track.Gauge;
    // The track's own friction is scaled by both global factors on each update, so a change of
    // weather or settings acts from the next step without touching the track.
    params.Friction = track.Friction() * settings.friction * settings.weather_friction;
    params.Category = track.Subtype & 15; // rail, road, water
    params.QualityFlag = track.Quality;
    params.Damage = track.DamageFlags;
    params.VelMax = track.SpeedLimit();
}

// The driver in charge of the consist comes before the vehicle's own. The result may be null, and
// it is a plain pointer that passes on no ownership.
TAutoDriver *consist_driver(TDynamicObject const &vehicle)
{
    return vehicle.ControllingDriver != nullptr ? vehicle.ControllingDriver : vehicle.Driver.get();
}

bool is_collector(TVehiclePhysics const &physics)
{
    return physics.EnginePowerSource.SourceType == power_source_kind::current_collector;
}

// The voltage offered to the physics step, from what the pantographs saw in the last update.
double supply_voltage(TDynamicObject &vehicle, double step)
{
    auto &physics = *vehicle.Physics;
    // Sources other than a current collector need no wire and get a constant 95% of their maximum.
    if (!is_collector(physics)) {
        return 0.95 * physics.EnginePowerSource.MaxVoltage;
    }
    // Magnitudes are compared, so the polarity of the wire is dropped: -3000 and 0 give 3000.
    double const seen = std::max(std::abs(physics.Pantographs[0].Voltage), std::abs(physics.Pantographs[1].Voltage));
    if (seen > 0.0) {
        vehicle.LostPowerTime = 0.0;
        return seen;
    }
    vehicle.LostPowerTime += step;
    // During a short gap the voltage stored by the previous set_supply is offered again. With
    // steps of 0.08 s the first two dead steps (0.08 and 0.16) are bridged and the third (0.24)
    // falls through to zero.
    if (vehicle.LostPowerTime <= supply_gap_time) {
        return physics.PantographVoltage;
    }
    bool const raised = physics.Pantographs[0].Raised || physics.Pantographs[1].Raised;
    // A standing vehicle, lowered pantographs, an open breaker or voltage arriving through the
    // couplers all explain a dead pantograph, so none of these cases is logged.
    if (physics.SpeedKmh > 0.5 && raised && physics.LineBreakerClosed && physics.CouplerLineVoltage() < 0.1) {
        report_error("Bad traction: " + physics.Name + " lost power for " + to_string_fixed(vehicle.LostPowerTime, 2) +
                         " sec. at " + format_location(vehicle.Position),
                     log_types::generic);
    }
    return 0.0;
}

void set_supply(TDynamicObject &vehicle, double step)
{
    auto &physics = *vehicle.Physics;
    double const voltage = supply_voltage(vehicle, step);
    physics.WireParams = {voltage, 0.0, 7500.0, 0.3};
    // Kept for two later readers: pantograph_supply hands it to the wire in this update, and
    // supply_voltage falls back on it during a gap in the next.
    physics.PantographVoltage = voltage;
}

void run_own_driver(TDynamicObject &vehicle, double step)
{
    auto &driver = *vehicle.Driver;
    auto &physics = *vehicle.Physics;
    // Only a primary driver refreshes the shared brake and power values. Driver->Update still runs
    // for the others, and for a primary one it comes after this block.
    if (driver.Primary()) {
        physics.AverageBrakePipePressure = vehicle.AverageBrakePipePressure();
        bool const diesel = physics.EngineType == engine_type::diesel_engine ||
                            physics.EngineType == engine_type::diesel_electric;
        if (diesel && physics.EIMCtrlType > 0) {
            physics.StepInductionMotorDemand(step);
            if (physics.SpeedCtrl) {
                physics.StepCruiseControl(step);
            }
            // The lower of the two wins, so a demand of 0.8 with SpeedCtrlPower at 0.5 sends 0.5
            // on through the control coupling.
            physics.EimicPosition = std::min(physics.EimDemand, physics.SpeedCtrlPower);
            physics.SendToNeighbour("EIMIC", physics.EimicPosition, physics.ActiveCab, coupling::control);
        }
        if (physics.EngineType == engine_type::electric_induction_motor) {
            vehicle.BlendElectrodynamicBrake(step);
        }
    }
    driver.Update(step);
}

// Without battery and converter the line breaker cannot stay closed.
void trip_without_low_voltage(TVehiclePhysics &physics)
{
    if (!physics.LineBreakerClosed || physics.Battery || physics.ConverterOn ||
        physics.EngineType == engine_type::diesel_engine || physics.EngineType == engine_type::wheels_driven) {
        return;
    }
    if (physics.SetMainSwitch(false, physics.Category == 1 ? 1 : 0)) {
        physics.MainSwitchTripped = true;
    }
}

void add_joint_jolt(TVehiclePhysics &physics, TTrack const &track, std::size_t index)
{
    double const limit = std::min(0.68 * physics.Vmax - physics.SpeedKmh, std::max(physics.Vmax, 0.0));
    double const jolt = physics.TrackParams.Damage * 0.25 * (limit * 0.05);
    auto &accumulators = physics.JoltAccumulators;
    // The two caps differ: a jolt of 5 adds the full 5 here, but on a switch only 2 to each of the
    // other three accumulators.
    accumulators[3] += std::min(jolt, 10.0);
    if (track.Kind == track_kind::switchtrack) {
        // Odd and even wheel indices push opposite ways, so successive wheels crossing a switch do
        // not add up to one side.
        double const lateral = (index % 2 == 1 ? 1.0 : -1.0) * std::min(jolt, 2.0);
        accumulators[1] += lateral;
        accumulators[0] += lateral;
        accumulators[2] += lateral;
    }
}

// Each wheel entry keeps its own distance within the current rail length. Leaving the range from 0
// to the spacing, at either end, means that the wheel has met a joint.
void clatter_at_joints(TDynamicObject &vehicle, double distance)
{
    auto const &track = *vehicle.Track;
    auto &physics = *vehicle.Physics;
    double const rail = track.SoundDistance;
    // A spacing of exactly -1 turns joints off for this track. The distances and the remembered
    // spacing stay as they were.
    if (rail == -1.0) {
        return;
    }
    // On a new rail length the old distances mean nothing, so each entry restarts from its Offset,
    // which keeps the wheels staggered. When no positive spacing was in use before, the entries
    // are left alone.
    if (rail != vehicle.JointSpacing) {
        if (vehicle.JointSpacing > 0.0) {
            for (auto &clatter : vehicle.WheelClatter) {
                clatter.Distance = clatter.Offset;
            }
        }
        vehicle.JointSpacing = rail;
    }
    if (!(vehicle.JointSpacing > 0.0) || !(physics.SpeedKmh > 0.0)) {
        return;
    }
    double const quality = std::clamp(track.Quality / 20.0, 0.0, 1.0);
    // Blends from 0.8 at quality 0 to 1.2 at quality 20 and above. Quality 10 gives 1.0, which a
    // tunnel raises to 1.3.
    double gain = (1.0 - quality) * 0.8 + quality * 1.2;
    if (track.Environment == 3) {
        gain *= 1.3; // tunnel
    } else if (track.Environment == 4) {
        gain *= 1.5; // bridge
    }
    auto const *controller = vehicle.ControllingDriver;
    // The distance is signed relative to the controlling vehicle, so one that faces the other way
    // counts backwards. Without a controller it counts as aligned.
    double const sense =
        controller == nullptr || controller->Vehicle == nullptr || controller->Vehicle->Direction == vehicle.Direction
            ? 1.0
            : -1.0;
    double const spacing = vehicle.JointSpacing;
    for (std::size_t i = 0; i < vehicle.WheelClatter.size(); ++i) {
        auto &clatter = vehicle.WheelClatter[i];
        clatter.Distance += sense * distance;
        if (clatter.Distance >= 0.0 && clatter.Distance <= spacing) {
            continue;
        }
        // Wrapping keeps the overshoot, so the rhythm does not drift. With a spacing of 25, 25.2
        // becomes 0.2 and, in reverse, -0.2 becomes 24.8. However long the move, each wheel
        // reports at most one joint per update.
        clatter.Distance = wrap(clatter.Distance, spacing);
        if (physics.SpeedKmh > 0.1) {
            // A sample set is given the speed over 100, so 80 km/h gives 0.8; a single sample
            // keeps its natural pitch.
            clatter.Sound.pitch(clatter.Sound.uses_sample_set() ? static_cast<float>(0.01 * physics.SpeedKmh) : 1.f);
            clatter.Sound.gain(static_cast<float>(gain));
            clatter.Sound.play(0);
        }
        add_joint_jolt(physics, track, i);
    }
}

// Degrees a wheel of the diameter turns over the speed and time; a wheel without a diameter stands.
double wheel_turn(double velocity, double step, double diameter)
{
    // For a 1 m wheel at 10 m/s over 0.1 s, 1 m of travel gives about 114.6 degrees, the same as 1
    // / pi of a full turn.
    return diameter > 0.0 ? wheel_degrees * velocity * step / diameter : 0.0;
}

void turn_wheels(TDynamicObject &vehicle, double step)
{
    auto const &physics = *vehicle.Physics;
    // The rates must be cleared at a standstill or the last ones would persist. The angles stay,
    // so the wheels stop where they are.
    if (physics.SpeedKmh == 0.0) {
        vehicle.WheelAngleRates = {};
        return;
    }
    // The middle entry follows WheelRevs, not the travel speed, so it can turn at a different rate
    // from the two derived from Velocity.
    std::array<double, 3> const turn{wheel_turn(physics.Velocity, step, physics.Dl), step * physics.WheelRevs * 360.0,
                                     wheel_turn(physics.Velocity, step, physics.Dt)};
    double const real = timer_real_delta();
    for (std::size_t i = 0; i < 3; ++i) {
        // Dividing by the step gives degrees per simulated second, and the real frame time turns
        // that into degrees per frame: 36 degrees over 0.1 s with a frame of 0.02 s gives 7.2. The
        // step must not be zero here, which Update ensures.
        vehicle.WheelAngleRates[i] = turn[i] / step * real;
        vehicle.WheelAngles[i] = wrap(vehicle.WheelAngles[i] + turn[i], 360.0);
    }
}

// Plays the up (or down) sound of every pantograph sound pair in the front (or rear) half.
void play_pantograph_sounds(TDynamicObject &vehicle, bool front, bool up)
{
    for (auto &[raise, lower] : vehicle.PantographSounds) {
        auto &sound = up ? raise : lower;
        float const along = sound.get_offset().z;
        // A sound placed at exactly z = 0 belongs to neither half and is not played from here.
        if (front ? along > 0.f : along < 0.f) {
            sound.play(sound_flags::exclusive);
        }
    }
}

double current_per_pantograph(TDynamicObject const &vehicle)
{
    auto const &physics = *vehicle.Physics;
    double current = physics.AuxiliaryCurrent;
    // While both brake flags are set only the auxiliary current counts. Otherwise the motor
    // current takes the sign of the line current: 20 auxiliary and 300 motor with a negative line
    // current give -280, or -140 for each of two touching pantographs.
    if (!(physics.DynamicBrakeActive && physics.BrakeActiveFlag)) {
        double const sign = physics.EIMVars[eim_var::line_current] < 0.0 ? -1.0 : 1.0;
        current += std::abs(physics.MotorCurrent) * sign;
    }
    bool const live = global_settings().livetraction;
    int touching = 0;
    for (int j = 0; j < vehicle.AnimationCounts[anim_kind::pantograph]; ++j) {
        auto const &pantograph = *vehicle.PantographRecord(j);
        bool const in_contact =
            live ? pantograph.Wire != nullptr && pantograph.WireHeight - pantograph.Height < pantograph_contact &&
                       physics.Pantographs[0].Raised
                 : pantograph.Height >= 1.2;
        touching += in_contact ? 1 : 0;
    }
    // With no pantograph touching, the divisor is held at 1 and the whole current is returned,
    // which avoids a division by zero.
    return current / std::max(touching, 1);
}

// The largest angle in radians the lower arm may climb in this step. It needs battery or converter
// and a pressure above the threshold: 5.0 over 0.1 s gives 0.0075, while 3.0 lifts only in
// category 1.
double pantograph_rise(TVehiclePhysics const &physics, double step)
{
    if (!physics.Battery && !physics.ConverterOn) {
        return 0.0;
    }
    double const threshold = physics.Category == 1 ? 2.45 : 3.45;
    return physics.PantographPressure > threshold ? std::max(physics.PantographPressure * 0.015 * step, 0.0) : 0.0;
}

// Lowers both arms to their folded angles at fixed rates. Height is left as it is, so a pantograph
// with a negative Height takes this path again on the next update.
void fold_away(TAnimPantograph &pantograph, double step)
{
    if (pantograph.LowerArmAngle > pantograph.RestAngle) {
        pantograph.LowerArmAngle = std::max(pantograph.LowerArmAngle - 0.2 * step, pantograph.RestAngle);
    }
    if (pantograph.UpperArmAngle < std::numbers::pi) {
        pantograph.UpperArmAngle = std::min(pantograph.UpperArmAngle + 0.5 * step, std::numbers::pi);
    }
}

// The voltage pantograph j (0 front, 1 rear) sees, with its energy booked.
void pantograph_supply(TDynamicObject &vehicle, TAnimPantograph const &pantograph, int j, double current,
                       double step)
{
    auto &physics = *vehicle.Physics;
    auto &record = physics.Pantographs[static_cast<std::size_t>(j)];
    double const before = record.Voltage;
    double const gap = pantograph.WireHeight - pantograph.Height;
    double voltage = 0.0;
    // Without live traction a pantograph that has no wire is judged by its height alone. One that
    // has a wire is still tested for contact below.
    if (!global_settings().livetraction && pantograph.Wire == nullptr) {
        voltage = pantograph.Height >= 1.2 ? 0.95 * physics.EnginePowerSource.MaxVoltage : 0.0;
    } else if (record.Raised && gap < pantograph_contact && pantograph.Wire != nullptr) {
        // A pantograph that had no voltage before asks the wire with zero current, so load is
        // drawn only from the update after contact. The same rise from zero triggers the sound
        // once per contact.
        voltage = pantograph.Wire->PantographVoltage(physics.PantographVoltage, before == 0.0 ? 0.0 : current);
        if (before == 0.0 && voltage > 0.0) {
            play_pantograph_sounds(vehicle, j == 0, true);
        }
    }
    record.Voltage = voltage;
    // Volts times amperes times seconds are joules, and 3.6 million of them make a kilowatt-hour:
    // 200 A at 3000 V for 0.1 s is 60000 J, about 0.017 kWh.
    double const energy = current * voltage * step / 3600000.0;
    (current > 0.0 ? physics.EnergyConsumed : physics.EnergyReturned) += energy;
}

void move_arms(TAnimPantograph &pantograph, bool raised, double rise, double step)
{
    double const gap = pantograph.WireHeight - pantograph.Height;
    double angle = pantograph.LowerArmAngle;
    // The climb shrinks near the wire: with a rise of 0.0075 and a gap of 0.01 the arm moves
    // 0.0055. Within 1 mm it rests, and a head above the wire is pushed down by 0.4 of the
    // overlap.
    if (rise > 0.0 && raised) {
        if (gap > 0.001) {
            angle += std::min(rise, 0.55 * gap);
        } else if (gap < -0.001) {
            angle += 0.4 * gap;
        }
    } else if (angle > pantograph.RestAngle) {
        angle = std::max(pantograph.RestAngle, angle - 0.15 * step);
    }
    // The sum uses the upper arm angle from before this move. A rejected move is dropped whole, so
    // both angles and Height still belong together.
    if (angle == pantograph.LowerArmAngle || !(angle + pantograph.UpperArmAngle < std::numbers::pi)) {
        return;
    }
    pantograph.LowerArmAngle = angle;
    // Model-derived geometry can put the ratio past 1.
    double const ratio = std::clamp(
        (std::cos(angle) * pantograph.LowerArmLength + pantograph.HorizontalOffset) / pantograph.UpperArmLength, -1.0,
        1.0);
    // The upper arm must span the lower arm's horizontal reach plus the offset, which fixes its
    // angle. With both arms 1 m, no offset and a lower angle of 0.5, it is also 0.5 and the head
    // stands about 0.96 m above BaseHeight.
    pantograph.UpperArmAngle = std::acos(ratio);
    pantograph.Height = std::sin(pantograph.UpperArmAngle) * pantograph.UpperArmLength +
                        std::sin(angle) * pantograph.LowerArmLength + pantograph.BaseHeight;
}

void step_pantographs(TDynamicObject &vehicle, double step)
{
    auto &physics = *vehicle.Physics;
    int const count = vehicle.AnimationCounts[anim_kind::pantograph];
    if (count <= 0 || vehicle.PantographAnimations == nullptr) {
        return;
    }
    // Taken once before the loop, so all pantographs in this update are charged the same share,
    // based on the heights from before they move.
    double const current = current_per_pantograph(vehicle);
    vehicle.PantographRise = pantograph_rise(physics, step);
    for (int j = 0; j < count; ++j) {
        auto &pantograph = *vehicle.PantographRecord(j);
        if (pantograph.Height < 0.0) {
            fold_away(pantograph, step);
            physics.Pantographs[j % 2 == 1 ? 1 : 0].Voltage = 0.0;
            continue;
        }
        // The physics side holds two records only. Further pantographs draw no supply, count as
        // not raised and sink to their rest angle. Supply comes before the arms move, so contact
        // is judged on the height of the previous update.
        if (j < 2) {
            pantograph_supply(vehicle, pantograph, j, current, step);
        }
        bool const raised = j < 2 && physics.Pantographs[static_cast<std::size_t>(j)].Raised;
        move_arms(pantograph, raised, vehicle.PantographRise, step);
    }
    for (int j = 0; j < 2; ++j) {
        auto &record = physics.Pantographs[static_cast<std::size_t>(j)];
        // Only the change from raised to lowered sounds here; the up sound belongs to the first
        // contact with the wire. RaisedBefore must be stored after the test, or the change would
        // never show.
        if (record.Raised != record.RaisedBefore && !record.Raised) {
            play_pantograph_sounds(vehicle, j == 0, false);
        }
        record.RaisedBefore = record.Raised;
    }
}

void move_mirrors(TDynamicObject &vehicle, double step)
{
    auto const &physics = *vehicle.Physics;
    auto &mirrors = vehicle.MirrorPositions;
    // Any reason to close outweighs the door releases. Positions run from 0 to 1 at one unit per
    // second, so a full swing takes one second.
    if (physics.SpeedKmh > physics.MirrorVelClose || physics.ActiveCab == 0 || physics.MirrorsHeld) {
        for (auto &mirror : mirrors) {
            mirror = std::max(mirror - step, 0.0);
        }
        return;
    }
    // The left mirror opens over the right door side's release, the right one over the left's.
    if (physics.Doors[1].Permit) {
        mirrors[0] = std::min(mirrors[0] + step, 1.0);
    }
    if (physics.Doors[0].Permit) {
        mirrors[1] = std::min(mirrors[1] + step, 1.0);
    }
}

void report_derailment(TDynamicObject &vehicle)
{
    auto &physics = *vehicle.Physics;
    if (physics.DerailCause <= 0) {
        return;
    }
    switch (physics.DerailCause) {
    case 1: report_error("Bad driving: " + vehicle.Name + " derailed due to end of track", log_types::generic); break;
    case 2: report_error("Bad driving: " + vehicle.Name + " derailed due to too high speed", log_types::generic); break;
    case 3: report_error("Bad dynamic: " + vehicle.Name + " derailed due to track width", log_types::generic); break;
    case 4:
        report_error("Bad dynamic: " + vehicle.Name + " derailed due to wrong track type", log_types::generic);
        break;
    default: break;
    }
    // Clearing the cause makes each derailment log once; an unknown code is dropped without a
    // message.
    physics.DerailCause = 0;
}

void update_passenger_lights(TDynamicObject &vehicle)
{
    bool const driven = vehicle.ControllingDriver != nullptr || vehicle.Driver != nullptr;
    // With a driver the lights are updated only when the wanted and the present state differ;
    // without one, only while they are still on.
    if (driven ? vehicle.Physics->CompartmentLightsLit != vehicle.PassengerLightsOn : vehicle.PassengerLightsOn) {
        vehicle.UpdatePassengerLights();
    }
}

// Everything that follows from the motion of this update.
void after_motion(TDynamicObject &vehicle, double dt, double step, double distance)
{
    auto &physics = *vehicle.Physics;
    // Update has already added this distance to the move, so leaving it would apply it twice.
    physics.PendingMove = 0.0;
    clatter_at_joints(vehicle, distance);
    turn_wheels(vehicle, step);
    step_pantographs(vehicle, step);
    // Must follow step_pantographs, which has just written these voltages. The overwritten values
    // are what supply_voltage reads in the next update.
    if (is_collector(physics) && physics.EnginePowerSource.CollectorParameters.FakePower) {
        for (auto &record : physics.Pantographs) {
            record.Voltage = 0.95 * physics.EnginePowerSource.MaxVoltage;
        }
    }
    move_mirrors(vehicle, step);
    update_passenger_lights(vehicle);
    if (physics.PantographSyncRequest) {
        vehicle.SyncPantographs();
        physics.PantographSyncRequest = false;
    }
    report_derailment(vehicle);
    if (physics.LoadStatus != 0) {
        vehicle.UpdateCargoModel();
    }
    vehicle.LoadExchangeStep(dt);
}

} // namespace

// Returns false only when the vehicle has no track or is off it, before or after the move. A zero
// step or a sleeping vehicle without the player's cab counts as success with nothing done.
bool TDynamicObject::Update(double dt, double step)
{
    // The displacement and wheel rates further down divide by the step.
    if (step == 0.0) {
        return true;
    }
    if (Physics == nullptr || (!Physics->Awake && !PlayerCabPresent)) {
        return true;
    }
    if (Track == nullptr || !OnTrack) {
        return false;
    }
    auto &physics = *Physics;
    compute_track_shape(*this);
    compute_track_params(*this);
    physics.CoupledBothEnds = physics.Couplers[0].CouplingBits != 0 && physics.Couplers[1].CouplingBits != 0;
    // The driver is tested first, so without one the flag is not consumed and waits for a later
    // update.
    if (auto *driver = consist_driver(*this); driver != nullptr && test_and_clear_flags(physics.CouplerSoundFlags, 0x100)) {
        driver->CheckConsist(8);
    }
    set_supply(*this, step);
    if (Driver != nullptr) {
        run_own_driver(*this, step);
    }
    // Runs after the driver, so a breaker closed in this update without low voltage is opened
    // again before the motion step.
    trip_without_low_voltage(physics);

    double const pending = physics.PendingMove;
    double const moved =
        physics.StepMotion(dt, step, TrackShape, TrackParams, physics.WireParams,
                           {-Position.x, Position.z, Position.y}, {0.0, 0.0, Heading}) +
        pending;
    if (Driver != nullptr) {
        Driver->TravelledDistance += Driver->DirectionFactor * moved;
    }
    if (simulation::player_cab != nullptr && simulation::player_cab->Vehicle() == this) {
        simulation::player_cab->AdvanceDistanceCounter(moved);
    }
    auto const before = Position;
    Move(moved);
    double const real = timer_real_delta();
    for (int i = 0; i < 3; ++i) {
        // Scales the move from simulation time to the real frame: 1 m in a step of 0.1 s with a
        // frame of 0.02 s gives 0.2 m.
        FrameDisplacement[static_cast<std::size_t>(i)] = (Position[i] - before[i]) / step * real;
    }
    if (!OnTrack) {
        return false;
    }
    after_motion(*this, dt, step, moved);
    return true;
}

// Mean pressure of the other vehicles on the brake pipe, weighted by length and leaving out this
// one. Partners of 10 m at 4.0 and 30 m at 4.8 give 184 / 40 = 4.6. The walk sets out through end
// 0 only.
float TDynamicObject::AverageBrakePipePressure() const
{
    double const own_length = Physics->L;
    double const own = own_length * Physics->BrakePipePressure;
    double length = own_length;
    double weighted = own;
    bool others = false;
    TDynamicObject const *vehicle = this;
    int end = 0;
    for (int visited = 1; visited < max_consist_walk; ++visited) {
        auto const &physics = *vehicle->Physics;
        auto const &neighbour = physics.Neighbours[static_cast<std::size_t>(end)];
        if ((physics.Couplers[static_cast<std::size_t>(end)].CouplingBits & coupling::pneumatic) == 0 ||
            neighbour.Vehicle == nullptr || neighbour.Vehicle->Physics == nullptr || neighbour.VehicleEnd < 0) {
            break;
        }
        // Having entered by one end, the walk leaves by the other. A negative VehicleEnd was
        // refused above because it would index past the two ends.
        end = 1 - neighbour.VehicleEnd;
        vehicle = neighbour.Vehicle;
        length += vehicle->Physics->L;
        weighted += vehicle->Physics->L * vehicle->Physics->BrakePipePressure;
        others = true;
    }
    float const rest_length = static_cast<float>(length - own_length);
    // A lone vehicle, or one whose partners have no length, has only its own pipe to go by.
    if (!others || rest_length == 0.f) {
        return static_cast<float>(Physics->BrakePipePressure);
    }
    return static_cast<float>(weighted - own) / rest_length;
}

namespace {

// This vehicle, then the vehicles reached through control couplings through each one's Direction
// end, then those from this one's other end on; on a ring the walk ends after the consist limit.
std::vector<TDynamicObject *> control_unit(TDynamicObject &start)
{
    std::vector<TDynamicObject *> unit{&start};
    for (bool forward : {true, false}) {
        TDynamicObject *vehicle = &start;
        for (int step = 1; step < TDynamicObject::max_consist_walk; ++step) {
            int const end = forward ? vehicle->Direction : 1 - vehicle->Direction;
            auto const &physics = *vehicle->Physics;
            auto *next = physics.Neighbours[static_cast<std::size_t>(end)].Vehicle;
            if ((physics.Couplers[static_cast<std::size_t>(end)].CouplingBits & coupling::control) == 0 ||
                next == nullptr || next->Physics == nullptr || next == &start) {
                break;
            }
            unit.push_back(next);
            vehicle = next;
        }
    }
    return unit;
}

} // namespace

// One raised pantograph anywhere in the control unit is enough to send the same command to both
// records of each vehicle in it; with none raised nothing is sent.
void TDynamicObject::SyncPantographs()
{
    if (Physics == nullptr) {
        return;
    }
    auto const unit = control_unit(*this);
    bool const any_raised = std::any_of(unit.begin(), unit.end(), [](TDynamicObject const *vehicle) {
        auto const &records = vehicle->Physics->Pantographs;
        return records[0].Raised || records[1].Raised;
    });
    if (!any_raised) {
        return;
    }
    for (auto *vehicle : unit) {
        for (int record = 0; record < 2; ++record) {
            vehicle->Physics->CommandPantograph(record, 1, 0);
        }
    }
}

void TDynamicObject::UpdateCargoModel()
{
    auto &physics = *Physics;
    // Keeps the two lowest bits, so 7 becomes 3 and 4 becomes 0, after which after_motion stops
    // calling here.
    physics.LoadStatus &= 3;
    if (!physics.CargoModelPending) {
        return;
    }
    // Cleared before loading, so a model that fails to load is not tried again on each update.
    physics.CargoModelPending = false;
    auto &textures = global_settings().textures_directory;
    // This is a reference to the global setting, so the vehicle's own directory applies to
    // everything until the last line puts the fixed default back. An early return added in between
    // would leave it redirected.
    textures = BaseDir;
    CargoModel = LoadModel(physics.LoadName);
    if (CargoModel != nullptr) {
        CargoModel->PrepareForUse();
    }
    CollectLoadPlaces();
    textures = "textures/";
}
