// Vehicle physics file: the body and equipment sections "Param.", "Load:", "Dimensions:", "Wheels:",
// "Light:" and "AI:".
#include <string>

#include "core/parser_numbers.h"
#include "core/utilities.h"
#include "physics/fiz_reader.h"
#include "physics/fiz_sections.h"
#include "physics/fiz_values.h"
#include "physics/physics_names.h"
#include "physics/vehicle_physics.h"

// Copies the keys of one section line into the vehicle, one function per section. The first
// section gives its keys defaults of "0" or "none", so a missing key overwrites the field; the
// others mostly pass an empty default, and a missing key leaves the vehicle as it was. The order
// of reads matters where one field seeds another, as height does for the floor, the main diameter
// for the other two, and the axle count for the derived wheel masses.
void read_fiz_param(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_double(vehicle.M, "M", line, "0");
    fiz_read_double(vehicle.Mred, "Mred", line, "0");
    fiz_read_double(vehicle.Vmax, "Vmax", line, "0");
    fiz_read_double(vehicle.PWR, "PWR", line, "0");
    fiz_read_int(vehicle.SandCap, "SandCap", line, "0");
    fiz_read_double(vehicle.HeatingP, "HeatingP", line, "0");
    fiz_read_double(vehicle.LightP, "LightP", line, "0");
    std::string text;
    fiz_read_string(text, "Category", line, "none");
    vehicle.Category = decode_category(text);
    // The non-empty default makes this read overwrite text in every case, so the category's word
    // can't be taken for a type.
    fiz_read_string(text, "Type", line, "none");
    vehicle.Type = decode_train_type(text);
    if (vehicle.Type == 1) {
        // an electric unit starts on the low minimum-current setting
        vehicle.IminLo = 1;
        vehicle.IminHi = 2;
        vehicle.NotchCurrent = 1;
    }
}

void read_fiz_load(TVehiclePhysics &vehicle, std::string const &line) {
    auto const names = split_string(fiz_value_of_key("LoadAccepted", line), ',');
    // Without an accepted load the rest of the line is skipped too: MaxLoad, LoadQ, the overload
    // factor and both speeds keep their earlier values.
    if (names.empty()) {
        return;
    }
    auto const offsets = split_string(fiz_value_of_key("LoadMinOffset", line), ',');
    // Declared outside the loop so that the last readable offset carries over to later loads. With
    // names "coal,sand,wood" and offsets "0.1,x", all three loads get 0.1 and "x" is reported.
    float offset = 0.f;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i < offsets.size()) {
            // List items don't pass through the numeric reads, so the check is made here;
            // converting first would replace the carried offset with 0.
            if (fiz_has_leading_number(offsets[i], false)) {
                offset = token_to_float(offsets[i]);
            } else {
                report_not_a_number("LoadMinOffset", offsets[i]);
            }
        }
        // Loads are appended, so calling this again for the same vehicle extends the list instead
        // of replacing it.
        vehicle.LoadAccepted.push_back(TLoadType{to_lower_copy(names[i]), offset});
    }
    fiz_read_float(vehicle.MaxLoad, "MaxLoad", line, "");
    fiz_read_string(vehicle.LoadQ, "LoadQ", line, "");
    fiz_read_double(vehicle.OverLoadFactor, "OverLoadFactor", line, "");
    fiz_read_float(vehicle.LoadSpeed, "LoadSpeed", line, "");
    fiz_read_float(vehicle.UnLoadSpeed, "UnLoadSpeed", line, "");
}

void read_fiz_dimensions(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_double(vehicle.L, "L", line, "");
    fiz_read_double(vehicle.H, "H", line, "");
    fiz_read_double(vehicle.W, "W", line, "");
    fiz_read_double(vehicle.Cx, "Cx", line, "0.3");
    // a low vehicle (a road vehicle, a platform) has its floor at its height
    vehicle.Floor = vehicle.H <= 2.0 ? static_cast<float>(vehicle.H) : 0.f;
    // Comes last so that an explicit key wins over the floor derived from the height, while the
    // empty default keeps it: a height of 1.2 gives 1.2, exactly 2.0 still gives 2.0, and 3.8
    // gives 0.
    fiz_read_float(vehicle.Floor, "Floor", line, "");
}

void read_fiz_wheels(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_float(vehicle.D, "D", line, "");
    // Both diameters start from D and are then overridden by their own keys, so a line with only D
    // makes all three equal. Copying after those reads would wipe them out.
    vehicle.Dl = vehicle.D;
    vehicle.Dt = vehicle.D;
    fiz_read_float(vehicle.Dl, "Dl", line, "");
    fiz_read_float(vehicle.Dt, "Dt", line, "");
    fiz_read_float(vehicle.Tw, "Tw", line, "");
    fiz_read_double(vehicle.AIM, "AIM", line, "");
    fiz_read_string(vehicle.Axle, "Axle", line, "");
    // Counted from the stored text, so a line without the Axle key uses the arrangement the
    // vehicle already has.
    auto const axles = count_axles(vehicle.Axle);
    vehicle.NPoweredAxles = axles.powered;
    vehicle.NAxles = axles.total;
    vehicle.BearingType = decode_bearing_type(fiz_value_of_key("BearingType", line));
    fiz_read_double(vehicle.Ad, "Ad", line, "");
    fiz_read_double(vehicle.Bd, "Bd", line, "");
    // Must follow the axle count, since both results scale with NAxles. Mred is AIM divided by the
    // squared radius, hence 472 = 4 * 118, and it replaces an Mred stored earlier. A diameter of 1
    // with 4 axles gives AIM 472 and Mred 1888.
    if (vehicle.AIM <= 0.0) {
        // wheel sets as solid discs of the given diameter
        double const d = vehicle.D;
        vehicle.AIM = d * d * d * d * 118.0 * vehicle.NAxles;
        vehicle.Mred = d * d * 472.0 * vehicle.NAxles;
    }
}

void read_fiz_light(TVehiclePhysics &vehicle, std::string const &line) {
    // The kind is stored before the parameters are read, so the reader receives a record whose
    // SourceType is already set.
    vehicle.LightPowerSource.SourceType = decode_power_source_kind(fiz_value_of_key("Light", line));
    vehicle.ReadPowerSourceParameters(vehicle.LightPowerSource, "L", line);
    vehicle.AlterLightPowerSource.SourceType = decode_power_source_kind(fiz_value_of_key("AlterLight", line));
    vehicle.ReadPowerSourceParameters(vehicle.AlterLightPowerSource, "AlterL", line);
    fiz_read_double(vehicle.Volt, "Volt", line, "");
    fiz_read_double(vehicle.LMaxVoltage, "LMaxVoltage", line, "");
    // Taken after the read; without the key it repeats the LMaxVoltage already in the vehicle.
    vehicle.LMaxVoltageNominal = static_cast<float>(vehicle.LMaxVoltage);
}

void read_fiz_ai(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_int(vehicle.Pantstate, "Pantstate", line, "");
    fiz_read_bool(vehicle.IdlePantUp, "IdlePantUp", line, "");
    fiz_read_double(vehicle.LocalBrakeAccFactor, "LocalBrakeAccFactor", line, "");
}
