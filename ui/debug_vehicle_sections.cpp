// The debug panel's vehicle sections: body and couplers, engine, automatic driver and scan table.
#include "ui/debug_vehicle_sections.h"

#include <array>
#include <cmath>
#include <string>

#include "cab/driver_cab.h"
#include "core/settings.h"
#include "core/timer.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/pneumatics.h"
#include "physics/vehicle_physics.h"
#include "scene/traction.h"
#include "scene/traction_power_source.h"
#include "ui/debug_ai_section.h"
#include "ui/traction_debug.h"
#include "ui/vehicle_status_text.h"
#include "vehicle/dynamic_object.h"

namespace {

// Paired by index with the values that inverter_row gathers, so both lists must change together. A
// missing entry here would be a null pointer, which cannot be turned into a std::string. The
// six-character padding keeps the figures in one column.
std::array<char const *, 21> const controller_labels{"dfic: ", "dfmax:", "p:    ", "scfu: ", "cim:  ", "icif: ",
    "Uzmax:", "Uzh:  ", "DU:   ", "I0:   ", "fcfu: ", "F0:   ", "a1:   ", "Pmax: ", "Fh:   ", "Ph:   ", "Vh0:  ",
    "Vh1:  ", "Imax: ", "abed: ", "eped: "};
// Indexed like EIMVars itself: row 0 labels EIMVars[0], row 20 labels EIMVars[20]. Padded to five
// characters for the same alignment.
std::array<char const *, 21> const variable_labels{"Fkrt:", "Fmax:", "ks:  ", "df:  ", "fp:  ", "Us:  ", "pole:",
    "Ic:  ", "If:  ", "M:   ", "Fr:  ", "Ipoj:", "Pm:  ", "Pe:  ", "eta: ", "fkr: ", "Uzsm:", "Pmax:", "Fzad:",
    "Imax:", "Fful:"};
// Index 0 reads ch1 and index 9 reads ch0, so the label is one ahead of the array index except for
// the last, which wraps to 0.
std::array<char const *, 10> const channel_labels{"ch1:  ", "ch2:  ", "ch3:  ", "ch4:  ", "ch5:  ", "ch6:  ",
    "ch7:  ", "ch8:  ", "ch9:  ", "ch0:  "};
// Used from table row 13 on, so entry n stands in row 13 + n and names BlendSummary[n].
std::array<char const *, 8> const blend_labels{"masa: ", "amax: ", "Fzad: ", "FmPN: ", "FmED: ", "FrED: ",
    "FzPN: ", "nPrF: "};

// The text colour is read from the settings each time a line is built, so a changed colour shows
// at the next rebuild.
void add(std::vector<text_line> &lines, std::string text) {
    lines.push_back({std::move(text), global_settings().uitextcolor});
}

// Names are converted only for display; the stored names keep their single-byte encoding.
std::string name_text(std::string const &name) { return win1250_to_utf8(name); }

// The side indexes Couplers and Neighbours alike; header_text passes 0 for the front and 1 for the
// rear.
std::string coupler_text(TVehiclePhysics const &physics, int side) {
    auto const &coupler = physics.Couplers[side];
    // An empty control type still prints a bracket, so the field does not vanish from the line.
    std::string const type = coupler.ControlType.empty() ? "[*]" : "[" + name_text(coupler.ControlType) + "]";
    std::string const automatic = coupler.CType == coupler_type::automatic ? "[A]" : "";
    // Both tests are needed: a partner with no coupling bits set is reported as "none". An
    // automatic coupler with bits 3 and a neighbour at 0.5 m ends in "[A][3] (0.5 m)".
    if (coupler.Partner != nullptr && coupler.CouplingBits != 0) {
        return format_status_text("%s %s %s[%d] (%.1f m)", type.c_str(), name_text(coupler.Partner->Name).c_str(),
            automatic.c_str(), coupler.CouplingBits, static_cast<double>(physics.Neighbours[side].Distance));
    }
    // The automatic mark describes this vehicle's own coupler, so it is kept even with nothing
    // attached.
    return type + " " + global_translation_table().lookup("none") + " " + automatic;
}

// Builds one multi-line entry. The owner is named only when the consist's driver belongs to
// another vehicle; with no driver, or with the driver in this one, that part is empty.
std::string header_text(TDynamicObject const &vehicle, TVehiclePhysics const &physics) {
    auto const *driver = consist_driver(vehicle);
    std::string const owner = driver != nullptr && driver->Vehicle != &vehicle
        ? global_translation_table().lookup(", owned by: ") + name_text(driver->VehicleName())
        : std::string();
    // Flats of 0.01 or less are left out altogether; 1.5 adds " Flat: 1.5 mm" to the status.
    std::string const flat =
        physics.WheelFlat > 0.01 ? global_translation_table().lookup(" Flat: ") + to_string_fixed(physics.WheelFlat, 1) + " mm" : "";
    // Several c_str() pointers refer to temporaries that live only until the end of this
    // statement, so the formatting must be finished within it.
    return format_status_text("Name: %s%s\nLoad: %.0f %s\nStatus: %s%s\nCouplers:\n front: %s\n rear:  %s",
        name_text(physics.Name).c_str(), owner.c_str(), static_cast<double>(physics.LoadAmount),
        name_text(physics.LoadName).c_str(), physics.DamageText(0).c_str(), flat.c_str(),
        coupler_text(physics, 0).c_str(), coupler_text(physics, 1).c_str());
}

// The letters come ready-made in device_letters, one per device. Radio and oil pressure follow
// them as strings that may be empty.
std::string devices_text(TDynamicObject const &vehicle, TVehiclePhysics const &physics, vehicle_status_pieces const &pieces) {
    std::string const radio = radio_text(vehicle, physics);
    auto const &l = pieces.device_letters;
    auto const &front = pieces.transfers[0];
    auto const &rear = pieces.transfers[1];
    // Each end reads own voltage@current, the control voltage in brackets, then the partner's
    // voltage@current. A plain ":" marks a powered side and an added "=" an unpowered one:
    // "3000@50:[110]:=0@0" has power on its own side only. The placeholders and arguments must
    // stay in the same order.
    return format_status_text("Devices: %c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%s%s\nPower transfers: "
                              "%.0f@%.0f%s[%.0f]%s%.0f@%.0f :: %.0f@%.0f%s[%.0f]%s%.0f@%.0f",
        l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9], l[10], l[11], l[12], l[13], l[14], l[15], l[16],
        l[17], radio.c_str(), pieces.oil_pressure.c_str(),
        front.own_voltage, front.own_current, front.own_powered ? ":" : "=:", front.control_voltage,
        front.partner_powered ? ":" : ":=", front.partner_voltage, front.partner_current,
        rear.own_voltage, rear.own_current, rear.own_powered ? ":" : "=:", rear.control_voltage,
        rear.partner_powered ? ":" : ":=", rear.partner_voltage, rear.partner_current);
}

// The spring cylinder, the train handle and the brake itself may each be absent; their figures
// then print as zero instead of being dropped, which keeps the layout constant.
std::string brakes_text(TVehiclePhysics const &physics, vehicle_status_pieces const &pieces) {
    auto *const brake = physics.Brake.get();
    double const spring = physics.SpringBrakeCylinder != nullptr ? physics.SpringBrakeCylinder->Pressure() : 0.0;
    double const equalising = physics.TrainHandle != nullptr ? physics.TrainHandle->GetControlPressure() : 0.0;
    // The status is printed in hexadecimal with at least two digits, so 5 reads 0x05. The
    // pantograph piece is joined on with no separator, directly after the last tank pressure.
    return format_status_text("Brakes:\n train: %.2f (mode: %d, delay: %s, load flag: %d)\n independent: %.2f (%.2f), "
                              "manual: %.2f, spring: %.2f\nBrake cylinder pressures:\n train: %.2f, independent: %.2f, "
                              "status: 0x%.2x\nPipe pressures:\n brake: %.2f (hat: %.2f), main: %.2f, control: %.2f\n"
                              "Tank pressures:\n auxiliary: %.2f, main: %.2f, control: %.2f",
               physics.BrakeHandlePosReal, physics.BrakeOpMode, pieces.brake_delay.c_str(), physics.LoadFlag,
               physics.IndependentBrakePos, physics.LocalBrakePosA, static_cast<double>(physics.HandBrakePos), spring,
               physics.BrakeCylinderPressure, physics.LocalBrakePressure, brake != nullptr ? brake->GetStatus() : 0,
               physics.BrakePipePressure, equalising, physics.MainPipePressure,
               brake != nullptr ? brake->ValveChamberPressure() : 0.0, physics.AuxiliaryReservoirPressure,
               physics.CompressorTankPressure, brake != nullptr ? brake->GetControlReservoirPressure() : 0.0)
        + pieces.pantograph;
}

// Forces are scaled by a thousandth, so 125000 prints as 125.0. The "(!)" after the drag figure
// means wheel slip, not a fault in that figure. The path radius arrives already formatted as text.
std::string motion_text(TDynamicObject const &vehicle, TVehiclePhysics const &physics, vehicle_status_pieces const &pieces) {
    return format_status_text("Forces:\n tractive: %.1f, brake: %.1f, drag: %.2f%s\nAcceleration:\n tangential: %.2f, "
                              "normal: %.2f (path radius: %s)\nVelocity: %.2f, distance traveled: %.2f\n"
                              "Position: [%.2f, %.2f, %.2f]",
        physics.TractionForce * 0.001, physics.BrakeForce * 0.001, physics.ResistingForce * 0.001,
        physics.WheelSlip ? " (!)" : "", physics.AccelLongitudinal, physics.AccelLateral, pieces.path_radius.c_str(),
        physics.SpeedKmh, physics.Odometer, vehicle.Position.x, vehicle.Position.y, vehicle.Position.z);
}

// The end must be 0 or 1, as pantograph_lines passes it; a wire end with no source gives the
// translated "none".
std::string source_name(TTraction const &wire, int end) {
    auto const *source = wire.EndSources[static_cast<std::size_t>(end)];
    return source != nullptr ? name_text(source->name) : global_translation_table().lookup("none");
}

// Lists only the pantographs that touch a wire. The loop has no count of its own: it ends when
// PantographRecord returns null for an index.
std::string pantograph_lines(TDynamicObject const &vehicle) {
    std::string text;
    for (int index = 0; auto const *pantograph = vehicle.PantographRecord(index); ++index) {
        // Skipping still advances the index, so the printed number stays the pantograph's own: if
        // only the second one has a wire, its line says "pantograph 1".
        if (pantograph->Wire == nullptr) {
            continue;
        }
        // Location is in the vehicle's frame: x runs along AxisFront, y along AxisUp and z along
        // AxisLeft. With Location (4, 3.5, 0) and a WireHeight of 1.5, the point lies 4 ahead of
        // and 5 above the vehicle's position.
        auto const &p = pantograph->Location;
        // the head's base, raised to the wire it found
        glm::dvec3 const contact = vehicle.Position + vehicle.AxisFront * p.x + vehicle.AxisLeft * p.z +
                                   vehicle.AxisUp * (p.y + pantograph->WireHeight);
        // Each record starts with a newline, because the result is appended to the power-use text
        // and shares its entry.
        text += format_status_text("\n pantograph %d: drawing from: [%s, %s] through: [%.2f, %.2f, %.2f]", index,
            source_name(*pantograph->Wire, 0).c_str(), source_name(*pantograph->Wire, 1).c_str(), contact.x,
            contact.y, contact.z);
    }
    return text;
}

// One width and precision for every figure keeps the tables aligned in a fixed-pitch font.
std::string fixed_column(double value) { return to_string_fixed_width(value, 2, 9); }

// Composes one row of three columns. The third column changes with the row: pressure channels in 0
// to 9, nothing in 10 and 11, a heading in 12 and the blend summary from 13 on.
std::string inverter_row(TVehiclePhysics const &physics, TDynamicObject const &vehicle, bool own_cab,
                         TDriverCab const *cab, int row) {
    // The order here decides which label each value gets, since controller_labels is read with the
    // same index. Inserting a value means inserting a label at the same place.
    std::array<double, 21> const controller{physics.dfic, physics.dfmax, physics.p, physics.cfu, physics.cim,
        physics.icif, physics.Uzmax, physics.Uzh, physics.DU, physics.I0, physics.fcfu, physics.F0, physics.a1,
        physics.Pmax, physics.Fh, physics.Ph, physics.Vh0, physics.Vh1, physics.Imax, physics.abed, physics.edep};
    auto const r = static_cast<std::size_t>(row);
    std::string text = std::string(controller_labels[r]) + fixed_column(controller[r]) + " | " + variable_labels[r] +
                       fixed_column(physics.EIMVars[r]);
    // own_cab also guarantees that cab is not null, so the pointer may be followed only behind
    // this test. Without it, rows 0 to 9 simply end after the second column.
    if (row <= 9 && own_cab) {
        text += std::string(" | ") + channel_labels[r] + fixed_column(cab->pressure_channels[static_cast<std::size_t>(row)]);
    } else if (row == 12) {
        // Heads the blend rows below it, as the third column's first heading covers the pressure
        // channels only.
        text += "        med:";
    } else if (row >= 13) {
        // Row 13 shows BlendSummary[0] and row 20 shows BlendSummary[7], the last label available.
        text += std::string(" | ") + blend_labels[r - 13] + fixed_column(vehicle.BlendSummary[r - 13]);
    }
    return text;
}

// Relies on update having checked the vehicle and physics pointers; only the cab may still be null
// here.
void add_inverter_lines(debug_inspection const &inspected, std::vector<text_line> &lines) {
    auto const &physics = *inspected.physics;
    // The cab is the player's and may be in another vehicle, whose pressure channels would be
    // misleading beside this vehicle's figures.
    bool const own_cab = inspected.cab != nullptr && inspected.cab->Vehicle() == inspected.vehicle;
    add(lines, "      eimc:            eimv:            press:");
    // The bound equals the length of the two 21-entry label arrays, and inverter_row indexes them
    // unchecked.
    for (int row = 0; row < 21; ++row) {
        add(lines, inverter_row(physics, *inspected.vehicle, own_cab, inspected.cab, row));
    }
    add(lines, global_translation_table().lookup("Inverter:\n frequency: ") +
                   to_string_fixed(physics.EIMVars[eim_var::stator_frequency], 2));
}

// Joins the header and all rows into one string, so a whole table becomes a single text entry.
std::string value_table(char const *header, std::initializer_list<std::pair<char const *, double>> rows) {
    std::string text = header;
    for (auto const &[label, value] : rows) {
        text += std::string("\n") + label + fixed_column(value);
    }
    return text;
}

// Adds two tables, engine and clutch first, then the hydraulic part. Rows fed by not_kept print
// zero whatever the engine does.
void add_diesel_lines(TVehiclePhysics const &physics, std::vector<text_line> &lines) {
    double const reference = physics.Ftmax;
    // Traction force as a percentage of Ftmax: 50000 against 200000 gives 25. The threshold avoids
    // dividing by a zero or tiny reference.
    double const mean = reference > 0.5 ? physics.TractionForce * 100.0 / reference : 0.0;
    // the engine's own torque and the converter's speeds and torques are not kept by the physics
    constexpr double not_kept = 0.0;
    // The engine speed is multiplied by 60 for the rpm row, so 10 shows as 600. The cdelt row is
    // target minus engagement: 1.0 against 0.4 gives 0.60, and a negative figure means the clutch
    // is still to open.
    add(lines, value_table("param       value", {{"  rpm: ", physics.EngineSpeed * 60.0},
                                                 {"efill: ", physics.EngineFill},
                                                 {"etorq: ", not_kept},
                                                 {"power: ", physics.EngineNetPower},
                                                 {"f_act: ", physics.AxleForce},
                                                 {"f_tot: ", physics.TractionForce},
                                                 {"fmean: ", mean},
                                                 {"creal: ", physics.ClutchEngagement},
                                                 {"cdesi: ", physics.ClutchTarget},
                                                 {"cdelt: ", physics.ClutchTarget - physics.ClutchEngagement},
                                                 {"gears: ", static_cast<double>(physics.ScndNotchPos)}}));
    // The hTCnI row shows the same engine speed without the factor of 60, so it reads 10 where the
    // rpm row reads 600.
    add(lines, value_table("hydro      value", {{"hTCnI: ", physics.EngineSpeed},
                                                {"hTCnO: ", not_kept},
                                                {"hTCTM: ", not_kept},
                                                {"hTCTI: ", not_kept},
                                                {"hTCTO: ", not_kept},
                                                {"hTCfl: ", physics.ConverterFill},
                                                {"hRtFl: ", physics.RetarderFill},
                                                {" hRtn: ", physics.RetarderRotorSpeed},
                                                {"hRtTq: ", not_kept}}));
}

// Other engine types add nothing, which leaves the engine section empty for them.
void add_engine_lines(debug_inspection const &inspected, std::vector<text_line> &lines) {
    int const type = inspected.physics->EngineType;
    if (type == engine_type::electric_induction_motor) {
        add_inverter_lines(inspected, lines);
    } else if (type == engine_type::diesel_engine) {
        add_diesel_lines(*inspected.physics, lines);
    }
}

} // namespace

debug_vehicle_sections::debug_vehicle_sections() = default;
debug_vehicle_sections::~debug_vehicle_sections() = default;

// The lists are cleared before any check, so losing the inspected vehicle empties the sections
// instead of leaving the last vehicle's lines on view.
void debug_vehicle_sections::update(debug_inspection const &inspected, debug_vehicle_lines &lines) {
    lines.vehicle.clear();
    lines.engine.clear();
    lines.ai.clear();
    lines.scan_table.clear();
    // The helpers below dereference both pointers without testing them; this is the one place that
    // does.
    if (inspected.vehicle == nullptr || inspected.physics == nullptr) {
        return;
    }
    add_vehicle_lines(inspected, lines.vehicle);
    add_engine_lines(inspected, lines.engine);
    // A consist without a driver leaves the driver and scan-table lists empty while the vehicle
    // and engine sections are still filled.
    if (auto const *driver = consist_driver(*inspected.vehicle)) {
        add_debug_ai_lines(*driver, *inspected.physics, lines.ai);
        add_debug_scan_table_lines(*driver, lines.scan_table);
    }
}

// Adds one entry per topic, in display order, then records the motion sample.
void debug_vehicle_sections::add_vehicle_lines(debug_inspection const &inspected, std::vector<text_line> &lines) {
    auto const &vehicle = *inspected.vehicle;
    auto const &physics = *inspected.physics;
    vehicle_status_pieces pieces;
    // Must come before the text builders: devices, controllers, brakes and motion all read from
    // the pieces filled here.
    fill_vehicle_status(physics, pieces);
    add(lines, header_text(vehicle, physics));
    add(lines, devices_text(vehicle, physics, pieces));
    add(lines, controllers_text(physics, pieces));
    add(lines, brakes_text(physics, pieces));
    add(lines, motion_text(vehicle, physics, pieces));
    // Power use is shown only for vehicles with a current collector, and the wire contacts only
    // while traction debugging is switched on.
    if (pieces.current_collector) {
        add(lines, pieces.power_use + (ui::debug_traction ? pantograph_lines(vehicle) : std::string()));
    }
    // Samples carry the simulation's total time, not an update count, so uneven update intervals
    // do not distort the history's time scale.
    history_.record(physics.Velocity, timer_simulation_total());
}
