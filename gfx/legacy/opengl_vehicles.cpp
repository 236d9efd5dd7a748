// The opaque drawing of one vehicle: culling, distance, placing and its models by pass.
#include "gfx/legacy/opengl_renderer.h"

#include <algorithm>
#include <cmath>

#include "cab/driver_cab.h"
#include "core/settings.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/node_placement.h"
#include "gfx/transform_stacks.h"
#include "resources/model3d.h"
#include "vehicle/dynamic_object.h"

namespace {

using legacy_gl::zoom;

// Decides whether one vehicle is drawn in the current pass and, if so, places it and draws its
// models. Render_Vehicle runs the sphere, range and size tests in that order, then hands the
// squared distance to PrepareForRender and to Draw_Vehicle_Models, which picks the models by draw
// mode. Both methods read the shared current_pass. The set drawn_vehicles keeps the latest
// outcome: a vehicle is inserted once it passes and erased when a test rejects it. The transform
// push and pop enclose the model drawing, so offsets given there are relative to the vehicle.
constexpr double reflection_margin = 62500.0;
constexpr double near_floor = 10000.0; // 100 m squared
constexpr double size_threshold = 0.003;

using gfx::push_vehicle;

double squared(glm::dvec3 const &difference) { return glm::dot(difference, difference); }

} // namespace

bool opengl_renderer::Render_Vehicle(TDynamicObject *vehicle) {
    if (vehicle == nullptr) {
        return false;
    }
    auto const &settings = global_settings();
    auto const mode = current_pass.draw_mode;
    auto const not_drawn = [&] {
        drawn_vehicles.erase(vehicle);
        return false;
    };
    // The player's vehicle skips the sphere test unless the camera flies free, but it still goes
    // through the range and size tests below.
    if (vehicle != simulation::player_vehicle() || free_fly) {
        if (!current_pass.volume.sphere_inside(vehicle->Position - current_pass.camera,
                                               static_cast<float>(1.25 * vehicle->Radius()))) {
            return not_drawn();
        }
    }
    double distance = 0.0;
    switch (mode) {
    case shadows:
        distance = squared(vehicle->Position - current_pass.viewer) / zoom();
        if (!free_fly) {
            distance = std::max(distance, near_floor);
        }
        break;
    case cabshadows:
        distance = std::max(squared(vehicle->Position - current_pass.viewer) / zoom(), near_floor);
        break;
    case reflections: {
        distance = std::max(squared(vehicle->Position - current_pass.camera), near_floor);
        auto const range = static_cast<double>(settings.reflection_range_vehicles);
        if (distance > range * range) {
            return not_drawn();
        }
        // Added after the reflection range test, so it does not shorten that range. A vehicle 50 m
        // away gives 2500, is raised to 10000 and goes on as 72500.
        distance += reflection_margin;
        break;
    }
    default:
        distance = squared(vehicle->Position - current_pass.camera) / zoom();
        break;
    }
    auto const far_limit = static_cast<double>(current_pass.draw_range) + 250.0;
    if (distance > far_limit * far_limit) {
        return not_drawn();
    }
    // With zoom 1, a radius of 10 passes at 3000 m (0.0033) and fails at 4000 m (0.0025). A zero
    // distance skips the test and with it the division by zero.
    if (distance > 0.0 && !(vehicle->Radius() * zoom() / std::sqrt(distance) > size_threshold)) {
        return not_drawn();
    }
    drawn_vehicles.insert(vehicle);
    ++counters().vehicles;
    ++counters().drawcalls;
    walk.vehicle = vehicle;
    vehicle->PrepareForRender(distance);
    // Pushes a transform that the pop after the model drawing must match; a return added in
    // between would leave the stack one level too deep.
    push_vehicle(*vehicle, current_pass.camera);
    Draw_Vehicle_Models(*vehicle, distance);
    gfx::global_transform_stacks().pop();
    if (vehicle->PartsChanged) {
        vehicle->ClearPartVisuals();
    }
    return true;
}

void opengl_renderer::Draw_Vehicle_Models(TDynamicObject &vehicle, double distance) {
    auto const &settings = global_settings();
    auto const *flags = reinterpret_cast<std::uint32_t const *>(&vehicle.ReplaceableSkins.RenderFlags);
    auto const *skins = vehicle.ReplaceableSkins.Skins.data();
    auto const *physics = vehicle.Physics.get();
    auto const length = physics != nullptr ? 0.5 * physics->L : 0.0;
    auto const load_offset = physics != nullptr ? static_cast<double>(physics->LoadOffset) : 0.0;
    auto const end_offset = [&](std::size_t end) {
        return physics != nullptr ? physics->Couplers[end].CouplerLength : 0.0;
    };
    auto const end_height = [&](std::size_t end) {
        return physics != nullptr ? physics->Couplers[end].AdapterHeight : 0.0;
    };
    auto const draw = [&](TModel3d *model, glm::dvec3 const &offset = {}, glm::vec3 const &angles = {}) {
        Render_Model(model, flags, skins, distance, offset, angles);
    };
    auto const draw_load = [&] { draw(vehicle.CargoModel, {0.0, load_offset, 0.0}); };
    auto const draw_attachments = [&] {
        for (auto *attachment : vehicle.Attachments) {
            draw(attachment);
        }
    };
    auto const draw_ends = [&] {
        // With L 20 and a CouplerLength of 0.5 at both ends, the adapters stand at z 10.5 and
        // -10.5, the second turned half round about y.
        draw(vehicle.CouplerAdapters[0], {0.0, end_height(0), length + end_offset(0)});
        draw(vehicle.CouplerAdapters[1], {0.0, end_height(1), -(length + end_offset(1))}, {0.f, 180.f, 0.f});
    };
    switch (current_pass.draw_mode) {
    case color: {
        bool const shaded = vehicle.AmbientFactor > 0.f;
        auto const level = shaded ? vehicle.AmbientFactor : 1.f;
        if (shaded) {
            Set_Sun_Level(level);
        }
        vehicle_lighting = true;
        if (vehicle.InteriorModel != nullptr) {
            auto const daylight = static_cast<float>(settings.light_level);
            // The interior is dimmed by at least 0.15 before clamping. Level 1, daylight 1 and
            // overcast 0 give 0.5; daylight 0.4 and overcast 0.2 fall under the 0.3 floor and give
            // 0.85.
            auto const interior =
                std::clamp(level - 0.5f * std::max((daylight - settings.overcast) * level, 0.3f), 0.f, 1.f);
            Set_Sun_Level(interior);
            draw(vehicle.InteriorModel);
            draw(vehicle.Model);
            // The body above was still drawn at the interior level; load, attachments and adapters
            // need the vehicle's own level back.
            Set_Sun_Level(level);
        } else {
            draw(vehicle.Model);
        }
        draw_load();
        draw_attachments();
        draw_ends();
        vehicle_lighting = false;
        if (shaded) {
            Set_Sun_Level(1.f);
        }
        break;
    }
    case shadows:
    case cabshadows:
        draw(vehicle.InteriorModel);
        draw_load();
        draw_attachments();
        draw_ends();
        draw(vehicle.Model);
        break;
    case pickcontrols:
        draw(vehicle.InteriorModel);
        break;
    default:
        // reflections: culled and marked, but the player's own body would surround every face
        break;
    }
}
