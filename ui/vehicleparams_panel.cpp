// The vehicle parameters window: status text first, then the thumbnail, then the consist's buttons.
#include "ui/vehicleparams_panel.h"

#include <cmath>
#include <cstdint>

#include <glm/vec3.hpp>
#include <imgui.h>

#include "core/command_bus.h"
#include "core/command_ids.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "gfx/gfx_renderer.h"
#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/vehicle_physics.h"
#include "resources/texture.h"
#include "simulation/vehicle_registry.h"
#include "ui/vehicle_status_text.h"
#include "ui/vehicle_thumbnail.h"
#include "vehicle/dynamic_object.h"

namespace ui {

namespace {

constexpr int gl_srgb_alpha = 0x8C42;

// The result also serves as the ImGui identifier, so two buttons of this window whose labels
// translate alike would share one id and clash.
char const *translated(char const *text) { return global_translation_table().lookup_cstr(text); }

// Each button's command: pressed, for the simulation, at the camera unless a place is given.
void post(command_id command, std::string const &payload, double param1 = 0.0, int action = command_action::press,
          glm::vec3 location = glm::vec3(0.f)) {
    // The bus takes a second parameter and an integer before the location; no button here uses
    // them, so both stay zero.
    global_command_bus().post(command, param1, 0.0, action, 0, location, payload);
}

// Only the first entry of `transfers` is shown. An own side of 3000 V and 120 A that is powered, a
// control voltage of 110 and a dead partner give "3000@120:[110]:=0@0"; the "=" marks the side
// that is not powered.
std::string devices_text(TDynamicObject const &vehicle, TVehiclePhysics const &physics,
                         vehicle_status_pieces const &pieces) {
    auto const &l = pieces.device_letters;
    auto const &front = pieces.transfers[0];
    std::string const line_voltage = "[" + to_string_fixed(front.control_voltage, 0) + "]";
    // The arguments must follow the format one for one: fourteen `%c` take l[0] to l[13], then two
    // `%s` take the radio text and the oil pressure. Adding a device letter means changing both
    // lists.
    return format_status_text("Devices: %c%c%c%c%c%c%c%c%c%c%c%c%c%c%s%s\nPower transfers: %.0f@%.0f%s%s%s%.0f@%.0f",
        l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9], l[10], l[11], l[12], l[13],
        radio_text(vehicle, physics).c_str(), pieces.oil_pressure.c_str(), front.own_voltage, front.own_current,
        front.own_powered ? ":" : "=:", line_voltage.c_str(), front.partner_powered ? ":" : ":=",
        front.partner_voltage, front.partner_current);
}

// Both the brake and the train handle may be null; the values read from them then print as 0 and
// the rest of the block is unaffected. The pantograph piece is appended with no separator, so any
// line break before it has to come from the piece itself.
std::string brakes_text(TVehiclePhysics const &physics, vehicle_status_pieces const &pieces) {
    auto *const brake = physics.Brake.get();
    double const equalising = physics.TrainHandle != nullptr ? physics.TrainHandle->GetControlPressure() : 0.0;
    return format_status_text("Brakes:\n train: %.2f, independent: %.2f, mode: %d, delay: %s, load flag: %d\n"
                              "Brake cylinder pressures:\n train: %.2f, independent: %.2f, status: 0x%.2x\n"
                              "Pipe pressures:\n brake: %.2f (hat: %.2f), main: %.2f, control: %.2f\n"
                              "Tank pressures:\n auxiliary: %.2f, main: %.2f, control: %.2f",
               physics.BrakeHandlePosReal, physics.IndependentBrakePos, physics.BrakeOpMode,
               pieces.brake_delay.c_str(), physics.LoadFlag, physics.BrakeCylinderPressure, physics.LocalBrakePressure,
               brake != nullptr ? brake->GetStatus() : 0, physics.BrakePipePressure, equalising,
               physics.MainPipePressure, brake != nullptr ? brake->ValveChamberPressure() : 0.0,
               physics.AuxiliaryReservoirPressure, physics.CompressorTankPressure,
               brake != nullptr ? brake->GetControlReservoirPressure() : 0.0)
        + pieces.pantograph;
}

std::string motion_text(TDynamicObject const &vehicle, TVehiclePhysics const &physics,
                        vehicle_status_pieces const &pieces) {
    // Forces are divided by 1000 for display, so 250000 prints as 250.0. The friction figure is
    // the adhesion coefficient worked out for the present track friction, with " (!)" after it
    // while the wheels slip.
    return format_status_text("Forces:\n tractive: %.1f, brake: %.1f, friction: %.2f%s\nAcceleration:\n tangential: "
                              "%.2f, normal: %.2f (path radius: %s)\nVelocity: %.2f, distance traveled: %.2f\n"
                              "Position: [%.2f, %.2f, %.2f]",
        physics.TractionForce * 0.001, physics.BrakeForce * 0.001,
        physics.AdhesionCoefficient(physics.TrackParams.Friction), physics.WheelSlip ? " (!)" : "",
        physics.AccelLongitudinal, physics.AccelLateral, pieces.path_radius.c_str(), physics.SpeedKmh,
        physics.Odometer, vehicle.Position.x, vehicle.Position.y, vehicle.Position.z);
}

std::string electricity_text(TVehiclePhysics const &physics) {
    // returned energy is kept as a negative count
    double const returned = std::abs(physics.EnergyReturned);
    // With 120 kWh consumed and a stored return of -20, the lines read 120.0, 20.0 and 100.0.
    return format_status_text("Electricity usage:\n drawn: %.1f kWh\n returned: %.1f kWh\n balance: %.1f kWh",
        physics.EnergyConsumed, returned, physics.EnergyConsumed - returned);
}

} // namespace

// The vehicle must have physics: the pointer is dereferenced without a test, and `draw_contents`
// checks it before calling.
std::string vehicle_params_status(TDynamicObject const &vehicle) {
    auto const &physics = *vehicle.Physics;
    vehicle_status_pieces pieces;
    // Has to run before the section functions, which take their letters, transfers and ready-made
    // texts from `pieces`.
    fill_vehicle_status(physics, pieces);
    std::string text = devices_text(vehicle, physics, pieces) + "\n" + controllers_text(physics, pieces) + "\n" +
                       brakes_text(physics, pieces) + "\n" + motion_text(vehicle, physics, pieces);
    // The electricity block appears just for vehicles flagged as having a current collector.
    if (pieces.current_collector) {
        text += "\n" + electricity_text(physics);
    }
    return text;
}

vehicleparams_panel::vehicleparams_panel(std::string const &vehicle_name)
    : ui_panel("vehicleparams:" + vehicle_name, false), vehicle_name(vehicle_name) {
    // The title is converted to UTF-8 for display, while `vehicle_name` keeps its original bytes,
    // because the registry lookup and the command payloads use it unconverted.
    title = global_translation_table().lookup("Vehicle parameters") + ": " + win1250_to_utf8(vehicle_name);
    // Without a renderer the reference stays 0, and `draw_thumbnail` then leaves the picture out
    // while the text and buttons still work.
    if (auto const &renderer = global_renderer()) {
        thumbnail = renderer->Lookup_Texture("vehicle_mini", true, gl_srgb_alpha);
    }
}

void vehicleparams_panel::draw_contents() {
    // Looked up again on every draw instead of keeping a pointer, so a vehicle that has left the
    // registry gives an empty window and not a dangling access.
    auto const *vehicle = simulation::vehicles().find(vehicle_name);
    if (vehicle == nullptr || vehicle->Physics == nullptr) {
        return;
    }
    auto const status = vehicle_params_status(*vehicle);
    // Drawn unformatted, so a percent sign in the status is shown as it is and not read as a
    // format directive.
    ImGui::TextUnformatted(status.c_str(), status.c_str() + status.size());
    draw_thumbnail(*vehicle);
    draw_buttons(*vehicle);
}

void vehicleparams_panel::draw_thumbnail(TDynamicObject const &vehicle) {
    auto const &renderer = global_renderer();
    if (thumbnail == 0 || !renderer) {
        return;
    }
    auto &texture = renderer->Texture_Data(thumbnail);
    // Must come before `id` is read; an id that is still zero or negative afterwards means there
    // is no image to draw.
    texture.make_gl_object();
    if (texture.id <= 0) {
        return;
    }
    // The integer id is widened to pointer width first, so that the cast to ImGui's texture type
    // keeps its value.
    auto const image = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture.id));
    draw_vehicle_thumbnail(image, {texture.width, texture.height}, thumbnail_labels(*vehicle.Physics));
}

// The buttons change nothing on the vehicle themselves; each posts a command for the simulation to
// carry out.
void vehicleparams_panel::draw_buttons(TDynamicObject const &vehicle) {
    if (ImGui::Button(translated("Radiostop"))) {
        // Sent from the vehicle's own position and without a payload, unlike the other buttons,
        // which name the vehicle in theirs.
        glm::vec3 location(vehicle.Position);
        global_command_bus().post(commands::radiostopsend, 0.0, 0.0, command_action::press, 0, location);
    }
    ImGui::SameLine();
    if (ImGui::Button(translated("Stop and repair"))) {
        post(commands::resetconsist, vehicle_name);
    }
    ImGui::SameLine();
    if (ImGui::Button(translated("Reset position"))) {
        // The payload joins vehicle and track with "%", as in "loco1%track7". The move is posted
        // ahead of the reset.
        post(commands::consistteleport, vehicle_name + "%" + vehicle.PlacedTrackName);
        post(commands::resetconsist, vehicle_name);
    }
    if (ImGui::Button(translated("Refill main tank"))) {
        post(commands::fillcompressor, vehicle_name);
    }
    ImGui::SameLine();
    if (ImGui::Button(translated("Rupture main pipe"))) {
        post(commands::pullalarmchain, vehicle_name);
    }
    // The return value is ignored on purpose, since it reports a click and this control works by
    // being held. Both queries below refer to the last item, so no other widget may be put between
    // them and this button.
    ImGui::Button(translated("independent brake releaser"));
    // held while the button is, so a pointer passing over it releases nothing
    if (ImGui::IsItemActive()) {
        // Posted again on each frame for as long as the button is held.
        post(commands::consistreleaser, vehicle_name);
    }
    // True for the one frame in which the hold ends, even with the pointer already off the button,
    // so each hold is closed by one release.
    if (ImGui::IsItemDeactivated()) {
        post(commands::consistreleaser, vehicle_name, 0.0, command_action::release);
    }
    if (ImGui::Button(translated("Move +500m"))) {
        // The distance travels in the first parameter, and its sign gives the direction.
        post(commands::trainsetmove, vehicle_name, 500.0);
    }
    ImGui::SameLine();
    if (ImGui::Button(translated("Move -500m"))) {
        post(commands::trainsetmove, vehicle_name, -500.0);
    }
}

} // namespace ui
