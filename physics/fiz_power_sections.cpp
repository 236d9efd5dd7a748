// Vehicle physics file: the power-source parameters and the sections "Power:", "Clima:",
// "Circuit:" and "Switches:".
#include <algorithm>
#include <string>
#include <utility>

#include "core/utilities.h"
#include "physics/fiz_sections.h"
#include "physics/fiz_values.h"
#include "physics/physics_names.h"
#include "physics/vehicle_physics.h"

namespace {

// Kind 5: the collector keys take no prefix. The block starts cleared; the defaults of the reads
// below refill the pressures and the layout.
void read_collector(TCurrentCollector &collector, std::string const &line) {
    // The clearing drops whatever an earlier line stored in this collector, so nothing is carried
    // over from one power line to the next.
    collector = TCurrentCollector{};
    collector.MinPress = 0.0;
    collector.MaxPress = 0.0;
    collector.PhysicalLayout = 0;
    fiz_read_long(collector.CollectorsNo, "CollectorsNo", line, "");
    fiz_read_double(collector.MinH, "MinH", line, "");
    fiz_read_double(collector.MaxH, "MaxH", line, "");
    fiz_read_double(collector.CSW, "CSW", line, "");
    fiz_read_double(collector.MaxVoltage, "MaxVoltage", line, "");
    fiz_read_bool(collector.OverVoltProt, "OverVoltProt", line, "");
    // Half the maximum voltage is only the fallback for MinV, so MaxVoltage must be read before it
    // and the MinV key after it. A MaxVoltage of 4000 gives MinV 2000 and, in the same way, InsetV
    // 2400.
    collector.MinV = 0.5 * collector.MaxVoltage;
    fiz_read_double(collector.MinV, "MinV", line, "");
    collector.InsetV = 0.6 * collector.MaxVoltage;
    fiz_read_double(collector.InsetV, "InsetV", line, "");
    fiz_read_double(collector.MinPress, "MinPress", line, "3.5");
    fiz_read_double(collector.MaxPress, "MaxPress", line, "5.0");
    fiz_read_bool(collector.FakePower, "FakePower", line, "");
    // When this read reports a value, the layout decides the number of collectors and overrules
    // CollectorsNo from above: layout 1 gives 1, layout 2 gives 2 and layout 3 gives 2.
    if (fiz_read_int(collector.PhysicalLayout, "PhysicalLayout", line, "3")) {
        collector.CollectorsNo = collector.PhysicalLayout <= 2 ? collector.PhysicalLayout : 2;
    }
}

void read_generator(TPowerSource &source, std::string const &prefix, std::string const &line) {
    // The text is decoded as an engine kind, but only the answer to whether it is kind 8 is kept.
    source.GeneratorEngine = decode_engine_type(fiz_value_of_key(prefix + "GeneratorEngine", line)) == 8;
    fiz_read_double(source.GeneratorMinVoltage, prefix + "GeneratorMinVoltage", line, "0");
    fiz_read_double(source.GeneratorMaxVoltage, prefix + "GeneratorMaxVoltage", line, "0");
    fiz_read_double(source.GeneratorMinRPM, prefix + "GeneratorMinRPM", line, "0");
    fiz_read_double(source.GeneratorMaxRPM, prefix + "GeneratorMaxRPM", line, "0");
    // A value of 1500 is kept as 25 per second. The defaults are "0", so a missing speed is still
    // 0 after the division.
    source.GeneratorMinRPM /= 60.0; // given per minute
    source.GeneratorMaxRPM /= 60.0;
}

} // namespace

// The caller must set SourceType first, because it selects the keys. The prefix is put before the
// key names, so the same code reads "MaxVoltage" for the engine, "HMaxVoltage" for the heating and
// "AlterHMaxVoltage" for the alternative heating.
void TVehiclePhysics::ReadPowerSourceParameters(TPowerSource &source, std::string prefix, std::string const &line) {
    switch (source.SourceType) {
    case 0:
    case 1:
        source.PowerType = decode_power_transfer(fiz_value_of_key(prefix + "PowerType", line));
        break;
    case 2:
        fiz_read_double(source.TransducerInputV, prefix + "TransducerInputV", line, "");
        break;
    case 3:
        read_generator(source, prefix, line);
        break;
    case 4:
        fiz_read_double(source.Cap, prefix + "Cap", line, "");
        source.RS = decode_power_source_kind(fiz_value_of_key(prefix + "RS", line));
        break;
    case 5:
        read_collector(source.CollectorParameters, line);
        break;
    case 6:
        // "PowerTrans" shares the member of "PowerType"
        source.PowerType = decode_power_transfer(fiz_value_of_key(prefix + "PowerTrans", line));
        // The steam pressure is looked up only for transfer kind 4, so PowerType has to be decoded
        // before this test.
        if (source.PowerType == 4) {
            fiz_read_double(source.SteamPress, prefix + "SteamPress", line, "");
        }
        break;
    default:
        break;
    }
    // Kinds 1 and 7 take no electrical limits. For kind 5 with an empty prefix, the one
    // "MaxVoltage" key fills both the collector's member and the source's own.
    if (source.SourceType != 7 && source.SourceType != 1) {
        fiz_read_double(source.MaxVoltage, prefix + "MaxVoltage", line, "");
        fiz_read_double(source.MaxCurrent, prefix + "MaxCurrent", line, "");
        fiz_read_double(source.IntR, prefix + "IntR", line, "");
    }
}

void read_fiz_power(TVehiclePhysics &vehicle, std::string const &line) {
    auto &engine = vehicle.EnginePowerSource;
    engine.SourceType = decode_power_source_kind(fiz_value_of_key("EnginePower", line));
    vehicle.ReadPowerSourceParameters(engine, "", line);
    // PWR must be known before the "Power:" line. The kind is cleared only after the parameters
    // were read, so they are still read by the kind the file names and stay in the source.
    if (vehicle.PWR == 0.0) {
        engine.SourceType = 0; // an unpowered vehicle draws no traction power
    }
    auto &system = vehicle.SystemPowerSource;
    system.SourceType = decode_power_source_kind(fiz_value_of_key("SystemPower", line));
    // The system source is read with an empty prefix like the engine source, so the two share
    // their keys: one MaxVoltage in the line serves both.
    vehicle.ReadPowerSourceParameters(system, "", line);
}

void read_fiz_clima(TVehiclePhysics &vehicle, std::string const &line) {
    auto &heating = vehicle.HeatingPowerSource;
    heating.SourceType = decode_power_source_kind(fiz_value_of_key("Heating", line));
    vehicle.ReadPowerSourceParameters(heating, "H", line);
    auto &alternative = vehicle.AlterHeatPowerSource;
    alternative.SourceType = decode_power_source_kind(fiz_value_of_key("AlterHeating", line));
    vehicle.ReadPowerSourceParameters(alternative, "AlterH", line);
}

void read_fiz_circuit(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_double(vehicle.CircuitRes, "CircuitRes", line, "");
    fiz_read_int(vehicle.IminLo, "IminLo", line, "");
    fiz_read_int(vehicle.IminHi, "IminHi", line, "");
    fiz_read_int(vehicle.ImaxLo, "ImaxLo", line, "");
    fiz_read_int(vehicle.ImaxHi, "ImaxHi", line, "");
    // the relays start on their low settings
    vehicle.NotchCurrent = vehicle.IminLo;
    // Both working currents are copied from the limits just read, so the copies have to follow
    // those reads. A later change of IminLo or ImaxLo does not reach them by itself.
    vehicle.OverloadCurrent = vehicle.ImaxLo;
    for (auto [field, key] : {std::pair{&vehicle.TUHEX_Sum, "TUHEX_Sum"}, {&vehicle.TUHEX_Diff, "TUHEX_Diff"},
             {&vehicle.TUHEX_MaxIw, "TUHEX_MaxIw"}, {&vehicle.TUHEX_MinIw, "TUHEX_MinIw"},
             {&vehicle.TUHEX_Sum1, "TUHEX_Sum1"}, {&vehicle.TUHEX_Sum2, "TUHEX_Sum2"},
             {&vehicle.TUHEX_Sum3, "TUHEX_Sum3"}}) {
        fiz_read_double(*field, key, line, "");
    }
    fiz_read_int(vehicle.TUHEX_Stages, "TUHEX_Stages", line, "0");
}

void read_fiz_switches(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_string(vehicle.Pantograph, "Pantograph", line, "");
    fiz_read_string(vehicle.Converter, "Converter", line, "");
    fiz_read_string(vehicle.MotorConnectors, "MotorConnectors", line, "");
    // The three texts are put in lower case in place, so the spelling in the file does not matter
    // to code that compares them.
    for (auto *text : {&vehicle.Pantograph, &vehicle.Converter, &vehicle.MotorConnectors}) {
        *text = to_lower_copy(*text);
    }
    fiz_read_int(vehicle.RelayResetButton1, "RelayResetButton1", line, "");
    fiz_read_int(vehicle.RelayResetButton2, "RelayResetButton2", line, "");
    fiz_read_int(vehicle.RelayResetButton3, "RelayResetButton3", line, "");
    fiz_read_string(vehicle.PantographPresets, "PantographPresets", line, "0|1|3|2");
    // The default "0|1|3|2" becomes "0132", in which one character is one preset. A preset of two
    // digits would lose its boundary: "10|2" turns into "102".
    std::erase(vehicle.PantographPresets, '|');
}
