// The source table of the cab's own gauges and lamps: each row names the vehicle field or cab state it shows.
#include "cab/cab_sources.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "cab/cab_door_sides.h"
#include "cab/driver_cab.h"
#include "core/scenario_time.h"
#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace cab_sources {

// Looks only at the coupler of the end the occupied cab faces, so a powered unit behind the driver
// is not found. Null means no mover, no occupied cab, or no suitable partner. The pointer is
// borrowed from the coupler and should be fetched again for each update, as turn_lamps does,
// because uncoupling can make it stale.
TVehiclePhysics const *second_unit(TDriverCab const &cab) {
    auto const *occupied = cab.occupied_mover;
    if (occupied == nullptr || occupied->OccupiedCab == 0) {
        return nullptr;
    }
    // OccupiedCab 1 picks coupler 0 and -1 picks coupler 1; 0 has already returned above.
    auto const &coupler = occupied->Couplers[occupied->OccupiedCab > 0 ? 0 : 1];
    // Partner must be tested for null before PWR is read through it. The power limit is strict: a
    // partner with PWR of exactly 1.0 is not counted as a second unit.
    if ((coupler.CouplingBits & coupling::control) == 0 || coupler.Partner == nullptr || coupler.Partner->PWR <= 1.0) {
        return nullptr;
    }
    return coupler.Partner;
}

// For callers that need only the vehicles; the views are filled in a local and dropped.
int walk_train(TDriverCab const &cab, train_vehicles &vehicles) {
    train_views views{};
    return walk_train(cab, vehicles, views);
}

// Works in two passes: a search to one end of the control-coupled group, then a walk back through
// the whole group that records each vehicle and its view. The return value is the number of
// entries written; those beyond it are left as they were. Returns 0 without an occupied vehicle.
int walk_train(TDriverCab const &cab, train_vehicles &vehicles, train_views &views) {
    if (cab.occupied_vehicle == nullptr) {
        return 0;
    }
    // Only active_cab 2 starts from end 1; a value of 0 is handled like cab 1.
    int const start_end = cab.active_cab == 2 ? 1 : 0;
    int end = start_end;
    // The end is a variable and not a constant because the search changes it to the end it stopped
    // at, which the turn-round below depends on.
    TDynamicObject *vehicle = cab.occupied_vehicle->ConsistEndFrom(end, coupling::control);
    if (vehicle == nullptr) {
        // The walk then starts at the occupied vehicle itself, and the end is set back because the
        // failed search may have left another value in it.
        vehicle = cab.occupied_vehicle; // a ring of vehicles has no end
        end = start_end;
    }
    // walk out of the end opposite the one the search stopped at
    end = 1 - end;
    // Remembered so that a closed ring is recognised when the walk comes round to its starting
    // vehicle.
    TDynamicObject const *const first = vehicle;
    int count = 0;
    // The count limit keeps the writes inside the array and cuts a longer train short. The views
    // are indexed by the same count, so they need room for as many entries as the vehicles. A
    // vehicle without physics ends the walk unrecorded, since its couplers are read below.
    while (vehicle != nullptr && vehicle->Physics != nullptr && count < static_cast<int>(vehicles.size())) {
        // the walk leaves each vehicle through its end behind the driver
        views[static_cast<std::size_t>(count)] = end == 1 ? 1 : 2;
        // The count is raised here, after the view has been stored, so that both arrays describe
        // the same vehicle at the same index.
        vehicles[static_cast<std::size_t>(count++)] = vehicle;
        // Tested after the vehicle is stored, so the last one of the group is still counted.
        // Vehicles joined by other couplings alone do not belong to the walk.
        if ((vehicle->Physics->Couplers[static_cast<std::size_t>(end)].CouplingBits & coupling::control) == 0) {
            break;
        }
        // The next pass reads the end again for the new vehicle's view and coupler, so it has to
        // name that vehicle's way out. A null neighbour is caught by the loop condition.
        vehicle = vehicle->Neighbour(end);
        if (vehicle == first) {
            break;
        }
    }
    return count;
}

namespace {

// The clock hands move in the instrument update's clock step, and only with a minute hand.
constexpr bool is_clock_hand(std::string_view member) {
    // Compared as text because step_member_gauges turns each member's name into a string. A clock
    // hand renamed in the member list but not here would be stepped there as well.
    return member == "clock_seconds" || member == "clock_minutes" || member == "clock_hours";
}

// What the rows read in one update.
struct inputs {
    // References and borrowed pointers only: the struct is built on the stack for one pass over a
    // table and must not outlive it.
    TDriverCab const &cab;
    TVehiclePhysics const &occupied;
    TVehiclePhysics const &controlling;
    TVehiclePhysics const *second; // the powered unit coupled at the occupied cab's end; may be null
    // Null when the cab has no vehicle or the vehicle has no driver object, so each use needs a
    // check.
    TAutoDriver const *driver;
    // 0 for a positive or zero OccupiedCab, 1 for a negative one, matching the index of EndLights.
    int front_end; // the vehicle end the occupied cab looks out of
};

// ---------------------------------------------------------------- continuous gauges

// The joint lever: 0.5 is neutral, above it the power share of the last position, below it the brake part.
float joint_controller_value(inputs const &in) {
    // The brake part wins: while the local brake is applied, the power positions are not looked
    // at. A brake of 0.4 gives 0.5 * 0.6 = 0.3, and a full 1.0 puts the lever at 0.
    auto const &mover = in.controlling;
    double const brake = in.occupied.LocalBrakePosA;
    if (brake > 0.0) {
        return static_cast<float>(0.5 * (1.0 - brake));
    }
    // The second controller counts in both the range and the position, or in neither, so the share
    // stays within the same scale.
    int const last = mover.MCPN + (mover.CoupledCtrl ? mover.SCPN : 0);
    int const position = mover.MainCtrlPos + (mover.CoupledCtrl ? mover.ScndCtrlPos : 0);
    // With last 4 and position 3 the lever stands at 0.5 + 1.5 / 4 = 0.875. The product with 0.5
    // comes first and makes the division a floating-point one; 3 / 4 on the integers would give 0.
    // A vehicle without positions stays at neutral, which also avoids dividing by zero.
    return last > 0 ? static_cast<float>(0.5 + 0.5 * position / last) : 0.5f;
}

// A pointer to member lets one constant table serve any cab. The value is a plain function
// pointer, so a row's lambda cannot capture and must take what it needs from the inputs.
struct gauge_row {
    TCabGauge TDriverCab::*gauge;
    float (*value)(inputs const &);
};

// Switches and buttons are absent: they keep what the handlers and the initial positions gave them.
// The second unit's gauges follow below; the clock hands, the per-end gauges and the tachometers are
// the instrument update's own.
gauge_row const continuous_gauges[] = {
    {&TDriverCab::jointctrl, joint_controller_value},
    // combined controllers count the second controller's positions on top of the main one's
    {&TDriverCab::mainctrl,
     [](inputs const &in) {
         // The raw number of positions, not a share as for the joint lever: main 10 with second 2
         // shows 12 when the controllers are coupled, and 10 when they are not.
         auto const &m = in.controlling;
         return static_cast<float>(m.MainCtrlPos + (m.CoupledCtrl ? m.ScndCtrlPos : 0));
     }},
    {&TDriverCab::mainctrlact, [](inputs const &in) { return static_cast<float>(in.controlling.NotchPos); }},
    {&TDriverCab::scndctrl,
     [](inputs const &in) { return static_cast<float>(in.controlling.ScndCtrlDisplayPosition()); }},
    {&TDriverCab::dirkey, [](inputs const &in) { return static_cast<float>(in.occupied.ReverserPos); }},
    {&TDriverCab::brakectrl, [](inputs const &in) { return static_cast<float>(in.occupied.BrakeHandlePosReal); }},
    {&TDriverCab::localbrake, [](inputs const &in) { return static_cast<float>(in.occupied.IndependentBrakePos); }},
    // the traction supply: the generator of a diesel-electric, the motors' line otherwise; signless
    {&TDriverCab::evoltage,
     [](inputs const &in) { return static_cast<float>(std::abs(in.controlling.SupplyVoltage)); }},
    {&TDriverCab::lvoltage, [](inputs const &in) { return static_cast<float>(in.occupied.BatteryVoltage); }},
    // -1, 0 or +1: the gear change under way
    {&TDriverCab::maingearstatus, [](inputs const &in) { return static_cast<float>(in.controlling.GearShift); }},
    // the key stands in its start position while the starter turns the engine
    {&TDriverCab::ignitionkey, [](inputs const &in) { return in.controlling.StarterEngaged ? 1.f : 0.f; }},
};

// ---------------------------------------------------------------- lamps

enum class lamp { off, on, keep };

// Never gives keep, so a row built on it decides its lamp anew on each powered pass.
lamp lit(bool state) {
    return state ? lamp::on : lamp::off;
}

bool breaker_closed_or_held(inputs const &in) {
    // State 2 counts as closed even while the breaker itself is still open. The on and off lamps
    // both use this test, so exactly one of them is set.
    return in.cab.line_breaker_state == 2 || in.controlling.LineBreakerClosed;
}

bool converter_overload(inputs const &in) {
    // The driver's flag replaces the vehicle's and is not combined with it: with a driver present,
    // a trip recorded only on the controlling vehicle does not light the lamp.
    return in.driver != nullptr ? in.driver->ConverterOverload : in.controlling.ConverterOverloadTripped;
}

// The wheels spin: the vehicle itself is slower than its meter by more than 1 % of the top speed.
lamp slipping(inputs const &in) {
    // Has three outcomes: off without wheel slip, on when the slip is confirmed, and otherwise
    // keep. A lamp once lit therefore stays lit through short dips of speed difference or force
    // until WheelSlip itself clears.
    auto const &mover = in.controlling;
    if (!mover.WheelSlip) {
        return lamp::off;
    }
    // With a Vmax of 120 the margin is 1.2 km/h: a meter at 50 and a vehicle at 48 differ by 2 and
    // count as lagging, while 49 would not. The vehicle's speed is taken without sign so that
    // running backwards compares the same way.
    bool const lagging = in.cab.shown_speed - std::abs(in.occupied.SpeedKmh) > 0.01 * mover.Vmax;
    return lagging && std::abs(mover.TractionForce) > 10.0 ? lamp::on : lamp::keep;
}

bool door_open(inputs const &in, cab_doors::side seen) {
    // Left and right are the driver's, so the record is looked up from the occupied cab together
    // with the side and not from a fixed index.
    return in.occupied.Doors[cab_doors::record(in.occupied.OccupiedCab, seen)].IsOpen;
}

bool end_light(inputs const &in, bool rear, int bit) {
    // 1 - front_end swaps 0 and 1, so the same bits describe the head or the tail as seen from the
    // occupied cab. The lights read are both on the occupied vehicle, not at the far end of the
    // train.
    int const end = rear ? 1 - in.front_end : in.front_end;
    return (in.occupied.EndLights[static_cast<std::size_t>(end)] & bit) != 0;
}

bool braking(TVehiclePhysics const &mover) {
    // The limit is strict, so exactly 0.2 still reads as released. The braking and not-braking
    // lamps share this test and stay opposites.
    return mover.BrakeCylinderPressure > 0.2; // bar: the blocks press
}

bool resistors_in(TVehiclePhysics const &mover) {
    // Resistors count only while the line contactors are closed. The lamp for no resistors
    // requires closed contactors too, so it is not the plain opposite of this one: with open
    // contactors both are dark.
    return mover.ResistorsInCircuit && mover.LineContactorsClosedInUnit();
}

// The rows of a second unit are dark without one.
template <typename Test> lamp of_second(inputs const &in, Test test) {
    // A row's negation belongs inside the test. Negating the result outside would light the off
    // lamps of a second unit that is not there, whereas this way its on and off lamps are both
    // dark.
    return in.second != nullptr ? lit(test(*in.second)) : lamp::off;
}

// The state is a lamp value and not a bool, so that a row can answer keep, as slipping does.
struct lamp_row {
    TCabButton TDriverCab::*button;
    lamp (*state)(inputs const &);
};

// Lamps without a row are kept as they are: no vehicle field holds their state yet.
lamp_row const lamps[] = {
    {&TDriverCab::i_maxft, [](inputs const &in) { return lit(in.controlling.MaxCurrentSwitchOn); }},
    {&TDriverCab::i_radio, [](inputs const &in) { return lit(in.occupied.RadioOn); }},
    {&TDriverCab::i_radiomessage, [](inputs const &in) { return lit(!in.cab.radio_messages.empty()); }},
    {&TDriverCab::i_manual_brake, [](inputs const &in) { return lit(in.occupied.HandBrakePos > 0); }},
    {&TDriverCab::i_door_blocked, [](inputs const &in) { return lit(in.occupied.DoorsLocked); }},
    {&TDriverCab::i_door_blockedoff, [](inputs const &in) { return lit(!in.occupied.DoorsLocked); }},
    {&TDriverCab::i_slippery, slipping},
    {&TDriverCab::i_contactors, [](inputs const &in) { return lit(!in.controlling.LineContactorsClosed); }},
    {&TDriverCab::i_conv_ovld, [](inputs const &in) { return lit(converter_overload(in)); }},
    {&TDriverCab::i_converter, [](inputs const &in) { return lit(in.controlling.ConverterOn); }},
    {&TDriverCab::i_converteroff, [](inputs const &in) { return lit(!in.controlling.ConverterOn); }},
    {&TDriverCab::i_converterb,
     [](inputs const &in) { return of_second(in, [](TVehiclePhysics const &m) { return m.ConverterOn; }); }},
    {&TDriverCab::i_converterboff,
     [](inputs const &in) { return of_second(in, [](TVehiclePhysics const &m) { return !m.ConverterOn; }); }},
    {&TDriverCab::i_diff_relay, [](inputs const &in) { return lit(!in.controlling.GroundRelayClosed); }},
    {&TDriverCab::i_diff_relay2,
     [](inputs const &in) { return of_second(in, [](TVehiclePhysics const &m) { return !m.GroundRelayClosed; }); }},
    {&TDriverCab::i_motor_ovld, [](inputs const &in) { return lit(in.controlling.MotorOverloadTrippedInUnit()); }},
    {&TDriverCab::i_brake_delay_r, [](inputs const &in) { return lit((in.occupied.BrakeDelayMode & 4) != 0); }},
    {&TDriverCab::i_mainbreaker, [](inputs const &in) { return lit(breaker_closed_or_held(in)); }},
    {&TDriverCab::i_mainbreakerb,
     [](inputs const &in) { return of_second(in, [](TVehiclePhysics const &m) { return m.LineBreakerClosed; }); }},
    {&TDriverCab::i_mainbreakeroff, [](inputs const &in) { return lit(!breaker_closed_or_held(in)); }},
    {&TDriverCab::i_mainbreakerboff,
     [](inputs const &in) { return of_second(in, [](TVehiclePhysics const &m) { return !m.LineBreakerClosed; }); }},
    // the hold count is the line breaker's interlock time still to run
    {&TDriverCab::i_mainbreakerready,
     [](inputs const &in) {
         // Needs the breaker neither closed nor held, so this lamp and the main breaker lamp are
         // never set together. An interlock time of exactly 0 already counts as ready.
         return lit(!in.controlling.LineBreakerClosed && in.cab.line_breaker_state != 2
                    && in.controlling.MainInitTimer <= 0.0);
     }},
    {&TDriverCab::i_mainbreakerblinking,
     [](inputs const &in) {
         // one blink a second
         bool const blink = in.controlling.MainInitTimer < 0.0 && scenario_clock::millisecond > 500;
         // A closed or held breaker gives a steady light. Otherwise the lamp is lit for
         // milliseconds 501 to 999 of each second, and only once the timer is below zero; at
         // exactly 0 it stays dark although the ready lamp is lit.
         return lit(breaker_closed_or_held(in) || blink);
     }},
    {&TDriverCab::i_vent_ovld, [](inputs const &in) { return lit((in.controlling.Damage & damage::ventilator) != 0); }},
    {&TDriverCab::i_resistors, [](inputs const &in) { return lit(resistors_in(in.controlling)); }},
    {&TDriverCab::i_no_resistors,
     [](inputs const &in) {
         // Not the same as negating resistors_in, which would also light this lamp with the
         // contactors open.
         return lit(in.controlling.LineContactorsClosedInUnit() && !in.controlling.ResistorsInCircuit);
     }},
    {&TDriverCab::i_no_resistors_b,
     [](inputs const &in) {
         return of_second(in, [](TVehiclePhysics const &m) { return m.LineContactorsClosed && !m.ResistorsInCircuit; });
     }},
    {&TDriverCab::i_highcurrent, [](inputs const &in) { return lit(in.controlling.OverloadRelayHighSelected()); }},
    {&TDriverCab::i_motorblowers,
     [](inputs const &in) {
         // One running blower of the two is enough.
         return lit(in.controlling.MotorBlowers[0].Active || in.controlling.MotorBlowers[1].Active);
     }},
    {&TDriverCab::i_coolingfans,
     [](inputs const &in) { return lit(in.controlling.WaterFanOn || in.controlling.WaterAuxFanOn); }},
    {&TDriverCab::i_tempomat, [](inputs const &in) { return lit(in.occupied.SpeedCtrlActive); }},
    {&TDriverCab::i_distancecounter, [](inputs const &in) { return lit(in.cab.distance_counter >= 0.0); }},
    {&TDriverCab::i_trainheating, [](inputs const &in) { return lit(in.controlling.HeatingActive); }},
    {&TDriverCab::i_security_aware, [](inputs const &in) { return lit(in.occupied.SafetySystem.AlerterTimedOut()); }},
    {&TDriverCab::i_security_cabsignal,
     [](inputs const &in) { return lit(in.occupied.SafetySystem.WarningLampLit()); }},
    {&TDriverCab::i_security_aware_cabsignal,
     [](inputs const &in) {
         auto const &safety = in.occupied.SafetySystem;
         return lit(safety.AlerterTimedOut() || safety.WarningLampLit());
     }},
    {&TDriverCab::i_door_left, [](inputs const &in) { return lit(door_open(in, cab_doors::side::left)); }},
    {&TDriverCab::i_door_right, [](inputs const &in) { return lit(door_open(in, cab_doors::side::right)); }},
    {&TDriverCab::i_departure_signal, [](inputs const &in) { return lit(in.occupied.DepartureSignalOn); }},
    {&TDriverCab::i_scnd, [](inputs const &in) { return lit(in.controlling.ScndNotchPos > 0); }},
    {&TDriverCab::i_scnd1, [](inputs const &in) { return lit(in.controlling.ScndNotchPos == 1); }},
    {&TDriverCab::i_scnd2, [](inputs const &in) { return lit(in.controlling.ScndNotchPos == 2); }},
    {&TDriverCab::i_scnd3, [](inputs const &in) { return lit(in.controlling.ScndNotchPos == 3); }},
    {&TDriverCab::i_scnd4, [](inputs const &in) { return lit(in.controlling.ScndNotchPos == 4); }},
    {&TDriverCab::i_braking, [](inputs const &in) { return lit(braking(in.occupied)); }},
    {&TDriverCab::i_brakingoff, [](inputs const &in) { return lit(!braking(in.occupied)); }},
    {&TDriverCab::i_dynamicbrake, [](inputs const &in) { return lit(in.controlling.DynamicBrakeActive); }},
    // the brake-delay setting's bits: 1 G, 2 P, 4 R
    {&TDriverCab::i_brakeprofileg, [](inputs const &in) { return lit(in.occupied.BrakeDelayMode == 1); }},
    {&TDriverCab::i_brakeprofilep, [](inputs const &in) { return lit(in.occupied.BrakeDelayMode == 2); }},
    {&TDriverCab::i_brakeprofiler, [](inputs const &in) { return lit((in.occupied.BrakeDelayMode & 4) != 0); }},
    {&TDriverCab::i_springbrakeactive, [](inputs const &in) { return lit(in.occupied.SpringBrakeActive); }},
    {&TDriverCab::i_springbrakeinactive, [](inputs const &in) { return lit(!in.occupied.SpringBrakeActive); }},
    {&TDriverCab::i_compressor, [](inputs const &in) { return lit(in.controlling.CompressorRunning); }},
    {&TDriverCab::i_compressorb,
     [](inputs const &in) { return of_second(in, [](TVehiclePhysics const &m) { return m.CompressorRunning; }); }},
    {&TDriverCab::i_compressoroff, [](inputs const &in) { return lit(!in.controlling.CompressorRunning); }},
    {&TDriverCab::i_compressorboff,
     [](inputs const &in) { return of_second(in, [](TVehiclePhysics const &m) { return !m.CompressorRunning; }); }},
    {&TDriverCab::i_fuelpumpoff, [](inputs const &in) { return lit(!in.controlling.FuelPump.Active); }},
    {&TDriverCab::i_resistorsb,
     [](inputs const &in) { return of_second(in, [](TVehiclePhysics const &m) { return resistors_in(m); }); }},
    {&TDriverCab::i_contactorsb,
     [](inputs const &in) { return of_second(in, [](TVehiclePhysics const &m) { return !m.LineContactorsClosed; }); }},
    {&TDriverCab::i_conv_ovldb,
     [](inputs const &in) {
         return of_second(in, [](TVehiclePhysics const &m) { return m.ConverterOverloadTripped; });
     }},
    {&TDriverCab::i_hvoltageb,
     [](inputs const &in) {
         return of_second(in, [](TVehiclePhysics const &m) { return m.PantographVoltage > 0.0; });
     }},
    {&TDriverCab::i_forward, [](inputs const &in) { return lit(in.controlling.ReverserPos > 0); }},
    {&TDriverCab::i_backward, [](inputs const &in) { return lit(in.controlling.ReverserPos < 0); }},
    // the end's light bits: 1 left, 4 upper, 0x10 right head-light, 2 left and 0x20 right marker
    {&TDriverCab::i_upperlight, [](inputs const &in) { return lit(end_light(in, false, 0x04)); }},
    {&TDriverCab::i_leftlight, [](inputs const &in) { return lit(end_light(in, false, 0x01)); }},
    {&TDriverCab::i_rightlight, [](inputs const &in) { return lit(end_light(in, false, 0x10)); }},
    {&TDriverCab::i_leftend, [](inputs const &in) { return lit(end_light(in, false, 0x02)); }},
    {&TDriverCab::i_rightend, [](inputs const &in) { return lit(end_light(in, false, 0x20)); }},
    {&TDriverCab::i_rearupperlight, [](inputs const &in) { return lit(end_light(in, true, 0x04)); }},
    {&TDriverCab::i_rearleftlight, [](inputs const &in) { return lit(end_light(in, true, 0x01)); }},
    {&TDriverCab::i_rearrightlight, [](inputs const &in) { return lit(end_light(in, true, 0x10)); }},
    {&TDriverCab::i_rearleftend, [](inputs const &in) { return lit(end_light(in, true, 0x02)); }},
    {&TDriverCab::i_rearrightend, [](inputs const &in) { return lit(end_light(in, true, 0x20)); }},
    {&TDriverCab::i_dashboardlight, [](inputs const &in) { return lit(in.cab.dashboard_light); }},
    {&TDriverCab::hardware_lamp1, [](inputs const &in) { return lit(in.cab.BrakingIndicator()); }},
    {&TDriverCab::hardware_lamp2, [](inputs const &in) { return lit(in.cab.TractionCurrentIndicator()); }},
    {&TDriverCab::i_timetablelight, [](inputs const &in) { return lit(in.cab.timetable_light); }},
};

// On keep the button is not touched at all, so it retains the state from the last pass that
// decided it.
void turn(TCabButton &button, lamp state) {
    if (state != lamp::keep) {
        button.Turn(state == lamp::on);
    }
}

// Decides the lamp states but does not step the lamps; update_lamps does that straight after. The
// occupied and the controlling mover are dereferenced unchecked, so both must exist when this
// runs.
void turn_lamps(TDriverCab &cab) {
    auto const *vehicle = cab.occupied_vehicle;
    auto const &occupied = *cab.occupied_mover;
    // Filled by position, so the values must follow the order of the members of inputs.
    // second_unit is asked afresh on each pass and picks up coupling changes.
    inputs const in{cab,
                    occupied,
                    *cab.controlling_mover(),
                    second_unit(cab),
                    vehicle != nullptr ? vehicle->Driver.get() : nullptr,
                    occupied.OccupiedCab < 0 ? 1 : 0};
    // Rows do not depend on each other or on their order, but two rows for the same button would
    // leave the later one in force.
    for (auto const &row : lamps) {
        turn(cab.*row.button, row.state(in));
    }
    // Lamp n follows universal switch n, lit above 0.5. The loop is bounded by the lamps, so there
    // must be at least as many switches.
    for (std::size_t n = 0; n < cab.i_universal.size(); ++n) {
        cab.i_universal[n].Turn(cab.universal[n].GetValue() > 0.5f);
    }
    cab.i_instrumentlight.Turn(cab.instrument_light);
}

} // namespace

// Passes target values to the gauges; step_member_gauges moves them. Both movers are dereferenced
// unchecked and must exist. There is no power test here: a gauge that needs power gets that only
// in its step.
void set_continuous_gauges(TDriverCab &cab) {
    auto const *vehicle = cab.occupied_vehicle;
    // The second unit is null and the front end a fixed 0, because no gauge row reads them. A new
    // row that does would need real values here, as turn_lamps supplies.
    inputs const in{cab, *cab.occupied_mover, *cab.controlling_mover(), nullptr,
                    vehicle != nullptr ? vehicle->Driver.get() : nullptr, 0};
    for (auto const &row : continuous_gauges) {
        auto &gauge = cab.*row.gauge;
        // A gauge without a submodel is skipped before its row function is called, so nothing is
        // computed for instruments the cab does not have.
        if (gauge.SubModel != nullptr) {
            gauge.UpdateValue(row.value(in));
        }
    }
}

// Takes a reference, so the null that second_unit may return has to be ruled out before the call.
void set_second_unit_gauges(TDriverCab &cab, TVehiclePhysics const &second) {
    // The position in this array is the meter number handed to MeterCurrent: 0 goes to hvbcurrent
    // and 3 to hvbcurrent3. Reordering the entries would swap the readings.
    std::array<TCabGauge *, 4> const currents{&cab.hvbcurrent, &cab.hvbcurrent1, &cab.hvbcurrent2, &cab.hvbcurrent3};
    for (int meter = 0; meter < 4; ++meter) {
        auto &gauge = *currents[static_cast<std::size_t>(meter)];
        if (gauge.SubModel != nullptr) {
            gauge.UpdateValue(static_cast<float>(second.MeterCurrent(meter)));
        }
    }
    if (cab.water1tempb.SubModel != nullptr) {
        cab.water1tempb.UpdateValue(static_cast<float>(second.WaterTemperature));
    }
    if (cab.oilpressb.SubModel != nullptr) {
        cab.oilpressb.UpdateValue(static_cast<float>(second.OilPressure));
    }
}

// The member list is included inside the function body, and its entries expand through the macros
// defined here into one Update per gauge. A gauge added to the list is thus stepped without a
// change here.
void step_member_gauges(TDriverCab &cab, bool power) {
// The keyword decides at compile time whether a gauge gets the real power state or a constant
// true. This is not a template, so the branch skipped for clock hands is still compiled and their
// names must be members of the cab.
#define ZQ_CAB_GAUGE(member, keyword, table)                                                                           \
    if constexpr (!is_clock_hand(#member)) {                                                                           \
        constexpr bool needs_power = gauge_needs_power(keyword);                                                       \
        cab.member.Update(needs_power ? power : true);                                                                 \
    }
// Arrays are stepped as powered whatever the power state is.
#define ZQ_CAB_GAUGE_ARRAY(member, count, first, prefix, suffix, table)                                                \
    for (auto &gauge : cab.member) {                                                                                   \
        gauge.Update(true);                                                                                            \
    }
#include "cab/cab_members.def"
}

// Without power the rows are not evaluated, so the movers are not touched and the buttons keep
// their last decided state, while Update is still called with false. With power the states are
// decided first, so that the steps below already work with this pass's values.
void update_lamps(TDriverCab &cab, bool power) {
    if (power) {
        turn_lamps(cab);
    }
// The same member list as for the gauges, expanded here through the lamp macros. Lamps without a
// row in the table are stepped too, with whatever state they already hold.
#define ZQ_CAB_LAMP(member, keyword) cab.member.Update(power);
#define ZQ_CAB_LAMP_ARRAY(member, count, first, prefix, suffix)                                                        \
    for (auto &lamp : cab.member) {                                                                                    \
        lamp.Update(power);                                                                                            \
    }
// Lamps listed without a keyword are stepped just like the others.
#define ZQ_CAB_LAMP_NOKEY(member) cab.member.Update(power);
#include "cab/cab_members.def"
    // Also reached without power, so the light is told that the supply is gone although turn_lamps
    // did not run.
    cab.i_instrumentlight.Update(power);
}

} // namespace cab_sources
