// TDriverCab::ExportState: the cab's state as the ordered named values a screen script receives.
#include "cab/driver_cab.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "cab/cab_sources.h"
#include "core/scenario_time.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "physics/brake_est.h"
#include "physics/physics_types.h"
#include "physics/pneumatics.h"
#include "physics/vehicle_physics.h"
#include "scripting/python_value_set.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace {

// Also the number of unit rows sent on each export, however few units the train has, and the cap
// on unit_no.
constexpr int unit_count = 8;
constexpr int vehicle_count = 20;
constexpr int inverter_vehicle_count = 8;
// Not a limit on inverters: add_vehicle_inverters calls inverter_names for the thirteenth and
// later ones.
constexpr int named_inverters = 12; // per vehicle; names beyond are built when met

// ---------------------------------------------------------------- key names, built once

std::string numbered(std::string_view prefix, int n, std::string_view suffix = {}) {
    // For example "eimp_c", 3 and "_" give "eimp_c3_".
    std::string name(prefix);
    name += std::to_string(n);
    name += suffix;
    return name;
}

// Names keep the order of the suffixes, so a value is matched to its name by index alone.
// Reordering a suffix table without its values would send them under wrong keys.
template <std::size_t N>
std::array<std::string, N> suffixed(std::string const &prefix, std::array<std::string_view, N> const &suffixes) {
    std::array<std::string, N> names;
    for (std::size_t k = 0; k < N; ++k) {
        names[k] = prefix + std::string(suffixes[k]);
    }
    return names;
}

// The order must match the columns of induction_motor_table from row 1 on, because add_table_row
// pairs them by index.
constexpr std::array<std::string_view, 10> traction_suffixes{"fr", "frt", "frb", "pr", "prt", "prb", "im", "vm",
                                                             "ihv", "uhv"};
// Belongs to row 0 of the same table, with the same number of columns as the unit rows.
constexpr std::array<std::string_view, 10> train_traction_suffixes{"fd", "fdt", "fdb", "pd", "pdt",
                                                                   "pdb", "itothv", "1", "2", "3"};
// The order must match the row built in add_diesel_values.
constexpr std::array<std::string_view, 10> diesel_suffixes{"enrot", "nrot", "fill_des", "fill_real", "clutch_des",
                                                           "clutch_real", "water_temp", "oil_press", "engine_temp",
                                                           "retarder_fill"};
// These four small tables are addressed by fixed index in add_unit_states, add_compressors and
// add_vehicle_inverters, so a new suffix belongs at the end, with a value added there.
constexpr std::array<std::string_view, 6> unit_state_suffixes{"_ms", "_cv", "_fuse", "_batt", "_conv", "_heat"};
constexpr std::array<std::string_view, 4> unit_pneumatic_suffixes{"_pf", "_pr", "_comp_a", "_comp_w"};
constexpr std::array<std::string_view, 3> compressor_suffixes{"_allow", "_work", "_car_no"};
constexpr std::array<std::string_view, 3> inverter_suffixes{"_act", "_error", "_allow"};
// Matches the order of values in a train_table row; add_train_brakes copies them one to one.
constexpr std::array<std::string_view, 7> pressure_suffixes{"bc", "bp", "sp", "cp", "rp", "mass", "spring"};
constexpr std::array<std::string_view, 2> spring_suffixes{"spring_active", "spring_shutoff"};

// build_key_names fills these fields by position, so their order here and in its list must change
// together.
struct vehicle_door_names {
    std::string doors, left, right, step_left, step_right, count, code, name, slip;
};

// Holding the finished strings spares each export from building some hundreds of names again. The
// outer index of the numbered arrays is the number in the name less one, except for universal,
// which counts from 0.
struct key_names {
    std::array<std::string, 10> train_traction;
    std::array<std::array<std::string, 10>, unit_count> traction;
    std::array<std::array<std::string, 10>, unit_count> diesel;
    std::array<std::array<std::string, 6>, unit_count> unit_states;
    std::array<std::array<std::string, 4>, unit_count> unit_pneumatics;
    std::array<std::array<std::string, 3>, vehicle_count> compressors; // the walk holds at most 20
    std::array<std::string, inverter_vehicle_count> inverter_counts;
    std::array<std::array<std::array<std::string, 3>, named_inverters>, inverter_vehicle_count> inverters;
    std::array<std::array<std::string, 7>, vehicle_count> pressures;
    std::array<std::array<std::string, 2>, vehicle_count> springs;
    std::array<vehicle_door_names, vehicle_count> doors;
    std::array<std::string, 10> universal;
};

std::array<std::string, 3> inverter_names(int vehicle, int inverter) {
    // Vehicle 2 and inverter 5 give "eimp_c2_inv5_act", "eimp_c2_inv5_error" and
    // "eimp_c2_inv5_allow".
    return suffixed(numbered("eimp_c", vehicle, "_inv") + std::to_string(inverter), inverter_suffixes);
}

key_names build_key_names() {
    key_names names;
    names.train_traction = suffixed(std::string("eimp_t_"), train_traction_suffixes);
    for (int n = 1; n <= unit_count; ++n) {
        auto const u = static_cast<std::size_t>(n - 1);
        names.traction[u] = suffixed(numbered("eimp_c", n, "_"), traction_suffixes);
        names.diesel[u] = suffixed(numbered("diesel_param_", n, "_"), diesel_suffixes);
        // No underscore after the number here, since these suffixes bring their own: unit 1 gives
        // "eimp_c1_ms", beside "eimp_c1_fr" from the traction names.
        names.unit_states[u] = suffixed(numbered("eimp_c", n), unit_state_suffixes);
        names.unit_pneumatics[u] = suffixed(numbered("eimp_u", n), unit_pneumatic_suffixes);
    }
    for (int m = 1; m <= inverter_vehicle_count; ++m) {
        auto const v = static_cast<std::size_t>(m - 1);
        names.inverter_counts[v] = numbered("eimp_c", m, "_invno");
        for (int k = 1; k <= named_inverters; ++k) {
            names.inverters[v][static_cast<std::size_t>(k - 1)] = inverter_names(m, k);
        }
    }
    for (int n = 1; n <= vehicle_count; ++n) {
        auto const v = static_cast<std::size_t>(n - 1);
        auto const number = std::to_string(n);
        names.compressors[v] = suffixed(numbered("compressors_", n), compressor_suffixes);
        names.pressures[v] = suffixed(numbered("eimp_pn", n, "_"), pressure_suffixes);
        names.springs[v] = suffixed(numbered("brakes_", n, "_"), spring_suffixes);
        // The code, car_name and slip keys share the row with the doors because add_train_doors
        // sends them together.
        names.doors[v] = {"doors_" + number,      "doors_l_" + number, "doors_r_" + number,
                          "doorstep_l_" + number, "doorstep_r_" + number, "doors_no_" + number,
                          "code_" + number,       "car_name" + number, "slip_" + number};
    }
    for (int n = 0; n < 10; ++n) {
        names.universal[static_cast<std::size_t>(n)] = numbered("universal", n);
    }
    return names;
}

key_names const &key_table() {
    // Built on the first call and kept until the program ends, so callers may hold references into
    // it. The language makes this initialisation safe when several threads make the first call.
    static key_names const names = build_key_names();
    return names;
}

// ---------------------------------------------------------------- what the steps read

struct sources {
    // These references are valid for one ExportState call only. ExportState has ruled out null for
    // them beforehand, so driver is the one member that needs a test.
    TDriverCab const &cab;
    TDynamicObject &vehicle;
    TVehiclePhysics const &occupied;
    TVehiclePhysics const &controlling;
    TVehiclePhysics const &unit; // the pantographs' mover; the controlling one without a unit
    TAutoDriver const *driver;
    int front_end; // the vehicle end the occupied cab looks out of
};

bool main_init(TVehiclePhysics const &mover) {
    // True only while the timer is running: with MainInitTime 4, a timer of 2 counts, while 0 and
    // 4 do not.
    return mover.MainInitTimer > 0.0 && mover.MainInitTimer < mover.MainInitTime;
}

bool main_ready(sources const &in) {
    auto const &mover = in.controlling;
    // Only the lowest failure bit blocks readiness; other bits are ignored here. As the timer must
    // also be at or below 0, main_ready and main_init are never true together.
    bool const blocked = (mover.FailureFlags & 1) != 0;
    return !blocked && in.cab.line_voltage > 0.f && mover.MainInitTimer <= 0.0;
}

bool converter_overload(sources const &in) {
    // A driver's flag takes precedence; the mover's own is used only when the vehicle has none.
    return in.driver != nullptr ? in.driver->ConverterOverload : in.controlling.ConverterOverloadTripped;
}

// The outer light words of the train's two ends; without a train the vehicle's own.
std::array<int, 2> train_end_lights(sources const &in) {
    int first_end = 0;
    int last_end = 1;
    auto *first = in.vehicle.ConsistEndFrom(first_end, coupling::mechanical);
    auto *last = in.vehicle.ConsistEndFrom(last_end, coupling::mechanical);
    std::array<int, 2> lights = in.occupied.EndLights; // a ring has no ends
    // Both ends must be found and have physics; if one is missing, the pair stays the occupied
    // vehicle's own rather than a mix of two sources.
    if (first != nullptr && last != nullptr && first->Physics != nullptr && last->Physics != nullptr) {
        lights = {first->Physics->EndLights[static_cast<std::size_t>(first_end)],
                  last->Physics->EndLights[static_cast<std::size_t>(last_end)]};
    }
    // Puts the end ahead of the occupied cab at index 0, so the caller can send index 0 as front.
    // The swap applies to the fallback pair as well.
    if (in.occupied.OccupiedCab < 0) {
        std::swap(lights[0], lights[1]);
    }
    return lights;
}

// Only these two valve classes keep an impulse chamber of their own.
bool indirect_braking(TVehiclePhysics const &mover) {
    auto const *brake = mover.Brake.get();
    // typeid compares the exact class, so a class derived from one of these two is turned away
    // too. The null test has to come first because typeid needs an object to look at.
    if (brake == nullptr || (typeid(*brake) != typeid(TLSt) && typeid(*brake) != typeid(TEStED))) {
        return false;
    }
    // One cast serves both classes, which relies on TEStED being derived from TLSt.
    auto const &chamber = static_cast<TLSt const &>(*brake).ImpulseChamber;
    // A valve without a chamber reports no braking, and so does one at or below 0.2.
    return chamber != nullptr && chamber->Pressure() > 0.2;
}

int radio_channel(TAutoDriver const *driver) {
    return driver != nullptr ? driver->RadioChannel : 1;
}

float light_level() {
    auto const &settings = global_settings();
    // Only overcast above 1 darkens the result: a light level of 0.8 with overcast 1.3 gives 0.5,
    // while with overcast 0.7 it stays 0.8.
    double const excess_cover = std::max(0.0, static_cast<double>(settings.overcast) - 1.0);
    return static_cast<float>(settings.light_level - excess_cover);
}

void reserve(python_value_set &values) {
    // Room is added on top of the current size because the caller may hand over a set that already
    // holds values. The figures do not limit anything; they save repeated growth during the
    // export.
    values.floats.reserve(values.floats.size() + 360);
    values.ints.reserve(values.ints.size() + 110);
    values.bools.reserve(values.bools.size() + 320);
    values.texts.reserve(values.texts.size() + 42);
}

// ---------------------------------------------------------------- step 1: the cab and its vehicle

void add_cab_state(python_value_set &values, sources const &in) {
    // Battery, brake and lamp values come from the occupied mover, traction and compressor values
    // from the controlling one. These may be different vehicles, so the source of each value
    // matters.
    auto const &occupied = in.occupied;
    auto const &controlling = in.controlling;
    auto const &cab = in.cab;
    values.add_text("name", in.vehicle.Name);
    values.add_int("cab", occupied.OccupiedCab);
    values.add_int("cabactive", occupied.ActiveCab);
    values.add_bool("master", occupied.CabActivated);
    values.add_bool("battery", occupied.Battery);
    values.add_bool("linebreaker", controlling.LineBreakerClosed);
    values.add_bool("main_init", main_init(controlling));
    values.add_bool("main_ready", main_ready(in));
    values.add_bool("converter", controlling.ConverterOn);
    values.add_bool("converter_overload", converter_overload(in));
    values.add_bool("compress", controlling.CompressorRunning);
    values.add_bool("pant_compressor", in.unit.AuxCompressorOn);
    // front_end is 1 when OccupiedCab is negative and 0 otherwise, so front and rear change places
    // when the driver changes cabs.
    values.add_int("lights_front", occupied.EndLights[static_cast<std::size_t>(in.front_end)]);
    values.add_int("lights_rear", occupied.EndLights[static_cast<std::size_t>(1 - in.front_end)]);
    values.add_bool("lights_compartments", occupied.CompartmentLightsLit);
    auto const train_lights = train_end_lights(in);
    values.add_int("lights_train_front", train_lights[0]);
    values.add_int("lights_train_rear", train_lights[1]);
    values.add_int("direction", controlling.ReverserPos);
    values.add_int("mainctrl_pos", controlling.MainCtrlPos);
    values.add_int("main_ctrl_actual_pos", controlling.NotchPos);
    values.add_int("scndctrl_pos", controlling.ScndCtrlPos);
    values.add_int("scnd_ctrl_actual_pos", controlling.ScndNotchPos);
    values.add_float("brakectrl_pos", occupied.BrakeHandlePosReal);
    values.add_float("localbrake_pos", occupied.IndependentBrakePos);
    values.add_float("new_speed", occupied.SpeedCtrlStepTarget);
    values.add_float("speedctrl", occupied.SpeedCtrlValue);
    values.add_float("speedctrlpower", occupied.SpeedCtrlPower);
    values.add_bool("speedctrlactive", occupied.SpeedCtrlActive);
    values.add_bool("speedctrlstandby", occupied.SpeedCtrlStandby);
    values.add_bool("manual_brake", occupied.HandBrakePos > 0);
    // Either sign is enough: pressure still present after the handle is released, or a handle
    // already moved before pressure has built up.
    values.add_bool("dir_brake", occupied.LocalBrakePressure > 0.2 || occupied.IndependentBrakePos > 0.01);
    values.add_bool("indir_brake", indirect_braking(occupied));
    values.add_bool("emergency_brake", occupied.EmergencyBrakeFlag);
    values.add_int("brake_delay_flag", occupied.BrakeDelayMode);
    values.add_int("brake_op_mode_flag", occupied.BrakeOpMode);
    values.add_bool("ca", occupied.SafetySystem.AlerterTimedOut());
    values.add_bool("shp", occupied.SafetySystem.WarningLampLit());
    values.add_float("distance_counter", cab.distance_counter);
    values.add_float("pantpress", std::abs(in.unit.PantographPressure));
    auto const &names = key_table();
    // the third universal control leads, as the screen scripts expect it
    values.add_bool(names.universal[3], cab.universal[3].GetValue() > 0.5f);
    for (std::size_t n = 0; n < names.universal.size(); ++n) {
        // Index 3 was sent ahead of the loop; without this test its key would be added twice.
        if (n != 3) {
            values.add_bool(names.universal[n], cab.universal[n].GetValue() > 0.5f);
        }
    }
    values.add_bool("radio", occupied.RadioOn);
    values.add_int("radio_channel", radio_channel(in.driver));
    values.add_float("radio_volume", global_settings().sound_volume_radio);
    values.add_bool("door_lock", occupied.DoorLockOn);
    values.add_bool("door_step", occupied.DoorStepOn);
    values.add_bool("door_permit_left", cab.door_permit_left);
    values.add_bool("door_permit_right", cab.door_permit_right);
    // Sent without its sign, so -40 arrives as 40; the motor current below is treated the same
    // way.
    values.add_float("velocity", std::abs(occupied.SpeedKmh));
    values.add_float("tractionforce", controlling.TractionForce);
    values.add_bool("slipping_wheels", controlling.WheelSlip);
    values.add_bool("sanding", controlling.Sanding);
    values.add_float("odometer", occupied.Odometer);
    values.add_float("traction_voltage", cab.line_voltage);
    values.add_float("voltage", occupied.BatteryVoltage);
    values.add_float("im", std::abs(controlling.MotorCurrent));
    values.add_bool("fuse", controlling.MotorOverloadTripped);
    values.add_bool("epfuse", occupied.EpBrakeControlOn);
}

// ---------------------------------------------------------------- steps 2 and 3: traction, units

void add_table_row(python_value_set &values, std::array<std::string, 10> const &names,
                   std::array<float, 10> const &row) {
    for (std::size_t k = 0; k < names.size(); ++k) {
        values.add_float(names[k], row[k]);
    }
}

void add_diesel_values(python_value_set &values, std::array<std::string, 10> const &names,
                       TVehiclePhysics const *unit) {
    // Starts as zeros, so a unit slot without a vehicle still sends all its keys, each with 0.
    std::array<double, 10> row{};
    if (unit != nullptr) {
        // the engine keeps one fill: the wanted and the real one are the same value
        row = {unit->EngineSpeed * 60.0,      std::abs(unit->WheelRevs) * 60.0, unit->EngineFill,
               unit->EngineFill,              unit->ClutchTarget,               unit->ClutchEngagement,
               unit->WaterTemperature,        unit->OilPressure,                unit->EngineTemperature,
               unit->RetarderFill};
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        values.add_float(names[k], row[k]);
    }
}

void add_unit_states(python_value_set &values, key_names const &names, std::size_t u, TVehiclePhysics const *unit) {
    auto const &states = names.unit_states[u];
    auto const &pneumatics = names.unit_pneumatics[u];
    // Each value tests this before touching unit, so an empty slot reads no pointer and reports
    // false or 0.
    bool const here = unit != nullptr;
    values.add_bool(states[0], here && unit->LineBreakerClosed);
    values.add_float(states[1], here ? unit->BatteryVoltage : 0.0);
    values.add_bool(states[2], here && unit->MotorOverloadTripped);
    values.add_bool(states[3], here && unit->Battery);
    values.add_bool(states[4], here && unit->ConverterOn);
    values.add_bool(states[5], here && unit->HeatingActive);
    values.add_bool(pneumatics[0], here && unit->Pantographs[0].Raised);
    values.add_bool(pneumatics[1], here && unit->Pantographs[1].Raised);
    values.add_bool(pneumatics[2], here && unit->CompressorAllow);
    values.add_bool(pneumatics[3], here && unit->CompressorRunning);
}

struct train_walk {
    // Only the first count entries are filled. The steps below use their Physics without a test,
    // so the walk has to supply vehicles that have it.
    cab_sources::train_vehicles vehicles{};
    int count = 0;
};

bool powered(TVehiclePhysics const &mover) {
    // Shared by the unit list and by power_no, so both use the same idea of a powered vehicle.
    return mover.PWR > 1.0;
}

void add_units(python_value_set &values, TDriverCab const &cab, train_walk const &walk) {
    auto const &names = key_table();
    add_table_row(values, names.train_traction, cab.induction_motor_table[0]);
    std::array<TVehiclePhysics const *, unit_count> units{};
    std::size_t found = 0;
    // Ends early once the eight slots are taken; powered vehicles after that get no unit rows but
    // still count in power_no.
    for (int n = 0; n < walk.count && found < units.size(); ++n) {
        auto const *mover = walk.vehicles[static_cast<std::size_t>(n)]->Physics.get();
        if (powered(*mover)) {
            // Slots are filled without gaps: powered vehicles at places 1 and 4 of the walk become
            // units 1 and 2.
            units[found++] = mover;
        }
    }
    for (std::size_t u = 0; u < units.size(); ++u) {
        // Row 0 was sent above for the whole train, so unit slot u reads row u + 1.
        add_table_row(values, names.traction[u], cab.induction_motor_table[u + 1]);
        add_diesel_values(values, names.diesel[u], units[u]);
        add_unit_states(values, names, u, units[u]);
    }
}

// ---------------------------------------------------------------- steps 4 and 5: compressors, inverters

void add_compressors(python_value_set &values, train_walk const &walk) {
    auto const &names = key_table().compressors;
    int count = 0;
    // Counted in a pass of its own because the total is sent ahead of the individual entries.
    for (int n = 0; n < walk.count; ++n) {
        count += walk.vehicles[static_cast<std::size_t>(n)]->Physics->CompressorSpeed > 0.0 ? 1 : 0;
    }
    values.add_int("compressors_no", count);
    std::size_t next = 0;
    for (int n = 0; n < walk.count; ++n) {
        auto const &mover = *walk.vehicles[static_cast<std::size_t>(n)]->Physics;
        // The exact opposite of the test in the counting pass, so the number of entries sent
        // agrees with compressors_no.
        if (mover.CompressorSpeed <= 0.0) {
            continue;
        }
        // Entries are numbered by compressor, not by vehicle. With compressors on vehicles 1 and
        // 4, the second entry is compressors_2 and its car number is 4. The index stays within the
        // names because the walk is no longer than the array.
        auto const &keys = names[next++];
        values.add_bool(keys[0], mover.CompressorAllow);
        values.add_bool(keys[1], mover.CompressorRunning);
        values.add_int(keys[2], n + 1);
    }
}

void add_vehicle_inverters(python_value_set &values, int m, TVehiclePhysics const &mover) {
    auto const &names = key_table();
    auto const v = static_cast<std::size_t>(m - 1);
    // The full number is sent, and the loop below sends an entry for each inverter, including
    // those past the prepared names.
    values.add_int(names.inverter_counts[v], static_cast<int>(mover.Inverters.size()));
    for (std::size_t k = 0; k < mover.Inverters.size(); ++k) {
        auto const &inverter = mover.Inverters[k];
        // Held by value, since inverter_names returns a temporary.
        auto const keys = k < named_inverters ? names.inverters[v][k] : inverter_names(m, static_cast<int>(k) + 1);
        values.add_bool(keys[0], inverter.Working);
        values.add_bool(keys[1], inverter.Failed);
        // The sense is reversed: an inverter that is cut out is sent as not allowed.
        values.add_bool(keys[2], !inverter.CutOut);
    }
}

// From the consist's end on the occupied cab's side, over control couplings.
void add_inverters(python_value_set &values, sources const &in) {
    int out = in.occupied.OccupiedCab < 0 ? 1 : 0;
    TDynamicObject *vehicle = in.vehicle.ConsistEndFrom(out, coupling::control);
    // From here on it names the side by which the walk leaves each vehicle, away from the end it
    // started at.
    out = 1 - out;
    int m = 0;
    // a ring of vehicles ends after as many steps as there are vehicles
    std::size_t const limit = std::max<std::size_t>(1, simulation::vehicles().size());
    for (std::size_t step = 0; vehicle != nullptr && m < inverter_vehicle_count && step < limit; ++step) {
        auto const *mover = vehicle->Physics.get();
        if (mover == nullptr) {
            break;
        }
        // Only vehicles with more than one inverter take a number. A consist with 3, 1 and 2
        // inverters sends the first vehicle as 1 and the third as 2. The number is raised before
        // the call, as names count from 1.
        if (mover->Inverters.size() > 1) {
            add_vehicle_inverters(values, ++m, *mover);
        }
        // A neighbour joined without the control bit is not part of this walk, so the search ends
        // here even if more vehicles follow.
        if ((mover->Couplers[static_cast<std::size_t>(out)].CouplingBits & coupling::control) == 0) {
            break;
        }
        vehicle = vehicle->Neighbour(out);
    }
}

// ---------------------------------------------------------------- steps 6 to 8: the train table

void add_train_brakes(python_value_set &values, TDriverCab const &cab) {
    auto const &names = key_table();
    using row = TDriverCab::train_row;
    // All twenty rows are sent on each export, so a script finds the same keys for a short train
    // as for a long one; rows from train_rows on carry 0 and false.
    for (std::size_t n = 0; n < vehicle_count; ++n) {
        bool const here = static_cast<int>(n) < cab.train_rows;
        // The reference is taken for absent rows as well, so train_table needs at least
        // vehicle_count entries; their contents are left out by the test on here.
        auto const &entry = cab.train_table[n];
        for (std::size_t k = 0; k < names.pressures[n].size(); ++k) {
            values.add_float(names.pressures[n][k], here ? entry.values[k] : 0.f);
        }
        values.add_bool(names.springs[n][0], here && entry.states[row::spring_active]);
        values.add_bool(names.springs[n][1], here && entry.states[row::spring_shutoff]);
    }
}

void add_train_counts(python_value_set &values, train_walk const &walk) {
    int power = 0;
    for (int n = 0; n < walk.count; ++n) {
        power += powered(*walk.vehicles[static_cast<std::size_t>(n)]->Physics) ? 1 : 0;
    }
    values.add_int("car_no", walk.count);
    values.add_int("power_no", power);
    // With ten powered vehicles power_no is 10 but unit_no 8, the number of units that have rows
    // of their own.
    values.add_int("unit_no", std::min(power, unit_count));
}

void add_train_doors(python_value_set &values, TDriverCab const &cab) {
    auto const &names = key_table();
    using row = TDriverCab::train_row;
    for (std::size_t n = 0; n < vehicle_count; ++n) {
        bool const here = static_cast<int>(n) < cab.train_rows;
        auto const &entry = cab.train_table[n];
        auto const &keys = names.doors[n];
        // Wraps the test for a present row, so a state of a row past the train's end reads as
        // false in each place that uses it.
        auto const state = [&](int index) { return here && entry.states[static_cast<std::size_t>(index)]; };
        values.add_bool(keys.doors, state(row::doors));
        values.add_bool(keys.left, state(row::doors_left));
        values.add_bool(keys.right, state(row::doors_right));
        values.add_bool(keys.step_left, state(row::doorstep_left));
        values.add_bool(keys.step_right, state(row::doorstep_right));
        // the sides whose doors stand open
        values.add_int(keys.count, (state(row::doors_left) ? 1 : 0) + (state(row::doors_right) ? 1 : 0));
        // Absent rows send empty texts, keeping the number and order of text values the same for
        // any train length.
        values.add_text(keys.code, here ? entry.text : std::string());
        values.add_text(keys.name, here ? entry.text2 : std::string());
        values.add_bool(keys.slip, state(row::slip));
    }
}

// ---------------------------------------------------------------- steps 9 and 10: driver, world

void add_driver(python_value_set &values, TAutoDriver const &driver) {
    values.add_float("velocity_desired", driver.VelDesired());
    values.add_float("velroad", driver.VelRoad());
    values.add_float("vellimitlast", driver.VelLimitLast());
    values.add_float("velsignallast", driver.VelSignalLast());
    values.add_float("velsignalnext", driver.VelSignalNext());
    values.add_float("velnext", driver.VelNext());
    values.add_float("actualproximitydist", driver.ActualProximityDist());
    // The timetable adds its values in the middle of this list; moving the call changes the order
    // in which the script receives them.
    driver.Timetable().ExportValues(values);
    values.add_bool("train_atpassengerstop", driver.AtPassengerStop());
    values.add_float("train_length", driver.TrainLength());
}

void add_world(python_value_set &values) {
    auto const &settings = global_settings();
    values.add_text("scenario", settings.sceneryfile);
    values.add_int("hours", scenario_clock::hour);
    values.add_int("minutes", scenario_clock::minute);
    values.add_int("seconds", scenario_clock::second);
    values.add_float("air_temperature", settings.scenario_weather_temperature);
    values.add_float("light_level", light_level());
}

} // namespace

python_value_set *TDriverCab::ExportState(python_value_set &values) const {
    auto const *controlling = controlling_mover();
    // Checked before anything is added, so a null result means the caller's set is unchanged.
    if (occupied_vehicle == nullptr || occupied_mover == nullptr || controlling == nullptr) {
        return nullptr;
    }
    auto const *unit = unit_mover != nullptr ? unit_mover : controlling;
    sources const in{*this,
                     *occupied_vehicle,
                     *occupied_mover,
                     *controlling,
                     *unit,
                     occupied_vehicle->Driver.get(),
                     occupied_mover->OccupiedCab < 0 ? 1 : 0};
    train_walk walk;
    // Walked once, ahead of all steps, because units, compressors and counts must describe the
    // same list of vehicles.
    walk.count = cab_sources::walk_train(*this, walk.vehicles);
    reserve(values);
    // The order of these calls is the order of the values in the set, so a new step in the middle
    // shifts everything after it.
    add_cab_state(values, in);
    add_units(values, *this, walk);
    add_compressors(values, walk);
    add_inverters(values, in);
    add_train_brakes(values, *this);
    add_train_counts(values, walk);
    add_train_doors(values, *this);
    // Without a driver these keys are missing altogether, unlike absent units and train rows,
    // which are sent with zeros.
    if (in.driver != nullptr) {
        add_driver(values, *in.driver);
    }
    add_world(values);
    // The same set the caller passed in, so the returned pointer gives no ownership and lives only
    // as long as that set.
    return &values;
}
