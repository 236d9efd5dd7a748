// Vehicle and cab drawing: bodies, loads, attachments and coupler adapters, the player's cab, consist interiors, VR models.
#include "opengl33renderer/opengl33_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "application/view_camera.h"
#include "cab/driver_cab.h"
#include "core/settings.h"
#include "gfx/node_placement.h"
#include "gfx/transform_stacks.h"
#include "gfx/vr_interface.h"
#include "gl/debug_marker.h"
#include "gl/ubo.h"
#include "resources/model3d.h"
#include "vehicle/dynamic_object.h"

namespace {

// Draws vehicles in a solid and a translucent pass that share visible_vehicles: Render_Vehicle
// culls and keeps the set up to date, and Render_Alpha_Vehicle draws only what it finds there, so
// the solid pass has to come first. Both fold the vehicle's motion into model_ubs.future, push its
// transform, draw its models and then put both back. The cab and the interiors of the vehicles
// coupled to the player's have their own entry points, while Render_Interior also serves
// Render_Vehicle under a transform that is already pushed. Distances are squared throughout.
constexpr double vehicle_reflection_range = 250.0;
// In squared metres, 250 * 250, because it is added to a squared distance.
constexpr double reflection_margin = 62500.0;
// Compared with view_scale * radius² / squared distance: at a view scale of 1 a radius of 10
// passes up to about 3333 m, since 100 / 9e-6 is about 1.11e7.
constexpr float size_threshold = 9e-6f;

// Goes from view space back through the inverse view, shifts by FrameDisplacement and returns to
// view space. It reads the top of the stack, so call it before push_vehicle, or the vehicle's own
// transform would be taken for the view.
glm::mat4 vehicle_motion(TDynamicObject const &vehicle) {
    auto const &view = gfx::global_transform_stacks().top(0x1700);
    glm::vec3 const displacement(static_cast<float>(vehicle.FrameDisplacement[0]),
                                 static_cast<float>(vehicle.FrameDisplacement[1]),
                                 static_cast<float>(vehicle.FrameDisplacement[2]));
    return view * glm::translate(glm::mat4(1.f), displacement) * glm::inverse(view);
}

using gfx::push_vehicle;

// Returns the square of the distance divided by the view scale, without a root: 300 m at a view
// scale of 2 gives 150² = 22500. Compare it only with squared limits.
double scaled_distance(glm::dvec3 const &position, glm::dvec3 const &origin) {
    auto const difference = (position - origin) / static_cast<double>(global_settings().view_scale);
    return glm::dot(difference, difference);
}

// The pointer aims into the vehicle itself, so it holds only as long as the vehicle does.
std::uint32_t const *skin_flags(TDynamicObject const &vehicle) {
    return reinterpret_cast<std::uint32_t const *>(&vehicle.ReplaceableSkins.RenderFlags);
}

// A vehicle without Physics counts as having no length, which puts both coupler adapters at its
// origin.
float half_length(TDynamicObject const &vehicle) {
    return vehicle.Physics ? static_cast<float>(0.5 * vehicle.Physics->L) : 0.f;
}

// End 0 is the one drawn at positive z and end 1 the one at negative z; the value indexes Couplers
// unchecked.
float coupler_offset(TDynamicObject const &vehicle, int end) {
    return vehicle.Physics ? static_cast<float>(vehicle.Physics->Couplers[static_cast<std::size_t>(end)].CouplerLength)
                           : 0.f;
}

float adapter_height(TDynamicObject const &vehicle, int end) {
    return vehicle.Physics ? static_cast<float>(vehicle.Physics->Couplers[static_cast<std::size_t>(end)].AdapterHeight)
                           : 0.f;
}

constexpr int interior_coupling = 128;
constexpr int consist_walk_limit = 300; // as ConsistEnd bounds its walk

} // namespace

bool opengl33_renderer::Render_Vehicle(TDynamicObject *vehicle) {
    if (vehicle == nullptr) {
        return false;
    }
    gl::debug_marker("Render TDynamicObject");
    auto const &settings = global_settings();
    bool const own = vehicle == settings.camera.owner;
    if (own && !settings.rendercab) {
        return false;
    }
    // The player's own vehicle skips the volume test unless the camera flies free. For the others
    // the radius is widened by a quarter, so that parts reaching a little beyond it do not vanish
    // at the edge of the picture.
    if (!own || free_fly) {
        auto const radius = static_cast<float>(1.25 * vehicle->Radius());
        if (!current_pass.volume.sphere_inside(vehicle->Position - current_pass.camera, radius)) {
            visible_vehicles.erase(vehicle);
            return false;
        }
    }
    visible_vehicles.insert(vehicle);
    context.vehicle = vehicle;
    double distance = 0.0;
    switch (current_mode) {
    case rendermode::reflections: {
        auto const difference = vehicle->Position - current_pass.camera;
        // Nothing counts as nearer than 100 m in a reflection, and the cut at 250 m is made before
        // the margin is added. A vehicle 20 m away thus goes on with 10000 + 62500 = 72500, as if
        // it stood about 269 m off.
        distance = std::max(glm::dot(difference, difference), 10000.0);
        if (distance > vehicle_reflection_range * vehicle_reflection_range) {
            visible_vehicles.erase(vehicle);
            return false;
        }
        distance += reflection_margin;
        break;
    }
    case rendermode::shadows:
        // Shadows measure from the viewer and not from the pass's own camera, so size and range
        // are judged from where the shadow is seen. Outside free flight the squared distance is at
        // least 10000, that is 100 m.
        distance = scaled_distance(vehicle->Position, current_pass.viewer);
        if (!free_fly) {
            distance = std::max(distance, 10000.0);
        }
        break;
    default:
        distance = scaled_distance(vehicle->Position, current_pass.camera);
        break;
    }
    // The limit is squared below to match distance: a draw range of 1000 m gives 1250 m, or
    // 1562500. The test for distance > 0 keeps a vehicle at the camera itself from dividing by
    // zero, and such a vehicle is kept.
    auto const far_limit = static_cast<double>(current_pass.draw_range) + 250.0;
    auto const radius = static_cast<float>(vehicle->Radius());
    // every exit after the flag was set clears it, or the windows would float without the body
    if (distance > far_limit * far_limit ||
        (distance > 0.0 && !(settings.view_scale * radius * radius / distance > size_threshold))) {
        visible_vehicles.erase(vehicle);
        return false;
    }
    ++statistics.vehicles;
    vehicle->PrepareForRender(distance);
    // Saved because the product holds this vehicle's motion only; left in place, it would pile up
    // on the next vehicle drawn.
    auto const saved_future = model_ubs.future;
    model_ubs.future = model_ubs.future * vehicle_motion(*vehicle);
    push_vehicle(*vehicle, current_pass.camera);
    auto const *flags = skin_flags(*vehicle);
    auto const *skins = vehicle->ReplaceableSkins.Skins.data();
    auto const length = half_length(*vehicle);
    // The adapters sit beyond the body's ends, the second turned round by 180 degrees: L = 20 and
    // a CouplerLength of 0.5 put them at z = 10.5 and z = -10.5.
    auto const draw_adapters = [&] {
        Render_Model(vehicle->CouplerAdapters[0], flags, skins, distance,
                     {0.0, adapter_height(*vehicle, 0), length + coupler_offset(*vehicle, 0)}, {});
        Render_Model(vehicle->CouplerAdapters[1], flags, skins, distance,
                     {0.0, adapter_height(*vehicle, 1), -(length + coupler_offset(*vehicle, 1))}, {0.f, 180.f, 0.f});
    };
    switch (current_mode) {
    case rendermode::color:
    case rendermode::reflections:
        // A factor of zero or less means no level of its own, and the current one stays. The same
        // test guards the reset after the last model, so the two have to change together.
        if (vehicle->AmbientFactor > 0.f) {
            Set_Light_Level(vehicle->AmbientFactor);
        }
        // Render_Interior draws the cargo too, hence the cargo's own call only in the other
        // branch. It gets false for own_transform because the transform is already pushed here,
        // and it leaves the body's light level set for the models that follow.
        if (vehicle->InteriorModel != nullptr) {
            Render_Interior(vehicle, distance, false, false);
        } else {
            Render_Model(vehicle->CargoModel, flags, skins, distance, {}, {});
        }
        Render_Model(vehicle->Model, flags, skins, distance, {}, {});
        for (auto *attachment : vehicle->Attachments) {
            Render_Model(attachment, flags, skins, distance, {}, {});
        }
        draw_adapters();
        if (vehicle->AmbientFactor > 0.f) {
            Set_Light_Level(1.f);
        }
        break;
    case rendermode::shadows:
        Render_Model(vehicle->InteriorModel, flags, skins, distance, {}, {});
        Render_Model(vehicle->Model, flags, skins, distance, {}, {});
        for (auto *attachment : vehicle->Attachments) {
            Render_Model(attachment, flags, skins, distance, {}, {});
        }
        draw_adapters();
        Render_Model(vehicle->CargoModel, flags, skins, distance, {}, {});
        break;
    // Only the interior can be hit in this mode, so body, attachments and cargo do not cover its
    // controls.
    case rendermode::pickcontrols:
        Render_Model(vehicle->InteriorModel, flags, skins, distance, {}, {});
        break;
    default:
        break;
    }
    // Pairs with push_vehicle above; a return added between the two would leave the stack and
    // model_ubs.future changed for everything drawn later.
    gfx::global_transform_stacks().pop();
    model_ubs.future = saved_future;
    if (vehicle->PartsChanged) {
        vehicle->ClearPartVisuals();
    }
    return true;
}

// Does no culling of its own but relies on the entry Render_Vehicle left in visible_vehicles.
// Returns false when the vehicle is skipped.
bool opengl33_renderer::Render_Alpha_Vehicle(TDynamicObject *vehicle) {
    if (vehicle == nullptr) {
        return false;
    }
    auto const &settings = global_settings();
    if ((vehicle == settings.camera.owner && !settings.rendercab) || visible_vehicles.count(vehicle) == 0) {
        return false;
    }
    context.vehicle = vehicle;
    // The distance is worked out afresh from the pass's camera, without the floors and margin that
    // Render_Vehicle applies in some modes.
    auto const distance = scaled_distance(vehicle->Position, current_pass.camera);
    vehicle->PrepareForRender(distance);
    auto const saved_future = model_ubs.future;
    model_ubs.future = model_ubs.future * vehicle_motion(*vehicle);
    push_vehicle(*vehicle, current_pass.camera);
    if (vehicle->AmbientFactor > 0.f) {
        Set_Light_Level(vehicle->AmbientFactor);
    }
    auto const *flags = skin_flags(*vehicle);
    auto const *skins = vehicle->ReplaceableSkins.Skins.data();
    for (auto *model : {vehicle->InteriorModel, vehicle->Model}) {
        Render_Alpha_Model(model, flags, skins, distance, {}, {});
    }
    for (auto *attachment : vehicle->Attachments) {
        Render_Alpha_Model(attachment, flags, skins, distance, {}, {});
    }
    // The adapters need the same offsets as in Render_Vehicle, or their translucent parts would
    // come away from the solid ones.
    auto const length = half_length(*vehicle);
    Render_Alpha_Model(vehicle->CouplerAdapters[0], flags, skins, distance,
                       {0.0, adapter_height(*vehicle, 0), length + coupler_offset(*vehicle, 0)}, {});
    Render_Alpha_Model(vehicle->CouplerAdapters[1], flags, skins, distance,
                       {0.0, adapter_height(*vehicle, 1), -(length + coupler_offset(*vehicle, 1))}, {0.f, 180.f, 0.f});
    Render_Alpha_Model(vehicle->CargoModel, flags, skins, distance, {}, {});
    if (vehicle->AmbientFactor > 0.f) {
        Set_Light_Level(1.f);
    }
    gfx::global_transform_stacks().pop();
    model_ubs.future = saved_future;
    if (vehicle->PartsChanged) {
        vehicle->ClearPartVisuals();
    }
    return true;
}

// Draws the cab at distance 0, so it is never thinned out by range. A result of true does not mean
// something was drawn: a vehicle whose cab view is active but which has no cab model gives true as
// well.
bool opengl33_renderer::Render_Cab(TDynamicObject *vehicle, float cab_light, bool translucent) {
    if (vehicle == nullptr) {
        context.vehicle = nullptr;
        return false;
    }
    // a cab drawn with the body has been drawn with it already
    if (free_fly || !vehicle->CabViewActive || vehicle->CabModel == vehicle->Model) {
        return false;
    }
    if (vehicle->CabModel == nullptr) {
        return true;
    }
    push_vehicle(*vehicle, current_pass.camera);
    auto const *flags = skin_flags(*vehicle);
    auto const *skins = vehicle->ReplaceableSkins.Skins.data();
    auto const draw = [&] {
        if (translucent) {
            Render_Alpha_Model(vehicle->CabModel, flags, skins, 0.0, {}, {});
        } else {
            Render_Model(vehicle->CabModel, flags, skins, 0.0, {}, {});
        }
    };
    switch (current_mode) {
    case rendermode::color: {
        // Without a factor of its own the cab is reckoned at full level, which matters for the
        // daylight sum below even though no level is set then.
        auto const own_level = vehicle->AmbientFactor > 0.f ? vehicle->AmbientFactor : 1.f;
        if (vehicle->AmbientFactor > 0.f) {
            Set_Light_Level(vehicle->AmbientFactor);
        }
        // The cab light is added to the shared ambient colour for this draw only, so the old value
        // is kept to be put back.
        auto const kept_ambient = light_ubs.ambient;
        if (cab_light > 0.f) {
            // the cab light shows less the brighter the day outside
            auto const daylight = std::clamp(1.25f - own_level * static_cast<float>(global_settings().light_level), 0.f, 1.f);
            // With own_level 1, a light_level of 0.5 lets through 0.75 of the cab light; from 1.25
            // upwards nothing is left, and at 0.25 or below it shows in full.
            light_ubs.ambient += cab_light * vehicle->CabLightColor * daylight;
            light_ubo->upload_range(&light_ubs, 0, sizeof(light_ubs));
        }
        draw();
        light_ubs.ambient = kept_ambient;
        Set_Light_Level(1.f);
        break;
    }
    case rendermode::shadows:
        draw();
        break;
    // Picking is served by the solid call alone; the translucent one draws nothing.
    case rendermode::pickcontrols:
        if (!translucent) {
            draw();
        }
        break;
    default:
        break;
    }
    gfx::global_transform_stacks().pop();
    return true;
}

// Gathers the player's vehicle and those reached through interior couplings on both sides, then
// draws them through Render_Interior.
void opengl33_renderer::Render_Consist_Interiors(bool translucent) {
    auto *player = simulation::player_vehicle();
    if (player == nullptr) {
        return;
    }
    std::vector<std::pair<double, TDynamicObject *>> interiors;
    auto const listed = [&interiors](TDynamicObject const *vehicle) {
        return std::any_of(interiors.begin(), interiors.end(), [vehicle](auto const &entry) { return entry.second == vehicle; });
    };
    auto const add = [&](TDynamicObject *vehicle) {
        interiors.emplace_back(scaled_distance(vehicle->Position, current_pass.camera), vehicle);
    };
    // The player's vehicle goes in first, so a walk that comes back to it stops there.
    add(player);
    // bounded and never twice: a ring of vehicles or a neighbour pointing back ends the walk
    auto *vehicle = player;
    for (int step = 0; step < consist_walk_limit; ++step) {
        vehicle = vehicle->CoupledFront(interior_coupling);
        if (vehicle == nullptr || listed(vehicle)) {
            break;
        }
        add(vehicle);
    }
    // In a closed ring the forward walk has already listed every vehicle, and this one ends at its
    // first step.
    vehicle = player;
    for (int step = 0; step < consist_walk_limit; ++step) {
        vehicle = vehicle->CoupledRear(interior_coupling);
        if (vehicle == nullptr || listed(vehicle)) {
            break;
        }
        add(vehicle);
    }
    if (translucent) {
        // Farthest first, as blending needs what lies behind to be in the picture already. The
        // solid call keeps the order of the walk, where depth testing sorts things out.
        std::stable_sort(interiors.begin(), interiors.end(), [](auto const &a, auto const &b) { return a.first > b.first; });
    }
    for (auto const &[distance, interior] : interiors) {
        Render_Interior(interior, distance, true, translucent);
    }
}

// With own_transform set it prepares the vehicle, pushes its transform and tidies up afterwards;
// without it the caller has to do all of that, as Render_Vehicle does. Returns false when there is
// no interior model, and then the cargo is not drawn here either.
bool opengl33_renderer::Render_Interior(TDynamicObject *vehicle, double distance, bool own_transform,
                                        bool translucent) {
    if (vehicle == nullptr || vehicle->InteriorModel == nullptr) {
        return false;
    }
    auto const &settings = global_settings();
    if (own_transform) {
        context.vehicle = vehicle;
        vehicle->PrepareForRender(distance);
        push_vehicle(*vehicle, current_pass.camera);
    }
    auto const *flags = skin_flags(*vehicle);
    auto const *skins = vehicle->ReplaceableSkins.Skins.data();
    if (translucent) {
        Render_Alpha_Model(vehicle->Model, flags, skins, distance, {}, {});
    } else {
        auto const own_level = vehicle->AmbientFactor > 0.f ? vehicle->AmbientFactor : 1.f;
        // The brighter the day, the more the interior is darkened against the body, by at least
        // 0.15. At own_level 1, light_level 1 and overcast 0.2 give 1 - 0.5 * 0.8 = 0.6, while at
        // night the level is 0.85.
        auto const dimmed =
            own_level - 0.5f * std::max((static_cast<float>(settings.light_level) - settings.overcast) * own_level, 0.3f);
        Set_Light_Level(std::clamp(dimmed, 0.f, 1.f));
        Render_Model(vehicle->InteriorModel, flags, skins, distance, {}, {});
        Render_Model(vehicle->CargoModel, flags, skins, distance, {}, {});
        // Goes back to the body's level and not to 1, because Render_Vehicle draws the body next.
        // Without an own factor this is 1 already, so the reset below needs no other case.
        Set_Light_Level(own_level);
    }
    if (own_transform) {
        if (vehicle->AmbientFactor > 0.f) {
            Set_Light_Level(1.f);
        }
        gfx::global_transform_stacks().pop();
        if (vehicle->PartsChanged) {
            vehicle->ClearPartVisuals();
        }
    }
    return true;
}

// Draws the controllers from an orientation that follows the camera; does nothing without a VR
// interface.
void opengl33_renderer::Render_vr_models() {
    if (!vr) {
        return;
    }
    gl::debug_marker("Render_vr_models");
    auto &stacks = gfx::global_transform_stacks();
    stacks.push();
    view_camera camera;
    static_cast<camera_state &>(camera) = global_settings().camera;
    glm::dmat4 view(1.0);
    camera.write_view_matrix(view);
    // Clears the translation so that only the rotation is inverted; otherwise the camera's
    // position would shift the controllers.
    view[3] = {0.0, 0.0, 0.0, 1.0};
    stacks.multiply_double(glm::inverse(view));
    for (auto *model : vr->controller_models()) {
        Render_Model(model, nullptr, nullptr, 0.0, {}, {});
    }
    stacks.pop();
}
