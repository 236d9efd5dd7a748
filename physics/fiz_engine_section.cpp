// Vehicle physics file: the engine section "Engine:".
#include <algorithm>
#include <string>
#include <utility>

#include "core/logs.h"
#include "core/parser_numbers.h"
#include "core/utilities.h"
#include "physics/fiz_reader.h"
#include "physics/fiz_sections.h"
#include "physics/fiz_values.h"
#include "physics/physics_names.h"
#include "physics/vehicle_physics.h"

namespace {

// The count read from the file sizes the Inverters vector, so it is bounded before it is used for
// that.
constexpr int max_inverters = 64;

// Engine speeds are given per minute and kept per second.
void read_per_minute(double &field, char const *key, std::string const &line, char const *default_text = "") {
    // The division follows the read, so a default text has to be given per minute as well. A value
    // of 600 in the file is kept as 10.
    fiz_read_double(field, key, line, default_text);
    field /= 60.0;
}

// "a:b", the teeth of the two gears.
void read_transmission(TVehiclePhysics &vehicle, std::string const &line) {
    std::string const value = fiz_value_of_key("Trans", line);
    // Without a "Trans" value the function ends here, so TransEff is not read either.
    if (value.empty()) {
        return;
    }
    auto const pieces = split_string(value, ':');
    // A wrong number of pieces is reported but does not always stop the reading: "18:72:5" gives a
    // message and still uses 18 and 72, while "18" alone leaves the three transmission members
    // untouched.
    if (pieces.size() != 2) {
        report_error("Wrong transmition definition: " + value, log_types::generic);
    }
    if (pieces.size() >= 2) {
        vehicle.TransFirst = token_to_int(pieces[0]);
        vehicle.TransSecond = token_to_int(pieces[1]);
        // The ratio is the second gear over the first: "18:72" gives 72 / 18 = 4.0. The cast keeps
        // the fraction that integer division would drop, and a first gear below 1 gives a ratio of
        // 1.0 instead of a division by zero.
        vehicle.TransRatio =
            vehicle.TransFirst >= 1 ? static_cast<double>(vehicle.TransSecond) / vehicle.TransFirst : 1.0;
    }
    fiz_read_double(vehicle.TransEff, "TransEff", line, "");
}

void read_series_motor(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_double(vehicle.Volt, "Volt", line, "");
    fiz_read_double(vehicle.WindingRes, "WindingRes", line, "");
    // A winding resistance of exactly zero is replaced by a small one, so a zero never remains in
    // the member after this section.
    if (vehicle.WindingRes == 0.0) {
        vehicle.WindingRes = 0.01;
    }
    read_per_minute(vehicle.nmax, "nmax", line);
}

void read_inverter_count(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_int(vehicle.InvNo, "InvNo", line, "");
    // The message is built from the text in the file and comes before the clamp, so it shows what
    // was written there: "100" is quoted as 100 and then held at 64, and -3 becomes 0.
    if (vehicle.InvNo < 0 || vehicle.InvNo > max_inverters) {
        report_bad_vehicle("value \"" + fiz_value_of_key("InvNo", line) + "\" of key \"InvNo\" is outside 0 to " +
                           std::to_string(max_inverters));
        vehicle.InvNo = std::clamp(vehicle.InvNo, 0, max_inverters);
    }
}

void read_induction_motor(TVehiclePhysics &vehicle, std::string const &line) {
    vehicle.RVentnmax = 1.0;
    // The first element is spelled out as std::pair to fix the element type, and the braces after
    // it are converted to that type. The fields of one list must therefore share one type; a float
    // or int field needs a list or a read of its own.
    for (auto [field, key] : {std::pair{&vehicle.Volt, "Volt"}, {&vehicle.dfic, "dfic"}, {&vehicle.dfmax, "dfmax"},
             {&vehicle.p, "p"}, {&vehicle.cfu, "cfu"}, {&vehicle.cim, "cim"}, {&vehicle.icif, "icif"},
             {&vehicle.Uzmax, "Uzmax"}, {&vehicle.Uzh, "Uzh"}, {&vehicle.DU, "DU"}, {&vehicle.I0, "I0"},
             {&vehicle.fcfu, "fcfu"}}) {
        fiz_read_double(*field, key, line, "");
    }
    // The default of fcfuH is the text of fcfu, so fcfu must already have been read by the loop
    // above.
    fiz_read_double(vehicle.fcfuH, "fcfuH", line, to_string_double(vehicle.fcfu));
    for (auto [field, key] : {std::pair{&vehicle.F0, "F0"}, {&vehicle.a1, "a1"}, {&vehicle.Pmax, "Pmax"},
             {&vehicle.Fh, "Fh"}, {&vehicle.Ph, "Ph"}, {&vehicle.Vh0, "Vh0"}, {&vehicle.Vh1, "Vh1"},
             {&vehicle.Imax, "Imax"}, {&vehicle.abed, "abed"}, {&vehicle.edep, "edep"}}) {
        fiz_read_double(*field, key, line, "");
    }
    fiz_read_bool(vehicle.eimclf, "eimclf", line, "");
    read_inverter_count(vehicle, line);
    fiz_read_int(vehicle.InvCtrCplFlag, "InvCtrCplFlag", line, "");
    fiz_read_bool(vehicle.Flat, "Flat", line, "");
    // A vehicle with both powers above zero gets at least one inverter, whether the count was left
    // out, given as 0 or raised to 0 by the clamp. PWR is not read in this section and has to be
    // set by an earlier line.
    if (vehicle.Pmax > 0.0 && vehicle.PWR > 0.0 && vehicle.InvNo == 0) {
        vehicle.InvNo = 1;
    }
    // This has to come after the bounds check and the correction above: a negative count cast to
    // std::size_t would ask for an enormous vector.
    vehicle.Inverters.resize(static_cast<std::size_t>(vehicle.InvNo));
}

void read_torque_converter(TVehiclePhysics &vehicle, std::string const &line) {
    for (auto [field, key] : {std::pair{&vehicle.TC_TMMax, "TC_TMMax"}, {&vehicle.TC_CP, "TC_CP"},
             {&vehicle.TC_LT, "TC_LT"}, {&vehicle.TC_LR, "TC_LR"}, {&vehicle.TC_ULR, "TC_ULR"},
             {&vehicle.TC_FRI, "TC_FRI"}, {&vehicle.TC_FRD, "TC_FRD"}, {&vehicle.TC_TII, "TC_TII"},
             {&vehicle.TC_TIO, "TC_TIO"}, {&vehicle.TC_TOO, "TC_TOO"}, {&vehicle.TC_LS, "TC_LS"},
             {&vehicle.TC_ULS, "TC_ULS"}, {&vehicle.MaxVelANS, "MaxVelANS"}}) {
        fiz_read_double(*field, key, line, "");
    }
    fiz_read_bool(vehicle.IsRetarder, "IsRetarder", line, "");
    // The R_ keys below belong to the retarder. Without one they are skipped even if the line has
    // them, and their members keep their values.
    if (!vehicle.IsRetarder) {
        return;
    }
    fiz_read_int(vehicle.R_Place, "R_Place", line, "");
    for (auto [field, key] : {std::pair{&vehicle.R_TII, "R_TII"}, {&vehicle.R_MT, "R_MT"}, {&vehicle.R_MP, "R_MP"},
             {&vehicle.R_FRI, "R_FRI"}, {&vehicle.R_FRD, "R_FRD"}, {&vehicle.R_MinVel, "R_MinVel"},
             {&vehicle.R_EngageVel, "R_EngageVel"}}) {
        fiz_read_double(*field, key, line, "");
    }
    fiz_read_bool(vehicle.R_IsClutch, "R_IsClutch", line, "");
    fiz_read_double(vehicle.R_ClutchSpeed, "R_ClutchSpeed", line, "");
    fiz_read_bool(vehicle.R_WithIndividual, "R_WithIndividual", line, "");
}

void read_diesel_engine(TVehiclePhysics &vehicle, std::string const &line) {
    read_per_minute(vehicle.nmin, "nmin", line);
    // The threshold lies 2 percent under the idle speed and is taken after the conversion: 600 per
    // minute gives nmin 10 and a threshold of 9.8.
    vehicle.nminThreshold = vehicle.nmin * 0.98;
    read_per_minute(vehicle.nmin_hdrive, "nmin_hdrive", line);
    // Zero stands for "not given", and the idle speed takes its place. The copy is made after both
    // values were converted, so it is not divided by 60 a second time. The retarder speed below
    // works the same way.
    if (vehicle.nmin_hdrive == 0.0) {
        vehicle.nmin_hdrive = vehicle.nmin;
    }
    read_per_minute(vehicle.nmin_hdrive_factor, "nmin_hdrive_factor", line);
    read_per_minute(vehicle.nmin_retarder, "nmin_retarder", line);
    if (vehicle.nmin_retarder == 0.0) {
        vehicle.nmin_retarder = vehicle.nmin;
    }
    read_per_minute(vehicle.nmax, "nmax", line);
    read_per_minute(vehicle.nmax_cutoff, "nmax_cutoff", line, "0.0");
    read_per_minute(vehicle.nreg_acc, "nreg_acc", line);
    fiz_read_double(vehicle.EngineAIM, "AIM", line, "1.0");
    fiz_read_double(vehicle.RPMDecRate, "RPMDecRate", line, "");
    fiz_read_double(vehicle.EUS, "EUS", line, "0.5");
    fiz_read_double(vehicle.EDS, "EDS", line, "0.9");
    // For this engine kind the mere presence of a readable ShuntMode allows shunting, and its
    // number is a ratio. The diesel-electric reader treats the same key as a switch.
    if (fiz_read_double(vehicle.ShuntMode, "ShuntMode", line, "")) {
        vehicle.ShuntModeAllowed = true;
        // a ratio below 1 is given the other way round; 0 has no inverse and stays
        if (vehicle.ShuntMode < 1.0 && vehicle.ShuntMode != 0.0) {
            vehicle.ShuntMode = 1.0 / vehicle.ShuntMode;
        }
    }
    fiz_read_bool(vehicle.IsTC, "IsTC", line, "");
    // The torque converter keys, and with them the retarder keys, are read only when IsTC is set.
    if (vehicle.IsTC) {
        read_torque_converter(vehicle, line);
    }
}

void read_diesel_electric(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_double(vehicle.Ftmax, "Ftmax", line, "");
    // Only the exact text "1" sets Flat here, and anything else clears it; the induction motor
    // reads the same key through fiz_read_bool.
    vehicle.Flat = fiz_value_of_key("Flat", line) == "1";
    fiz_read_double(vehicle.Vhyp, "Vhyp", line, "");
    // A Vhyp of 36 is kept as 10 metres per second; Vadd is converted in the same way.
    vehicle.Vhyp /= 3.6; // km/h
    fiz_read_double(vehicle.Vadd, "Vadd", line, "");
    vehicle.Vadd /= 3.6;
    fiz_read_double(vehicle.Cr, "Cr", line, "");
    fiz_read_int(vehicle.RelayType, "RelayType", line, "");
    // Shunting is allowed only by the exact text "1". ShuntMode then starts at 0 and the overload
    // limits become 1 and 2. The "Circuit:" section writes the same two limits, so the line that
    // comes later in the file decides them.
    if (fiz_value_of_key("ShuntMode", line) == "1") {
        vehicle.ShuntModeAllowed = true;
        vehicle.ShuntMode = 0.0;
        vehicle.ImaxHi = 2;
        vehicle.ImaxLo = 1;
    }
    fiz_read_double(vehicle.HeatingRPM, "HeatingRPM", line, "");
    fiz_read_double(vehicle.EngineAIM, "AIM", line, "1.25");
    fiz_read_double(vehicle.RPMDecRate, "RPMDecRate", line, "");
}

void read_cooling_power(TVehiclePhysics &vehicle, std::string const &line) {
    float nominal = 1235.f;
    fiz_read_float(nominal, "NominalCoolingPower", line, "1235");
    // A nominal power of 0 cannot be divided by, so the factor falls back to 1, the same as for
    // the default of 1235.
    if (nominal == 0.f) {
        std::string const value = fiz_value_of_key("NominalCoolingPower", line);
        if (fiz_has_leading_number(value, false)) { // a text without a number is reported as such
            report_bad_vehicle("value \"" + value + "\" of key \"NominalCoolingPower\" must not be 0");
        }
        vehicle.CoolingPowerFactor = 1.f;
        return;
    }
    // The factor falls as the nominal power rises: 2470 gives 0.5 and 1235 gives 1.
    vehicle.CoolingPowerFactor = 1235.f / nominal;
}

void read_cooling_and_heating(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_float(vehicle.OilMinPressure, "OilMinPressure", line, "");
    fiz_read_float(vehicle.OilMaxPressure, "OilMaxPressure", line, "");
    for (auto [field, key] : {std::pair{&vehicle.HeatKW, "HeatKW"}, {&vehicle.HeatKV, "HeatKV"},
             {&vehicle.HeatKFE, "HeatKFE"}, {&vehicle.HeatKFS, "HeatKFS"}, {&vehicle.HeatKFO, "HeatKFO"},
             {&vehicle.HeatKFO2, "HeatKFO2"}}) {
        fiz_read_double(*field, key, line, "");
    }
    // These fields are floats, so they cannot join the list of doubles above and are read by
    // fiz_read_float.
    for (auto [field, key] : {std::pair{&vehicle.WaterMinTemperature, "WaterMinTemperature"},
             {&vehicle.WaterMaxTemperature, "WaterMaxTemperature"},
             {&vehicle.WaterFlowTemperature, "WaterFlowTemperature"},
             {&vehicle.WaterCoolingTemperature, "WaterCoolingTemperature"}}) {
        fiz_read_float(*field, key, line, "");
    }
    fiz_read_bool(vehicle.WaterShutters, "WaterShutters", line, "");
    fiz_read_bool(vehicle.WaterAuxCircuit, "WaterAuxCircuit", line, "");
    for (auto [field, key] : {std::pair{&vehicle.WaterAuxMinTemperature, "WaterAuxMinTemperature"},
             {&vehicle.WaterAuxMaxTemperature, "WaterAuxMaxTemperature"},
             {&vehicle.WaterAuxCoolingTemperature, "WaterAuxCoolingTemperature"}}) {
        fiz_read_float(*field, key, line, "");
    }
    fiz_read_bool(vehicle.WaterAuxShutters, "WaterAuxShutters", line, "");
    fiz_read_float(vehicle.OilMinTemperature, "OilMinTemperature", line, "");
    fiz_read_float(vehicle.OilMaxTemperature, "OilMaxTemperature", line, "");
    fiz_read_double(vehicle.WaterCoolingFanSpeed, "WaterCoolingFanSpeed", line, "");
    fiz_read_float(vehicle.HeaterMinTemperature, "HeaterMinTemperature", line, "");
    fiz_read_float(vehicle.HeaterMaxTemperature, "HeaterMaxTemperature", line, "");
    read_cooling_power(vehicle, line);
}

} // namespace

// The engine kind is decoded first because it selects which keys of the line are looked at.
// Transmission, motor blowers and the pressure switch are read for every kind; a kind without a
// case gets nothing more.
void read_fiz_engine(TVehiclePhysics &vehicle, std::string const &line) {
    vehicle.EngineType = decode_engine_type(fiz_value_of_key("EngineType", line));
    read_transmission(vehicle, line);
    switch (vehicle.EngineType) {
    case 1:
    case 2:
        fiz_read_double(vehicle.Ftmax, "Ftmax", line, "");
        break;
    case 3:
        read_series_motor(vehicle, line);
        break;
    case 4:
        read_induction_motor(vehicle, line);
        break;
    case 5:
        read_diesel_engine(vehicle, line);
        break;
    case 7:
        read_diesel_electric(vehicle, line);
        break;
    default:
        break;
    }
    // Both diesel kinds share the oil, water and heater keys, so these are read once here and not
    // in their own readers.
    if (vehicle.EngineType == 5 || vehicle.EngineType == 7) {
        read_cooling_and_heating(vehicle, line);
    }
    auto &blower = vehicle.MotorBlowers[0];
    fiz_read_float(blower.Speed, "MotorBlowersSpeed", line, "");
    fiz_read_float(blower.SustainTime, "MotorBlowersSustainTime", line, "");
    fiz_read_float(blower.StartVelocity, "MotorBlowersStartVelocity", line, "");
    // The keys set the first blower and the whole entry is copied, its StartType included. That
    // does no harm to the start type, because the control section gives every blower the same one,
    // whichever line comes first.
    vehicle.MotorBlowers[1] = blower;
    // The default depends on Type, which has to be set before this line: "no" for an electric
    // unit, "yes" for other vehicles.
    fiz_read_bool(vehicle.PressureSwitch, "PressureSwitch", line, vehicle.Type == 1 ? "no" : "yes");
}
