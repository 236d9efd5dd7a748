// The vehicle list: the registry's vehicles that have their own driver, in order.
#include "ui/vehiclelist_panel.h"

#include <memory>
#include <utility>

#include <glm/common.hpp>
#include <imgui.h>

#include "application/ui_layer.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "simulation/vehicle_registry.h"
#include "ui/vehicleparams_panel.h"
#include "vehicle/dynamic_object.h"

namespace ui {

namespace {

// Enough steps that a row of windows stays on a small display.
constexpr unsigned params_places = 8;

template <typename visit> void for_each_driven_vehicle(visit &&visitor) {
    auto const &registry = simulation::vehicles();
    for (std::size_t index = 0; index < registry.size(); ++index) {
        auto *vehicle = registry.at(index);
        if (vehicle != nullptr && vehicle->Driver != nullptr) {
            visitor(*vehicle);
        }
    }
}

std::string button_label(TDynamicObject const &vehicle) {
    double const speed = vehicle.Physics != nullptr ? vehicle.Physics->SpeedKmh : 0.0;
    // "###" leaves only the vehicle's scope in the identifier, so the changing speed keeps the button
    return win1250_to_utf8(vehicle.Name + ", " + vehicle.Driver->Timetable().TrainName) + ", " +
           to_string_fixed(speed, 6) + " km/h###";
}

} // namespace

vehiclelist_panel::vehiclelist_panel(ui_layer &parent, std::string name, bool is_open)
    : ui_panel(std::move(name), is_open), parent_(parent) {
    // follows its buttons: the first draw, which opens the player's vehicle, shows none
    window_flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_AlwaysAutoResize;
}

void vehiclelist_panel::draw_contents() {
    if (first_draw_ && global_settings().gui_trainingdefault) {
        open_player_vehicle();
        return;
    }
    for_each_driven_vehicle([this](TDynamicObject &vehicle) {
        ImGui::PushID(&vehicle);
        if (ImGui::Button(button_label(vehicle).c_str())) {
            open_params(vehicle.Name);
        }
        ImGui::PopID();
    });
}

void vehiclelist_panel::open_player_vehicle() {
    first_draw_ = false;
    auto const player = to_lower_copy(global_settings().humanctrlvehicle);
    for_each_driven_vehicle([this, &player](TDynamicObject &vehicle) {
        if (to_lower_copy(vehicle.Name) == player) {
            open_params(vehicle.Name);
        }
    });
    is_open = false;
}

void vehiclelist_panel::open_params(std::string const &vehicle_name) {
    auto panel = std::make_unique<vehicleparams_panel>(vehicle_name);
    int const step = static_cast<int>(params_opened_++ % params_places);
    panel->place = params_place + step * params_step;
    if (params_size_max.x > 0) {
        panel->size_min = {1, 1};
        panel->size_max = glm::max(params_size_max - step * params_step, glm::ivec2(1));
    }
    parent_.adopt_panel(std::move(panel));
}

} // namespace ui
