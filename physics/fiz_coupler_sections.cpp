// Vehicle physics file: the coupler sections "BuffCoupl.", "BuffCoupl1.", "BuffCoupl2." and "Doors:".
#include <algorithm>
#include <string>

#include "core/parser_numbers.h"
#include "core/utilities.h"
#include "physics/fiz_reader.h"
#include "physics/fiz_sections.h"
#include "physics/fiz_values.h"
#include "physics/physics_names.h"
#include "physics/vehicle_physics.h"

namespace {

// Fills the spring data the coupler type fixes or derives.
void complete_coupler(TCouplerState &coupler, TVehiclePhysics const &vehicle) {
    // This runs after the coupler's keys are read. Types 1 and 2 therefore replace stiffness,
    // travel, force and beta from the file, types 3 to 5 only rescale some of them, and other
    // types keep them as read.
    switch (coupler.CType) {
    case 1: // articulated: one fixed joint
        coupler.kB = 9200000.0;
        coupler.DmaxB = 0.05;
        coupler.FmaxB = 320000.0;
        coupler.kC = 4500000.0;
        coupler.DmaxC = 0.05;
        coupler.FmaxC = 850000.0;
        coupler.beta = 0.55;
        break;
    case 2: // bare: sized by the traction force and the mass read so far
        // With Ftmax 300000 and M 80000, kB is 6000000 + 4800000 = 10800000 and kC is 6000000 +
        // 4000000 = 10000000. The engine section can set Ftmax too, so its value counts here only
        // if the "Engine:" line stands before the coupler line.
        coupler.kB = vehicle.Ftmax / 0.05 + 60.0 * vehicle.M;
        coupler.DmaxB = 0.05;
        coupler.FmaxB = 2.0 * vehicle.Ftmax + 50.0 * vehicle.M;
        coupler.kC = vehicle.Ftmax / 0.05 + 50.0 * vehicle.M;
        coupler.DmaxC = 0.05;
        coupler.FmaxC = 2.0 * vehicle.Ftmax + 100.0 * vehicle.M;
        coupler.beta = 0.3;
        break;
    case 3:
    case 4:
    case 5: // the file gives stiffness and forces in thousands
        // A kB of 4500 is kept as 4500000. DmaxB, DmaxC and beta are not in thousands and stay as
        // read.
        coupler.kB *= 1000.0;
        coupler.FmaxB *= 1000.0;
        coupler.kC *= 1000.0;
        coupler.FmaxC *= 1000.0;
        break;
    default:
        break;
    }
}

void read_door_permit_list(TVehiclePhysics &vehicle, std::string const &line) {
    for (auto const &element : split_string(fiz_value_of_key("DoorPermitList", line), '|')) {
        // The elements do not go through the fiz_read functions, so a bad one is reported here. It
        // is left out and the rest of the list is still read, which shifts the positions of the
        // elements after it.
        if (fiz_has_leading_number(element, true)) {
            vehicle.DoorPermitList.push_back(token_to_int(element));
        } else {
            report_not_a_number("DoorPermitList", element);
        }
    }
    // The clamp below needs an upper bound of at least 1, so an empty list has to leave before it;
    // DoorPermitListDefault then keeps its value.
    if (vehicle.DoorPermitList.empty()) {
        return;
    }
    int preset = 1;
    fiz_read_int(preset, "DoorPermitListDefault", line, "1");
    // 1-based in the file; kept inside the list
    int const count = static_cast<int>(std::min<std::size_t>(vehicle.DoorPermitList.size(), INT32_MAX));
    // The result is a 0-based index. In a list of three, a preset of 2 gives 1, a preset of 5 is
    // held at 3 and gives 2, and a preset of 0 is raised to 1 and gives 0.
    vehicle.DoorPermitListDefault = std::clamp(preset, 1, count) - 1;
}

} // namespace

// The index tells which header was met: 1 and 2 fill one coupler, 0 fills the first and then
// copies it to the second.
void read_fiz_coupler(TVehiclePhysics &vehicle, std::string const &line, int index) {
    auto &coupler = vehicle.Couplers[index == 2 ? 1 : 0];
    coupler.CType = decode_coupler_type(fiz_value_of_key("CType", line));
    fiz_read_double(coupler.kC, "kC", line, "");
    fiz_read_double(coupler.DmaxC, "DmaxC", line, "");
    fiz_read_double(coupler.FmaxC, "FmaxC", line, "");
    fiz_read_double(coupler.kB, "kB", line, "");
    fiz_read_double(coupler.DmaxB, "DmaxB", line, "");
    fiz_read_double(coupler.FmaxB, "FmaxB", line, "");
    fiz_read_double(coupler.beta, "beta", line, "");
    fiz_read_int(coupler.AutomaticFlag, "AutomaticFlag", line, "");
    fiz_read_int(coupler.AllowedFlag, "AllowedFlag", line, "");
    // The raw number from the file is replaced by its decoded form in the same member, so this
    // step may run only once for a value that was read.
    coupler.AllowedFlag = decode_allowed_flag(coupler.AllowedFlag);
    fiz_read_int(coupler.PowerCoupling, "PowerCoupling", line, "");
    fiz_read_int(coupler.PowerFlag, "PowerFlag", line, "");
    fiz_read_string(coupler.ControlType, "ControlType", line, "");
    complete_coupler(coupler, vehicle);
    // The copy comes after complete_coupler, so the second coupler receives the finished values
    // and needs no scaling of its own. It replaces the whole entry: a "BuffCoupl." line after a
    // "BuffCoupl2." line discards what that one set.
    if (index == 0) {
        vehicle.Couplers[1] = vehicle.Couplers[0];
    }
}

void read_fiz_doors(TVehiclePhysics &vehicle, std::string const &line) {
    // OpenCtrl is needed again further down, where it decides the default door voltage, so it has
    // to be decoded before that.
    vehicle.OpenCtrl = decode_door_control(fiz_value_of_key("OpenCtrl", line));
    vehicle.CloseCtrl = decode_door_control(fiz_value_of_key("CloseCtrl", line));
    fiz_read_float(vehicle.DoorStayOpen, "DoorStayOpen", line, "");
    fiz_read_float(vehicle.DoorAutoCloseVel, "DoorAutoCloseVel", line, "");
    fiz_read_bool(vehicle.DoorAutoCloseRemote, "DoorAutoCloseRemote", line, "");
    fiz_read_bool(vehicle.DoorNeedPermit, "DoorNeedPermit", line, "");
    read_door_permit_list(vehicle, line);
    fiz_read_float(vehicle.OpenSpeed, "OpenSpeed", line, "");
    fiz_read_float(vehicle.DoorOpenDelay, "DoorOpenDelay", line, "");
    fiz_read_float(vehicle.CloseSpeed, "CloseSpeed", line, "");
    fiz_read_float(vehicle.DoorCloseDelay, "DoorCloseDelay", line, "");
    // The left and right keys share one member. The right one is read second, so its value remains
    // when both are given.
    fiz_read_float(vehicle.DoorMaxShift, "DoorMaxShiftL", line, "");
    fiz_read_float(vehicle.DoorMaxShift, "DoorMaxShiftR", line, "");
    fiz_read_float(vehicle.DoorMaxShiftPlug, "DoorMaxShiftPlug", line, "");
    vehicle.DoorOpenMethod = decode_door_open_method(fiz_value_of_key("DoorOpenMethod", line));
    fiz_read_bool(vehicle.DoorClosureWarning, "DoorClosureWarning", line, "");
    fiz_read_bool(vehicle.DoorClosureWarningAuto, "DoorClosureWarningAuto", line, "");
    fiz_read_bool(vehicle.DoorBlocked, "DoorBlocked", line, "");
    // door controls worked from the cab need the train's low-voltage supply
    bool const powered = vehicle.OpenCtrl == 1 || vehicle.OpenCtrl == 3 || vehicle.OpenCtrl == 4;
    // A DoorVoltage key overrides the choice in either case. Without one, door controls 1, 3 and 4
    // get 24 and the others get 0.
    fiz_read_float(vehicle.DoorVoltage, "DoorVoltage", line, powered ? "24" : "0");
    fiz_read_float(vehicle.PlatformSpeed, "PlatformSpeed", line, "");
    fiz_read_float(vehicle.PlatformMaxShift, "PlatformMaxShift", line, "");
    // Only the exact text "Shift" sets the method to 1; with any other text, or none, the member
    // keeps its value.
    if (fiz_value_of_key("PlatformOpenMethod", line) == "Shift") {
        vehicle.PlatformOpenMethod = 1;
    }
    fiz_read_double(vehicle.MirrorMaxShift, "MirrorMaxShift", line, "");
    fiz_read_double(vehicle.MirrorVelClose, "MirrorVelClose", line, "");
    fiz_read_float(vehicle.DoorOpenWithPermit, "DoorOpenWithPermit", line, "");
    fiz_read_int(vehicle.DoorsPermitLightBlinking, "DoorsPermitLightBlinking", line, "");
}
