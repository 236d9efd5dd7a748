// TDynamicObject's run-time sounds: the vehicle's sounds started, stopped and tuned from its physics each frame.
#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "core/settings.h"
#include "core/timer.h"
#include "physics/brake.h"
#include "physics/brake_est.h"
#include "physics/physics_types.h"
#include "scene/track.h"
#include "vehicle/dynamic_object.h"
#include "vehicle/vehicle_hooks.h"

namespace {

// Play flags of the sound update.
constexpr int plain = 0;
// For one-shot sounds whose condition may hold over many frames: repeated play calls do not start
// them over.
constexpr int no_restart = sound_flags::exclusive;
constexpr int looped = sound_flags::looping | sound_flags::exclusive;

// Bits of TVehiclePhysics::SoundFlags that the sound update reads.
namespace relay_bit {
// Not a sound of its own: it makes the relay sounds fuller or selects a different source.
constexpr int loud = 1;
constexpr int relay = 8;
constexpr int second_arrangement = 0x10;
constexpr int shunt_field = 0x20;
constexpr int pneumatic = 0x40;
constexpr int door_permit = 0x10000;
} // namespace relay_bit

// These two are compared directly with the Environment value of the track, so they must keep its
// numbering.
constexpr int environment_tunnel = 3;
constexpr int environment_bridge = 4;

// The linear formula of pitch_of at x = 1, for sounds that have no physical quantity to follow;
// plain_gain does the same for the gain.
float plain_pitch(sound_source const &sound) { return sound.frequency_factor + sound.frequency_offset; }
float plain_gain(sound_source const &sound) { return sound.amplitude_factor + sound.amplitude_offset; }
double pitch_of(sound_source const &sound, double x) { return sound.frequency_factor * x + sound.frequency_offset; }
double gain_of(sound_source const &sound, double x) { return sound.amplitude_factor * x + sound.amplitude_offset; }

void set_pitch(sound_source &sound, double value) { sound.pitch(static_cast<float>(value)); }
void set_gain(sound_source &sound, double value) { sound.gain(static_cast<float>(value)); }

// Plays with the no-restart loop while the condition holds, else stops.
void loop_while(sound_source &sound, bool condition)
{
    if (condition) {
        sound.play(looped);
    } else {
        sound.stop();
    }
}

// A ratio whose divisor may come from data: 0 for a divisor at or below 0.
double guarded_ratio(double value, double divisor) { return divisor > 0.0 ? value / divisor : 0.0; }

bool is_diesel(int type) { return type == engine_type::diesel_engine || type == engine_type::diesel_electric; }

// The engine's load as the sounds read it, by engine type.
double motor_load(TVehiclePhysics const &mover)
{
    // The unit differs by engine type: force times speed, current, torque or power. A load is
    // therefore only comparable with thresholds and factors meant for the same type.
    switch (mover.EngineType) {
    case engine_type::dumb: return std::abs(mover.TractionForce * mover.Velocity);
    case engine_type::electric_series_motor:
    case engine_type::electric_induction_motor: return std::abs(mover.MotorCurrent);
    case engine_type::diesel_engine: return std::abs(mover.AxleTorque);
    case engine_type::diesel_electric: return mover.TractionPowerDrawn;
    default: return 0.0;
    }
}

double traction_demand(TVehiclePhysics const &mover)
{
    if (mover.EngineType == engine_type::electric_induction_motor) {
        return mover.EimDemand;
    }
    // The position is taken as a share of the highest one; the floor of 1 keeps a controller
    // without positions from dividing by zero.
    return static_cast<double>(mover.MainCtrlPos) / std::max(mover.MCPN, 1);
}

double inverter_frequency(TVehiclePhysics const &mover) { return mover.EIMVars[eim_var::stator_frequency]; }

// Moves value toward target by at most the step.
double approach(double value, double target, double step_up, double step_down)
{
    // The min and max stop at the target, so a long frame cannot overshoot: 0.9 toward 1.0 with a
    // step of 0.2 gives 1.0.
    if (value < target) {
        return std::min(value + step_up, target);
    }
    return std::max(value - step_down, target);
}

// ---------------------------------------------------------------- engine room

void pump_sounds(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    std::pair<sound_source *, bool> const pumps[] = {{&vehicle.SoundOilPump, mover.OilPump.Active},
                                                     {&vehicle.SoundFuelPump, mover.FuelPump.Active},
                                                     {&vehicle.SoundWaterPump, mover.WaterPump.Active},
                                                     {&vehicle.SoundWaterHeater, mover.WaterHeater.Active}};
    // Pitch and gain are written even for a pump that stands still, so they are already set when
    // it starts.
    for (auto const &[sound, running] : pumps) {
        set_pitch(*sound, plain_pitch(*sound));
        set_gain(*sound, plain_gain(*sound));
        loop_while(*sound, running);
    }
}

void play_plain(sound_source &sound, int flags)
{
    set_pitch(sound, plain_pitch(sound));
    set_gain(sound, plain_gain(sound));
    sound.play(flags);
}

void line_breaker_sounds(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    // MainSwitchState holds the breaker position last sounded, so the sounds below belong to a
    // change and not to a state. Each branch first stops the long sound of the opposite change,
    // which may still be playing.
    if (mover.LineBreakerClosed == vehicle.MainSwitchState) {
        return;
    }
    if (mover.LineBreakerClosed) {
        vehicle.SoundShutdown.stop();
        play_plain(vehicle.SoundIgnition, no_restart);
        play_plain(vehicle.SoundLineBreakerClose, plain);
    } else {
        vehicle.SoundIgnition.stop();
        play_plain(vehicle.SoundShutdown, no_restart);
        play_plain(vehicle.SoundLineBreakerOpen, plain);
    }
    // Stored last, once the change has been sounded; without it the same switching would be
    // sounded again in the next frame.
    vehicle.MainSwitchState = mover.LineBreakerClosed;
}

// The raw level before smoothing; the caller blends it into EngineGain.
double engine_target_gain(TVehiclePhysics const &mover, sound_source const &engine, double load)
{
    double const n = mover.EngineSpeed;
    switch (mover.EngineType) {
    case engine_type::diesel_engine:
        // Written as a negation so that a speed that is not a number also ends in silence.
        if (!(n > 0.0)) {
            return 0.0;
        }
        // Under load the fill sets the level; without load the share of the highest speed does, so
        // a free-running engine still grows louder with its revolutions.
        return load > 0.0 ? gain_of(engine, mover.EngineFill) : gain_of(engine, std::abs(guarded_ratio(n, mover.nmax)));
    case engine_type::diesel_electric:
        // Speed weighs three times as much as load: half the rated power at a revs ratio of 0.8
        // gives 0.125 + 0.6 = 0.725 before the sound's own factor and offset.
        return gain_of(engine, guarded_ratio(load, mover.PWR) * 0.25 + mover.RevsRatio() * 0.75);
    // Turns revolutions per second into revolutions per minute before adding the load.
    default: return gain_of(engine, std::abs(n) * 60.0 + load);
    }
}

// The run-up sound of a diesel; the gain it takes from the engine sound.
double diesel_run_up(TDynamicObject &vehicle, TVehiclePhysics const &mover, double pitch, double dt)
{
    auto &run_up = vehicle.SoundDieselInc;
    double const rpm = 60.0 * mover.EngineSpeed;
    // -1 marks that no earlier speed is known. The first call then only stores one, since a
    // difference against the marker would look like a sudden run-up.
    if (vehicle.EngineRpmPrevious != -1.f) {
        // Needs a speed 1% above idle and a rise of more than 1 rpm per second. The comparison
        // with dt makes that threshold independent of the frame rate.
        bool const rising = rpm > 1.01 * mover.IdleRevsPerMinute() && rpm - vehicle.EngineRpmPrevious > dt;
        // Rises by 5 a second and falls by 2.5 a second, so the full 1.25 takes a quarter of a
        // second to reach and half a second to lose. The factor 0.8 below turns 1.25 into a gain
        // of 1.
        double const gain = rising ? std::min(std::max(vehicle.DieselIncGain + 5.0 * dt, 0.0), 1.25)
                                   : std::max(vehicle.DieselIncGain - 2.5 * dt, 0.0);
        vehicle.DieselIncGain = static_cast<float>(gain);
    }
    vehicle.EngineRpmPrevious = static_cast<float>(rpm);
    double const gain = 0.8 * vehicle.DieselIncGain;
    set_gain(run_up, gain);
    set_pitch(run_up, run_up.uses_sample_set() ? pitch : plain_pitch(run_up));
    if (gain > 0.02) {
        run_up.play(no_restart);
        // Only a run-up with a sample set replaces part of the engine sound; a single sample plays
        // on top of it, so nothing is taken away.
        return run_up.uses_sample_set() ? gain : 0.0;
    }
    run_up.stop();
    return 0.0;
}

// The engine sound; the target gain the smoothing moves to.
double engine_sound(TDynamicObject &vehicle, TVehiclePhysics const &mover, double load, double dt)
{
    auto &engine = vehicle.SoundEngine;
    bool const dumb = mover.EngineType == engine_type::dumb;
    // An engine of the dumb type is exempt from the speed test and sounds whenever the breaker is
    // closed. In the other cases a target of 0 lets the smoothed gain run down while the source is
    // already stopped.
    if (!(mover.LineBreakerClosed && (std::abs(mover.EngineSpeed) > 0.01 || dumb))) {
        engine.stop();
        return 0.0;
    }
    // For a sample set 0.6 is 60 * 0.01, which makes the pitch hundreds of revolutions per minute:
    // 25 per second gives 15 with a factor of 1 and no offset.
    double pitch = engine.frequency_factor * std::abs(mover.EngineSpeed) * (engine.uses_sample_set() ? 0.6 : 1.0) +
                   engine.frequency_offset;
    if (dumb) {
        pitch -= 0.2 * load / (mover.PWR * 1000.0 + 1.0);
    }
    double const target = engine_target_gain(mover, engine, load);
    // EngineGain still holds the value of the previous frame here, because the caller blends in
    // the new target afterwards. From silence a target of 1 gives 0.25, so the sound starts one
    // call later.
    if (vehicle.EngineGain >= 0.05) {
        double const run_up = is_diesel(mover.EngineType) ? diesel_run_up(vehicle, mover, pitch, dt) : 0.0;
        set_pitch(engine, pitch);
        // The run-up can be louder than the engine's own gain, so the difference is held at 0.
        set_gain(engine, std::max(vehicle.EngineGain - run_up, 0.0));
        engine.play(looped);
    }
    return target;
}

void turbo_sound(TDynamicObject &vehicle, TVehiclePhysics const &mover, double dt)
{
    if (mover.TurboPos <= 0) {
        return;
    }
    auto &turbo = vehicle.SoundTurbo;
    // For the plain diesel the turbo follows speed share times fill, so full speed without fuel
    // counts as 0. Other types use a constant 1.
    double const x = mover.EngineType == engine_type::diesel_engine
                         ? guarded_ratio(mover.EngineSpeed, mover.nmax) * mover.EngineFill
                         : 1.0;
    // The offset is added before the factor is applied, the other way round from pitch_of, so
    // sound data for the turbo cannot be moved to other sounds unchanged.
    double const pitch_target = std::max((turbo.frequency_offset + x) * turbo.frequency_factor, 0.025);
    bool const boosting = mover.MainCtrlPos >= mover.TurboPos && mover.EngineSpeed > 0.1;
    // Uses TurboPitch before this frame's step, so the loudness trails the spool-up. Below the
    // controller position TurboPos the target is silence.
    double const gain_target =
        boosting ? std::max((turbo.amplitude_offset + vehicle.TurboPitch) * turbo.amplitude_factor, 0.0) : 0.0;
    // The pitch climbs by at most 0.4 a second and sinks at half that rate, so the turbo runs down
    // more slowly than it runs up.
    vehicle.TurboPitch = approach(vehicle.TurboPitch, pitch_target, 0.4 * dt, 0.2 * dt);
    // The source itself keeps the smoothed gain between frames; setting it elsewhere would disturb
    // this ramp.
    double const gain = approach(turbo.get_gain(), gain_target, 0.4 * dt, 0.4 * dt);
    set_gain(turbo, gain);
    set_pitch(turbo, 0.4 * vehicle.TurboPitch + 0.4);
    loop_while(turbo, gain > 0.05);
}

void clutch_and_retarder_sounds(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    auto &clutch = vehicle.SoundEngageSlippery;
    if (mover.ClutchEngagement > 0.1) {
        constexpr double slip = 0.0; // no clutch slip speed in the physics
        if (slip > 0.2) {
            set_pitch(clutch, pitch_of(clutch, slip));
            set_gain(clutch, gain_of(clutch, mover.ClutchEngagement));
        } else {
            set_pitch(clutch, 1.0);
            // Between 0.1 and 0.2 engagement the loop runs at gain 0, so it is already playing
            // when the level comes up above 0.2.
            set_gain(clutch, mover.ClutchEngagement > 0.2
                                 ? guarded_ratio(mover.EngineSpeed, mover.nmax) * 0.2 * clutch.amplitude_factor +
                                       clutch.amplitude_offset
                                 : 0.0);
        }
        clutch.play(looped);
    } else {
        clutch.stop();
    }
    if (!mover.IsRetarder) {
        return;
    }
    auto &retarder = vehicle.SoundRetarder;
    double const speed = std::abs(mover.RetarderRotorSpeed);
    constexpr double force = 0.0; // no retarder force in the physics
    double const gain = gain_of(retarder, force);
    set_pitch(retarder, pitch_of(retarder, speed));
    set_gain(retarder, gain);
    loop_while(retarder, gain > 0.01 && speed > 1.0 && mover.RetarderFill > 0.0);
}

void traction_motor_sounds(TDynamicObject &vehicle, TVehiclePhysics const &mover, double load, double dt)
{
    auto &motors = vehicle.TractionMotorSounds;
    // At standstill the smoothed gain is cleared as well, so the next start builds up from silence
    // instead of resuming an old level.
    if (!(std::abs(mover.WheelRevs) > 0.01)) {
        vehicle.MotorGain = 0.f;
        for (auto &sound : motors) {
            sound.stop();
        }
        return;
    }
    if (motors.empty()) {
        return;
    }
    // The first sound's factors and offsets set pitch and level for every motor, so the motors
    // stay in step.
    auto const &first = motors.front();
    // Wheel revolutions times the gear ratio give the motor's speed.
    double const n = std::abs(mover.WheelRevs) * mover.TransRatio;
    double const pitch =
        first.frequency_factor * n * (first.uses_sample_set() ? 0.6 : 1.0) + first.frequency_offset;
    double level = 0.0;
    switch (mover.EngineType) {
    case engine_type::electric_series_motor:
        level = gain_of(first, 60.0 * n + load);
        if (level < 1.0 && load < 100.0) {
            // the crackle of the commutator: a cosmetic draw
            double const r = random_uniform(0.0, 100.0) * mover.EngineSpeed / (1.0 + mover.nmax);
            if (r < 2.0) {
                level += r / 200.0;
            }
        }
        // Dynamic braking adds a fixed share on top, as long as current flows.
        if (mover.DynamicBrakeActive && load > 0.1) {
            level += 0.8;
        }
        break;
    case engine_type::electric_induction_motor: level = gain_of(first, 2.0 * n + load); break;
    default: level = 60.0 * first.amplitude_factor * n + first.amplitude_offset; break;
    }
    // Rises by load / 60 a second and falls by 1 a second, so a load of 60 holds it, 120 raises it
    // by 1 a second and no load lets it sink. The limits bound how long it takes to react after a
    // long pull.
    double const factor = std::clamp(std::abs(load) / 60.0 * dt + vehicle.MotorFactor - dt, 0.0, 1.25);
    vehicle.MotorFactor = static_cast<float>(factor);
    // Settles at max(0.25, factor) * level, moving a quarter of the way each call. The floor keeps
    // a coasting motor audible: a level of 0.8 settles at 0.2 without load and at 0.8 with a
    // factor of 1.
    vehicle.MotorGain = static_cast<float>(std::max(0.25, factor) * level * 0.25 + 0.75 * vehicle.MotorGain);
    bool const audible = vehicle.MotorGain >= 0.05f;
    for (auto &sound : motors) {
        if (audible) {
            set_pitch(sound, pitch);
            set_gain(sound, vehicle.MotorGain);
        }
        loop_while(sound, audible);
    }
}

void inverter_sound(sound_source &sound, TVehiclePhysics const &mover)
{
    double const frequency = inverter_frequency(mover);
    // Pitch and gain are left alone at standstill, so the loop ends on its last values instead of
    // jumping to the bare offsets.
    if (frequency > 0.001) {
        set_pitch(sound, pitch_of(sound, frequency));
        // The root lifts small demands: a quarter of the demand already gives half the input to
        // the gain. The absolute value lets a negative demand sound like a positive one.
        set_gain(sound, gain_of(sound, std::sqrt(std::abs(traction_demand(mover)))));
    }
    loop_while(sound, frequency > 0.001);
}

void blower_sounds(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    for (auto &sound : vehicle.MotorBlowerSounds) {
        // The sound's place in the vehicle picks its blower: ahead of the centre the first,
        // otherwise the second. A sound at exactly 0 takes the second.
        auto const &blower = mover.MotorBlowers[sound.get_offset().z > 0.f ? 0 : 1];
        double const w = blower.Revolutions;
        if (w > 1.0) {
            // While the blower's Speed is negative, a sound with begin and end parts uses constant
            // values instead of following the revolutions. The pitch of a sample set still follows
            // them.
            double const k = blower.Speed < 0.f && sound.has_begin_and_end() ? 1.0 : w;
            set_pitch(sound, sound.uses_sample_set() ? 0.01 * w : pitch_of(sound, k));
            set_gain(sound, gain_of(sound, k));
        }
        loop_while(sound, w > 1.0);
    }
}

void fan_sounds(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    auto &ventilator = vehicle.SoundVentilator;
    if (mover.VentilatorSpeed > 0.1) {
        set_pitch(ventilator, pitch_of(ventilator, mover.VentilatorSpeed));
        set_gain(ventilator, gain_of(ventilator, mover.VentilatorSpeed));
    }
    loop_while(ventilator, mover.VentilatorSpeed > 0.1);
    // The ventilator above serves every engine type; the two radiator fans belong to the diesels
    // only.
    if (!is_diesel(mover.EngineType)) {
        return;
    }
    std::pair<sound_source *, double> const fans[] = {{&vehicle.SoundRadiatorFan1, mover.WaterFanSpeed},
                                                      {&vehicle.SoundRadiatorFan2, mover.WaterAuxFanSpeed}};
    for (auto const &[sound, w] : fans) {
        if (w > 0.1) {
            // The added 0.5 gives a slowly turning fan a base pitch and gain. At 100 with a factor
            // of 1 and no offset, the pitch is 1.5 and the gain 1.
            set_pitch(*sound, 0.01 * w * sound->frequency_factor + (sound->frequency_offset + 0.5));
            set_gain(*sound, 0.005 * w * sound->amplitude_factor + (sound->amplitude_offset + 0.5));
        }
        loop_while(*sound, w > 0.1);
    }
}

void relay_sounds(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    int const flags = mover.SoundFlags;
    // The relay bit gates the others: without it the shunt field and arrangement bits make no
    // sound here.
    if ((flags & relay_bit::relay) == 0) {
        return;
    }
    double const h = (flags & relay_bit::loud) != 0 ? 1.0 : 0.8;
    sound_source *chosen = nullptr;
    // One sound is chosen per call and the order is the priority: shunt field, then second
    // arrangement, then the ordinary relay. A sample set is steered by the notch reached, at 0.01
    // a notch.
    if ((flags & relay_bit::shunt_field) != 0) {
        chosen = &vehicle.SoundShuntField;
        set_pitch(*chosen, chosen->uses_sample_set() ? 0.01 * mover.ScndNotchPos : plain_pitch(*chosen));
        set_gain(*chosen, h * chosen->amplitude_factor + chosen->amplitude_offset);
    } else if ((flags & relay_bit::second_arrangement) != 0) {
        // Here the loud bit selects a separate source instead of a gain, and pitch and gain stay
        // as they were.
        chosen = (flags & relay_bit::loud) != 0 ? &vehicle.SoundNoResistorPosition : &vehicle.SoundSecondArrangement;
    } else {
        chosen = &vehicle.SoundRelay;
        set_pitch(*chosen, chosen->uses_sample_set() ? 0.01 * mover.NotchPos : plain_pitch(*chosen));
        set_gain(*chosen, h * chosen->amplitude_factor + chosen->amplitude_offset);
    }
    chosen->play(plain);
}

// ---------------------------------------------------------------- body, brakes, doors, couplers

void converter_sound(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    auto &converter = vehicle.SoundConverter;
    if (mover.EngineType == engine_type::electric_series_motor) {
        // The higher of the two supply voltages counts, so the converter is tuned whether the
        // power comes through the couplers or from the vehicle's own pantograph.
        double const v = std::max(mover.CouplerLineVoltage(), mover.PantographVoltage);
        if (v > 0.0) {
            int const last = static_cast<int>(mover.RList.size()) - 1;
            auto const row = static_cast<std::size_t>(std::clamp(mover.RListSize, 0, last));
            // The voltage one motor takes times the motors in series in the selected row. With 2
            // motors at 1500, a supply of 3300 gives 1.1 times the plain pitch; the limits 0.75
            // and 1.25 stop extremes. Without voltage the last pitch stays.
            double const nominal = mover.RList[row].SeriesMotors * mover.Volt;
            if (nominal > 0.0) {
                set_pitch(converter, std::clamp(v / nominal * plain_pitch(converter), 0.75, 1.25));
            }
        }
    } else {
        set_pitch(converter, std::clamp(static_cast<double>(plain_pitch(converter)), 0.75, 1.25));
    }
    loop_while(converter, mover.ConverterOn);
}

void compressor_sounds(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    // Vehicles whose compressor speed is 0 are left out altogether.
    if (!(mover.CompressorSpeed > 0.0)) {
        return;
    }
    auto &compressor = vehicle.SoundCompressor;
    auto &idle = vehicle.SoundCompressorIdle;
    if (!mover.CompressorRunning) {
        compressor.stop();
        idle.stop();
        return;
    }
    constexpr int engine_driven = 3;
    if (mover.CompressorPower == engine_driven && mover.IdleRevsPerMinute() > 0.0) {
        // An engine-driven compressor follows the shaft relative to idle: a ratio of 0.5 with a
        // top speed of 1500 and an idle of 600 gives 1.25. The test above keeps an idle speed of 0
        // out of the divisor.
        double const r = std::clamp(mover.RevsRatio() * mover.TopRevsPerMinute() / mover.IdleRevsPerMinute(), 0.5, 2.5);
        set_pitch(compressor, r);
        set_pitch(idle, r);
    }
    constexpr bool idling = false; // the physics does not model an idling compressor
    if (idle.empty() || !idling) {
        compressor.play(looped);
        idle.stop();
    } else {
        idle.play(looped);
        compressor.stop();
    }
}

void heater_and_battery_sounds(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    loop_while(vehicle.SoundSmallCompressor, mover.AuxCompressorOn);
    auto &heater = vehicle.SoundHeater;
    // On a diesel the heater also needs a turning engine; the other types need only the heating
    // switched on.
    bool const heating = mover.HeatingActive && (!is_diesel(mover.EngineType) || std::abs(mover.EngineSpeed) > 0.01);
    if (heating) {
        set_pitch(heater, heater.uses_sample_set() ? std::abs(mover.EngineSpeed) * 60.0 * 0.01 : 1.0);
    }
    loop_while(heater, heating);
    loop_while(vehicle.SoundBattery, mover.Battery);
}

// One step sound of a pressure crossing steps of a scale: pitch by the step reached.
void play_step(sound_source &sound, int step)
{
    set_pitch(sound, sound.uses_sample_set() ? 0.01 * step : plain_pitch(sound));
    sound.play(plain);
}

// The cylinder pressure as a share of MaxBP, for the step and hiss sounds.
double cylinder_share(TVehiclePhysics const &mover, double pressure)
{
    // The floor of 1 under MaxBP guards the division, and a negative pressure counts as empty.
    return std::max(pressure, 0.0) / std::max(mover.MaxBP, 1.0);
}

void brake_cylinder_steps(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    // Until release_hiss has stored a first pressure there is nothing to compare with.
    if (vehicle.BrakeCylinderPrevious == -1.f) {
        return;
    }
    // Full pressure is divided into 15 steps and a sound marks each change of step. With MaxBP 4,
    // going from 1.9 to 2.0 stays in step 7 and is silent; going on to 2.2 reaches step 8 and
    // sounds.
    int const n = static_cast<int>(std::trunc(15.0 * cylinder_share(mover, mover.BrakeCylinderPressure)));
    int const d = n - static_cast<int>(std::trunc(cylinder_share(mover, vehicle.BrakeCylinderPrevious) * 15.0));
    if (d > 0) {
        play_step(vehicle.SoundBrakeCylinderInc, n);
    } else if (d < 0) {
        play_step(vehicle.SoundBrakeCylinderDec, n);
    }
}

void ep_brake_steps(TDynamicObject &vehicle, TVehiclePhysics const &mover, double dt)
{
    constexpr int electro_pneumatic = 2;
    // The cast gives null for another valve type and for no valve at all, so the one test below
    // covers both.
    auto const *valve = dynamic_cast<TEStEP2 const *>(mover.Brake.get());
    if (mover.BrakeSystem != electro_pneumatic || valve == nullptr) {
        return;
    }
    double const lbp = std::max(mover.MaxLBP, 1.0);
    double const reference = std::max(mover.EpBrakeRaw, guarded_ratio(valve->ValveChamberPressure(), mover.MaxBP));
    // The command caps the level, but so does the pressure actually reached, so a brake still
    // filling does not sound as if it were fully applied.
    double const level = std::min(reference, std::max(valve->LocalPressure, 0.0) / lbp);
    if (vehicle.EpPressurePrevious != -1.f) {
        // The timers hold the time since the last step sound in each direction. A rise may sound
        // again after 0.05 s and a fall after 0.3 s, which keeps quick changes from piling up
        // sounds.
        vehicle.EpIncTimer += static_cast<float>(dt);
        vehicle.EpDecTimer += static_cast<float>(dt);
        int const n = static_cast<int>(std::trunc(50.0 * level));
        double const previous = std::max(static_cast<double>(vehicle.EpPressurePrevious), 0.0);
        int const d = n - static_cast<int>(std::trunc(previous / lbp * 50.0));
        if (d > 0 && vehicle.EpIncTimer > 0.05f) {
            play_step(vehicle.SoundEpBrakeInc, n);
            vehicle.EpIncTimer = 0.f;
        } else if (d < 0 && vehicle.EpDecTimer > 0.3f) {
            play_step(vehicle.SoundEpBrakeDec, -d);
            vehicle.EpDecTimer = 0.f;
        }
    }
    // The reference moves only at the first call or when a step has just sounded, which a timer at
    // 0 shows. Slow changes therefore add up until they cross a step instead of being lost frame
    // by frame.
    if (vehicle.EpPressurePrevious == -1.f || vehicle.EpIncTimer == 0.f || vehicle.EpDecTimer == 0.f) {
        vehicle.EpPressurePrevious = static_cast<float>(std::min(lbp * mover.EpBrakeRaw, valve->LocalPressure));
    }
}

void emergency_sound(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    auto &sound = vehicle.SoundEmergencyBrake;
    double const q = mover.EmergencyVentFlow;
    // Starts above 0.025 and stops below 0.015; in between the sound stays as it is, so a flow
    // hovering around one limit does not make it stutter.
    if (q > 0.025) {
        // The first reading is taken whole so the sound starts at once; later ones count a tenth
        // each to smooth the flow.
        vehicle.EmergencyFlow = vehicle.EmergencyFlow == 0.0 ? q : 0.9 * vehicle.EmergencyFlow + 0.1 * q;
        set_pitch(sound, plain_pitch(sound));
        // The handle's flow adds a tenth of its value, at most 0.5: a vent flow of 0.4 with a
        // handle flow of 3 gives 0.7.
        double const level = std::clamp(std::clamp(vehicle.EmergencyFlow, 0.0, 1.0) +
                                            std::min(std::max(0.1 * mover.HandleFlow, 0.0), 0.5),
                                        0.0, 1.0);
        set_gain(sound, gain_of(sound, level));
        sound.play(looped);
    } else if (q < 0.015) {
        vehicle.EmergencyFlow = 0.0;
        sound.stop();
    }
}

void release_hiss(TDynamicObject &vehicle, TVehiclePhysics const &mover, double dt)
{
    auto &sound = vehicle.SoundUnbrake;
    double const pressure = mover.BrakeCylinderPressure;
    // a frame time of 0 (after a clock restart) gives no rate
    if (vehicle.BrakeCylinderPrevious != -1.f && dt > 0.0) {
        double const fall = (vehicle.BrakeCylinderPrevious - pressure) / dt;
        // A positive rate means falling pressure. Each frame counts for 5%: a drop of 0.01 in 0.02
        // s is 0.5 a second and adds 0.025, so a short flicker does not reach the threshold.
        vehicle.BrakeReleaseRate = static_cast<float>(0.05 * fall + 0.95 * vehicle.BrakeReleaseRate);
    }
    // Overwrites the pressure that brake_cylinder_steps compares with, so that function has to run
    // earlier in the frame.
    vehicle.BrakeCylinderPrevious = static_cast<float>(pressure);
    double const p = cylinder_share(mover, pressure);
    if (vehicle.BrakeReleaseRate > 0.05f && p > 0.05) {
        // A fuller cylinder hisses louder: at full pressure the factor is 1, at a share of 0.2 it
        // is 0.4.
        set_gain(sound, vehicle.BrakeReleaseRate * sound.amplitude_factor * (0.75 * p + 0.25));
        sound.play(looped);
        return;
    }
    // Once the release is over, the gain fades by 0.5 a second before the source is stopped.
    set_gain(sound, std::max(sound.get_gain() - 0.5 * dt, 0.0));
    if (sound.get_gain() < 0.05f) {
        sound.stop();
    }
}

// The brake's rubbing share s, read again by the squeal and the running noise.
double brake_rubbing(TDynamicObject &vehicle, TVehiclePhysics &mover)
{
    auto &sound = vehicle.SoundBrakeSound;
    double const vel = mover.SpeedKmh;
    // Without braking force or movement the share is 0, which the squeal and the running noise
    // take as not braking.
    if (!(mover.BrakeForce > 10.0 && vel > 0.05)) {
        sound.stop();
        return 0.0;
    }
    set_pitch(sound, pitch_of(sound, vel));
    // Fewer than two blocks per axle count as one, which also keeps the divisor from becoming 0
    // through this value.
    int const k = mover.NBpA >= 2 ? mover.NBpA : 1;
    double const per_block = guarded_ratio(mover.BlockBrakeForce(1.0, vel), static_cast<double>(mover.NAxles) * k);
    // The present force against the force of a full application at this speed, shared over axles
    // and blocks and limited to 1.
    double const s = std::clamp(mover.BrakeForce / std::max(per_block, 1.0), 0.0, 1.0);
    double const v = guarded_ratio(vel, 1.0 + mover.Vmax);
    // Speed raises the weight of the share from 0.4 at standstill to 1 at the top. With v and s
    // both 0.5 this is sqrt(0.35), about 0.59.
    set_gain(sound, gain_of(sound, std::sqrt(std::max(((1.0 - v) * 0.4 + v) * s, 0.0))));
    sound.play(looped);
    return s;
}

void brake_squeal(TDynamicObject &vehicle, TVehiclePhysics const &mover, double s, double dt)
{
    auto &sound = vehicle.SoundBrake;
    double v = 0.0;
    if (mover.SpeedKmh > 2.5) {
        // Maps the share to -1 to 1, so light braking pulls the level below the sound's offset and
        // hard braking lifts it above.
        v = gain_of(sound, 2.0 * s - 1.0);
        // A running squeal goes on while the level is between 0.05 and 0.075, but a new one needs
        // more than 0.075.
        if (v > 0.075) {
            set_pitch(sound, sound.uses_sample_set() ? mover.SpeedKmh * 0.01 : plain_pitch(sound));
            set_gain(sound, v);
            sound.play(looped);
        }
    } else {
        double const gain = sound.get_gain();
        // At walking pace the squeal loses a part of its own gain, 5% in a frame of 0.02 s, and
        // stops below 0.05.
        v = std::max(gain - 2.5 * gain * dt, 0.0);
        set_gain(sound, v);
    }
    if (v < 0.05) {
        sound.stop();
    }
}

void brake_sounds(TDynamicObject &vehicle, TVehiclePhysics &mover, double dt)
{
    // The step sounds compare with the previous cylinder pressure, so they come before
    // release_hiss stores the new one.
    brake_cylinder_steps(vehicle, mover);
    ep_brake_steps(vehicle, mover, dt);
    emergency_sound(vehicle, mover);
    release_hiss(vehicle, mover, dt);
    auto &releaser = vehicle.SoundReleaser;
    bool const releasing = mover.Brake != nullptr && mover.Brake->ReleaserActive();
    if (releasing) {
        set_gain(releaser, std::clamp(1.25 * mover.BrakeCylinderPressure, 0.0, 1.0));
    }
    loop_while(releaser, releasing);
    auto &slide = vehicle.SoundSlippery;
    // Slipping wheels without enough braking force or speed neither start nor stop the sound; only
    // the end of the slip stops it.
    if (!mover.WheelSlip) {
        slide.stop();
    } else if (mover.BrakeForce > 100.0 && mover.SpeedKmh > 1.0) {
        set_gain(slide, slide.amplitude_factor * guarded_ratio(mover.SpeedKmh, mover.Vmax) + slide.amplitude_offset);
        slide.play(looped);
    }
    loop_while(vehicle.SoundSand, mover.Sanding);
}

void spring_brake_and_load_sounds(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    // Sounds on a change of state only; the sound of the opposite change is cut off.
    if (mover.SpringBrakeActive != vehicle.SpringBrakeState) {
        vehicle.SpringBrakeState = mover.SpringBrakeActive;
        auto &on = vehicle.SpringBrakeState ? vehicle.SoundSpringBrake : vehicle.SoundSpringBrakeOff;
        auto &off = vehicle.SpringBrakeState ? vehicle.SoundSpringBrakeOff : vehicle.SoundSpringBrake;
        on.play(no_restart);
        off.stop();
    }
    auto const exchange = [](sound_source &sound, bool on) {
        if (on) {
            sound.play(no_restart);
        } else {
            sound.stop();
        }
    };
    // Bit 1 of LoadStatus is unloading and bit 2 loading; the two are independent.
    exchange(vehicle.SoundUnloading, (mover.LoadStatus & 1) != 0);
    exchange(vehicle.SoundLoading, (mover.LoadStatus & 2) != 0);
}

bool low_voltage_powered(TVehiclePhysics const &mover) { return mover.PowerCircuitOn || mover.BatteryCircuitOn; }

void departure_and_announcements(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    bool const powered = low_voltage_powered(mover);
    // Without the door warning the signals are not touched at all, neither played nor stopped.
    if (mover.DoorClosureWarning) {
        for (auto &signal : vehicle.DepartureSignalSounds) {
            loop_while(signal.Sound, mover.DepartureSignalOn && powered);
        }
    }
    auto &announcements = vehicle.Announcements;
    auto &player = announcements.Current;
    // A loss of power drops the waiting announcements for good; they are not resumed when it
    // returns.
    if (!powered) {
        player.stop();
        announcements.Queue.clear();
        return;
    }
    // One announcement at a time: the next is taken only once the current one has ended.
    if (announcements.Queue.empty() || player.is_playing()) {
        return;
    }
    // Taken over before pop_front destroys the queued element. Owner, range and soundproofing are
    // set afterwards because this assignment would overwrite them.
    player = announcements.Queue.front();
    announcements.Queue.pop_front();
    player.owner = &vehicle;
    player.range(static_cast<float>(-0.5 * mover.L));
    if (!player.soundproofing_set) {
        // the set read with the announcements, which every announcement slot carries
        for (auto const &slot : announcements.Sounds) {
            if (slot.soundproofing_set) {
                player.soundproofing = slot.soundproofing;
                player.soundproofing_set = true;
                break;
            }
        }
    }
    player.play(plain);
}

void door_sounds(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    constexpr int rotating_doors = 2;
    for (int side = 0; side < 2; ++side) {
        auto const &door = mover.Doors[static_cast<std::size_t>(side)];
        for (auto &record : vehicle.DoorSounds) {
            if (record.Side != side) {
                continue;
            }
            // While a step is moving out, the door's opening sound waits for it; rotating doors do
            // not wait.
            bool const stepped_out = !door.StepOpening || mover.DoorOpenMethod == rotating_doors;
            // Past half open the opening sound is no longer started, so it cannot begin late in
            // the movement.
            if (door.IsOpening && stepped_out && door.Position < 0.5f) {
                record.Close.stop();
                record.Open.play(no_restart);
            }
            if (door.IsClosing && door.Position > 0.f) {
                record.Open.stop();
                record.Close.play(no_restart);
            }
            if (door.StepOpening) {
                record.StepOpen.play(no_restart);
            }
            if (door.StepClosing && door.StepPosition < 1.f) {
                record.StepClose.play(no_restart);
            }
        }
    }
    // The stored state makes locking and unlocking sound once per change, on every door together.
    if (mover.DoorsLocked != vehicle.DoorLockState) {
        vehicle.DoorLockState = mover.DoorsLocked;
        for (auto &record : vehicle.DoorSounds) {
            (vehicle.DoorLockState ? record.Lock : record.Unlock).play(no_restart);
        }
    }
}

void horn_sounds(TDynamicObject &vehicle)
{
    // Without physics no bit is set, so all three horns are stopped.
    int const horn_bits = vehicle.Physics != nullptr ? vehicle.Physics->HornBits : 0;
    loop_while(vehicle.SoundHorn1, (horn_bits & 1) != 0);
    loop_while(vehicle.SoundHorn2, (horn_bits & 2) != 0);
    loop_while(vehicle.SoundHorn3, (horn_bits & 4) != 0);
}

bool in_player_train(TDynamicObject const &vehicle)
{
    auto const *player = vehicle_player_vehicle();
    // Vehicles under the same driver form one train. Two missing drivers would also compare equal,
    // so running_noise checks for a missing driver first.
    return player != nullptr && (player == &vehicle || player->ControllingDriver == vehicle.ControllingDriver);
}

void running_noise(TDynamicObject &vehicle, TVehiclePhysics const &mover, double s)
{
    auto &noises = vehicle.OuterNoiseSounds;
    double const vel = mover.SpeedKmh;
    constexpr bool outer_noise_setting = false; // no key switches it on
    // The noise is for listeners outside: it is left out for the player's own train unless the
    // view flies free.
    bool const heard =
        outer_noise_setting || vehicle.ControllingDriver == nullptr || !in_player_train(vehicle) || free_fly;
    if (!(vel > 0.5 && !noises.empty() && heard)) {
        for (auto &sound : noises) {
            sound.stop(!outer_noise_setting);
        }
        return;
    }
    auto const &first = noises.front();
    // Without a track piece the quality comes from the vehicle's own track parameters.
    int const quality = vehicle.Track != nullptr ? vehicle.Track->Quality : vehicle.TrackParams.QualityFlag;
    double const q = std::clamp(quality / 20.0, 0.0, 1.0);
    // Braking adds up to an eighth, and the quality scales from 0.8 at 0 to 1.2 at 20 and above; a
    // quality of 10 leaves the gain unchanged.
    double gain = gain_of(first, vel) * (s > 0.0 ? 1.0 + 0.125 * s : 1.0) * ((1.0 - q) * 0.8 + q * 1.2);
    if (!first.uses_sample_set()) {
        // A single sample fades in up to 40 km/h; a sample set is not scaled here.
        gain *= std::clamp(vel / 40.0, 0.0, 1.0);
    }
    if (vehicle.Track != nullptr) {
        gain *= vehicle.Track->Environment == environment_tunnel ? 1.3
                : vehicle.Track->Environment == environment_bridge ? 1.5
                                                                    : 1.0;
    }
    bool const audible = gain > 0.05;
    for (auto &sound : noises) {
        if (audible) {
            // Scales the speed for sample sets by the vehicle's top speed: with Vmax 120, 60 km/h
            // becomes 72.
            double const k = sound.uses_sample_set() ? mover.Vmax * 0.01 : 1.0;
            set_pitch(sound, sound.frequency_factor * vel * k + sound.frequency_offset);
            set_gain(sound, gain);
        }
        loop_while(sound, audible);
    }
}

void wheel_and_curve_sounds(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    double const vel = mover.SpeedKmh;
    if ((mover.Category & vehicle_category::train) != 0) {
        auto &flat = vehicle.SoundWheelFlat;
        bool const thumping = vel > 1.0 && mover.WheelFlat > 5.0;
        if (thumping) {
            set_pitch(flat, pitch_of(flat, std::abs(mover.WheelRevs)));
            double const flatness = std::clamp(mover.WheelFlat / 60.0, 0.0, 1.0);
            // The mean of flatness, speed share and a constant 1, so the level starts at a third.
            // A flat of 30 at half the top speed gives 2 / 3.
            double const level = (flatness + guarded_ratio(vel, mover.Vmax) + 1.0) / 3.0;
            set_gain(flat, gain_of(flat, level));
        }
        loop_while(flat, thumping);
    }
    auto &curve = vehicle.SoundCurve;
    double const radius = vehicle.TrackShape.Radius;
    double intensity = 0.0;
    // The squared radius leaves out straight track, stored as a radius near 0, and works for
    // curves to both sides.
    if (vel > 5.0 && radius * radius > 1.0 && std::abs(radius) < 15000.0) {
        double const c = std::clamp(vel / 40.0, 0.0, 1.0);
        bool const tight_switch = vehicle.Track != nullptr && vehicle.Track->Kind == track_kind::switchtrack &&
                                  std::abs(radius) < 1500.0;
        // Sideways acceleration sets the strength, weighted from 0.5 at standstill to 1 at 40
        // km/h, so 20 km/h gives 0.75. A tight switch multiplies it by 100, enough to squeal at a
        // small acceleration.
        intensity = std::abs(mover.AccelLateral) * ((1.0 - c) * 0.5 + c) * (tight_switch ? 100.0 : 1.0);
    }
    if (intensity > 0.05) {
        set_pitch(curve, curve.uses_sample_set() ? vel * 0.01 : plain_pitch(curve));
        set_gain(curve, 2.5 * intensity);
    }
    loop_while(curve, intensity > 0.05);
}

void start_jolt(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    double const v = mover.Velocity;
    double const a = mover.AccelLongitudinal;
    // both senses of a start: a vehicle standing reversed starts with a negative velocity
    bool const starting = (v > 0.0 && a > 0.1) || (v < 0.0 && a < -0.1);
    // The flag allows one jolt per start; UpdateSounds clears it when the vehicle stops or its
    // acceleration dies away.
    if (!vehicle.StartJoltPlayed && starting && mover.SpeedKmh > 1.0 && mover.SpeedKmh < 15.0) {
        vehicle.SoundStartJolt.play(no_restart);
        vehicle.StartJoltPlayed = true;
    }
}

void relay_event_sounds(TDynamicObject &vehicle, TVehiclePhysics const &mover)
{
    // Reads bits that coupler_sounds clears, so it has to run before that call.
    if ((mover.SoundFlags & relay_bit::pneumatic) != 0) {
        vehicle.SoundPneumaticRelay.gain((mover.SoundFlags & relay_bit::loud) != 0 ? 1.f : 0.8f);
        vehicle.SoundPneumaticRelay.play(plain);
    }
    if ((mover.SoundFlags & relay_bit::door_permit) != 0) {
        for (auto &record : vehicle.DoorSounds) {
            record.Permit.play(no_restart);
        }
    }
}

// The loud variant when asked for and present, else the plain one; full gain.
void play_clash(sound_source &normal, sound_source &loud, int bits)
{
    // A vehicle without the loud sample falls back to the plain one, so a hard contact is never
    // skipped for lack of data.
    auto &sound = (bits & coupler_sound::loud) != 0 && !loud.empty() ? loud : normal;
    sound.gain(1.f);
    sound.play(no_restart);
}

void coupler_sounds(TDynamicObject &vehicle, TVehiclePhysics &mover)
{
    for (std::size_t end = 0; end < 2; ++end) {
        auto &coupler = mover.Couplers[end];
        auto &sounds = vehicle.CouplerSounds[end];
        int const bits = coupler.SoundBits;
        // Taken and cleared together, so each contact or coupling sounds once.
        coupler.SoundBits = 0;
        if ((bits & coupler_sound::buffer) != 0) {
            play_clash(sounds.BufferClamp, sounds.BufferClampLoud, bits);
        }
        if ((bits & coupler_sound::stretch) != 0) {
            play_clash(sounds.CouplerStretch, sounds.CouplerStretchLoud, bits);
        }
        // One detach bit applies to all the kinds set in the same frame: they sound either as
        // attached or as detached, not mixed.
        bool const detach = (bits & coupler_sound::detach) != 0;
        std::pair<int, std::pair<sound_source *, sound_source *>> const kinds[] = {
            {coupler_sound::coupler, {&sounds.CouplerAttach, &sounds.CouplerDetach}},
            {coupler_sound::brake_hose, {&sounds.BrakeHoseAttach, &sounds.BrakeHoseDetach}},
            {coupler_sound::main_hose, {&sounds.MainHoseAttach, &sounds.MainHoseDetach}},
            {coupler_sound::control, {&sounds.ControlAttach, &sounds.ControlDetach}},
            {coupler_sound::gangway, {&sounds.GangwayAttach, &sounds.GangwayDetach}},
            {coupler_sound::heating, {&sounds.HeatingAttach, &sounds.HeatingDetach}},
        };
        for (auto const &[bit, pair] : kinds) {
            if ((bits & bit) != 0) {
                (detach ? pair.second : pair.first)->play(plain);
            }
        }
        if ((bits & coupler_sound::adapter_on) != 0) {
            sounds.AdapterAttach.play(plain);
        }
        if ((bits & coupler_sound::adapter_off) != 0) {
            sounds.AdapterRemove.play(plain);
        }
    }
    // Clears the relay bits for the whole vehicle. Sounds that read them, in relay_sounds and
    // relay_event_sounds, must come earlier in the frame or they miss the event.
    mover.SoundFlags = 0;
}

void derail_sound(TDynamicObject &vehicle, TVehiclePhysics &mover)
{
    if (!mover.EventFlag) {
        return;
    }
    if ((mover.Damage & damage::derailed) != 0) {
        vehicle.SoundDerail.play(no_restart);
    }
    // The event is used up even when it was not a derailment.
    mover.EventFlag = false;
}

} // namespace

void TDynamicObject::UpdateSounds()
{
    // A pause leaves before anything is consumed, so relay, coupler and event flags set earlier
    // still sound afterwards.
    if (Physics == nullptr || !vehicle_simulation_ready() || global_settings().pause_flags != 0) {
        return;
    }
    auto &mover = *Physics;
    double const dt = timer_real_delta();
    // Re-arms the start jolt before start_jolt runs further down.
    if (StartJoltPlayed && (std::abs(mover.AccelLongitudinal) < 0.01 || mover.SpeedKmh < 0.01)) {
        StartJoltPlayed = false;
    }
    UpdatePowertrainSounds(mover, dt);
    converter_sound(*this, mover);
    compressor_sounds(*this, mover);
    heater_and_battery_sounds(*this, mover);
    brake_sounds(*this, mover, dt);
    // Computed once and handed to the squeal and the running noise, so both follow the same
    // braking in this frame.
    double const s = brake_rubbing(*this, mover);
    // The valve's sound flags are taken only on vehicles that have this sound.
    if (HasBrakeAccSound && mover.Brake != nullptr &&
        (mover.Brake->TakeSoundFlags() & brake_sound::quick_service) != 0) {
        SoundBrakeAcc.play(no_restart);
    }
    brake_squeal(*this, mover, s, dt);
    spring_brake_and_load_sounds(*this, mover);
    departure_and_announcements(*this, mover);
    door_sounds(*this, mover);
    horn_sounds(*this);
    running_noise(*this, mover, s);
    wheel_and_curve_sounds(*this, mover);
    start_jolt(*this, mover);
    relay_event_sounds(*this, mover);
    coupler_sounds(*this, mover);
    derail_sound(*this, mover);
}

void TDynamicObject::UpdatePowertrainSounds(TVehiclePhysics const &mover, double dt)
{
    // A vehicle without rated power has none of the sounds below; the body, brake and coupler
    // sounds are still updated by the caller.
    if (mover.PWR == 0.0) {
        return;
    }
    double const load = motor_load(mover);
    pump_sounds(*this, mover);
    line_breaker_sounds(*this, mover);
    double const target = engine_sound(*this, mover, load, dt);
    auto &fake = SoundFakeEngine;
    if (mover.LineBreakerClosed) {
        double const e = std::clamp(traction_demand(mover), 0.0, 1.0);
        set_pitch(fake, pitch_of(fake, e));
        set_gain(fake, gain_of(fake, e));
    }
    loop_while(fake, mover.LineBreakerClosed);
    // Moves a quarter of the way to the target each call, then stops the engine once it is
    // inaudible. It must follow engine_sound, which both supplies the target and plays with the
    // older gain.
    EngineGain = 0.75 * EngineGain + 0.25 * target;
    if (EngineGain < 0.05) {
        SoundEngine.stop();
    }
    turbo_sound(*this, mover, dt);
    clutch_and_retarder_sounds(*this, mover);
    traction_motor_sounds(*this, mover, load, dt);
    if (mover.EngineType == engine_type::electric_induction_motor) {
        for (auto &sound : TractionAcMotorSounds) {
            inverter_sound(sound, mover);
        }
    }
    blower_sounds(*this, mover);
    if (mover.EngineType == engine_type::electric_induction_motor) {
        inverter_sound(SoundInverter, mover);
    }
    fan_sounds(*this, mover);
    relay_sounds(*this, mover);
    auto &transmission = SoundTransmission;
    if (mover.SpeedKmh > 0.1) {
        set_pitch(transmission, pitch_of(transmission, mover.SpeedKmh));
        set_gain(transmission, gain_of(transmission, mover.SpeedKmh));
    }
    loop_while(transmission, mover.SpeedKmh > 0.1);
}
