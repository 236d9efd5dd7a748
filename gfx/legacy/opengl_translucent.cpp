// The translucent half of the colour pass: cells far to near, wires and lines, models, vehicles, the cab, the
// player's consist, and the vehicles' dynamic lights.
#include "gfx/legacy/opengl_renderer.h"

#include <algorithm>
#include <cmath>

#include <glad/gl.h>
#include <glm/geometric.hpp>

#include "cab/driver_cab.h"
#include "core/settings.h"
#include "gfx/geometry_bank.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/node_placement.h"
#include "gfx/submodel_material.h"
#include "gfx/transform_stacks.h"
#include "resources/model3d.h"
#include "scene/headlights.h"
#include "scene/shape_node.h"
#include "scene/track.h"
#include "scene/traction.h"
#include "scene/world_region.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace {

using legacy_gl::zoom;
using legacy_gl::geometry_streams;
using legacy_gl::default_owner_flags;

constexpr int consist_walk_limit = 300;
constexpr int every_coupling = -1;
// Compared squared, so a light at exactly 1000 metres still counts.
constexpr double light_reach = 1000.0; // metres

using gfx::pop;
using gfx::push_at;
using gfx::push_vehicle;

// Points into the vehicle itself, so it must not outlive the vehicle. It is never null, so the
// model drawing always keeps the vehicle's skins, even when the flag word is zero.
std::uint32_t const *vehicle_flags(TDynamicObject const &vehicle) {
    return reinterpret_cast<std::uint32_t const *>(&vehicle.ReplaceableSkins.RenderFlags);
}

double half_length(TDynamicObject const &vehicle) { return vehicle.Physics ? 0.5 * vehicle.Physics->L : 0.0; }

// A line's alpha: w x k / max(D - r/2, r/2 + 1).
float fade(float width, float k, float radius, float distance) {
    return width * k / std::max(distance - radius / 2.f, radius / 2.f + 1.f);
}

} // namespace

// Three sweeps run over the cells from the back of the list: shapes first, then models and
// vehicles, then wires and lines. Each sweep finishes all cells before the next begins, so the
// far-to-near order holds within a sweep and not across them.
void opengl_renderer::Render_Alpha_Cells() {
    auto const &settings = global_settings();
    auto const camera = current_pass.camera;
    auto *cab_vehicle = simulation::player_vehicle();
    for (auto entry = cells.rbegin(); entry != cells.rend(); ++entry) {
        auto *cell = entry->second;
        if (cell->shapes_translucent.empty()) {
            continue;
        }
        push_at(cell->centre, camera);
        for (auto &shape : cell->shapes_translucent) {
            Render_Shape(shape, false);
        }
        pop();
    }
    for (auto entry = cells.rbegin(); entry != cells.rend(); ++entry) {
        auto *cell = entry->second;
        for (auto *instance : cell->models_translucent) {
            Render_Alpha_Instance(*instance);
        }
        for (auto *track : cell->tracks) {
            for (auto *vehicle : track->VehicleList) {
                // the player's own vehicle is drawn after its cab
                if (vehicle != cab_vehicle || free_fly) {
                    Render_Alpha_Vehicle(vehicle);
                }
            }
        }
    }
    // Wires and lines take their colour straight from set_colour. Lighting must be back on when
    // this ends, because the models drawn later depend on it.
    glDisable(GL_LIGHTING);
    for (auto entry = cells.rbegin(); entry != cells.rend(); ++entry) {
        auto *cell = entry->second;
        if (cell->traction.empty() && cell->lines.empty()) {
            continue;
        }
        push_at(cell->centre, camera);
        // Smoothing is taken to be on outside this sweep: it is switched off per cell only when
        // the setting says so, and then switched on again.
        if (!settings.smoothtraction) {
            glDisable(GL_LINE_SMOOTH);
        }
        Use_Material(0, nullptr, nullptr);
        for (auto *traction : cell->traction) {
            Render_Traction(*traction);
        }
        for (auto &lines : cell->lines) {
            Render_Lines(lines);
        }
        // Both kinds of line set their own width, and the last one would otherwise stay in force
        // for later drawing.
        glLineWidth(1.f);
        if (!settings.smoothtraction) {
            glEnable(GL_LINE_SMOOTH);
        }
        pop();
    }
    glEnable(GL_LIGHTING);
}

void opengl_renderer::Render_Traction(TTraction &traction) {
    // A squared distance, compared with squared limits; the root is taken only for a wire that
    // passes each test.
    auto const distance = Node_Distance(traction.location);
    if (distance < traction.range_min_squared || distance >= traction.range_max_squared || !traction.visible ||
        traction.Geometry == gfx::geometry_ref{} || (traction.DamageFlags & TTraction::damage_not_drawn) != 0) {
        return;
    }
    auto const radius = traction.radius();
    auto const width = traction.Thickness;
    auto const alpha = fade(width, 20.f, radius, static_cast<float>(std::sqrt(distance)));
    // The width stays between 1 and 1.75 pixels: a radius of 100, a thickness of 12 and an alpha
    // of 0.4 give 1.2 + 0.2 = 1.4.
    glLineWidth(std::min(1.75f, std::max(1.f, radius * width / 1000.f + alpha / 2.f)));
    legacy_gl::set_colour(glm::vec4(traction.DisplayColor(), alpha));
    banks->draw_chunk(traction.Geometry, geometry_streams);
    ++counters().traction;
    ++counters().drawcalls;
}

void opengl_renderer::Render_Lines(scene::lines_node &lines) {
    auto const distance = Node_Distance(lines.centre);
    if (distance < lines.range_min_squared || distance >= lines.range_max_squared) {
        return;
    }
    // A negative radius counts as zero, which keeps the divisor in fade at 1 or more.
    auto const radius = std::max(lines.radius, 0.f);
    auto const width = lines.line_width;
    // A line without a positive width skips the fading and is drawn opaque, one pixel wide. The
    // others thin out with distance, and their alpha is capped at 1 below.
    auto const u = width > 0.f ? fade(width, 10.f, radius, static_cast<float>(std::sqrt(distance))) : 1.f;
    glLineWidth(std::min(8.f, std::max(1.f, radius * width / 1000.f + u / 2.f)));
    legacy_gl::set_colour(glm::vec4(glm::vec3(lines.diffuse) * glm::vec3(sun.ambient), std::min(u, 1.f)));
    banks->draw_chunk(lines.geometry, geometry_streams);
    ++counters().lines;
    ++counters().drawcalls;
}

void opengl_renderer::Render_Alpha_Instance(TAnimModel &instance) {
    if (!Instance_In_View(instance)) {
        return;
    }
    auto const distance = Node_Distance(instance.location);
    if (Instance_Shown(instance, distance)) {
        Draw_Instance(instance, distance, true);
    }
}

// Uses the owner's flags as they are, where Render_Model flips their low bits, and tests them
// against groups that include 0x20 instead of 0x10. The test comes before the push, so a refused
// model leaves the stacks alone.
bool opengl_renderer::Render_Alpha_Model(TModel3d *model, std::uint32_t const *owner_flags,
                                         material_ref const *skins, double distance, glm::dvec3 const &offset,
                                         glm::vec3 const &angles) {
    if (model == nullptr || model->root == nullptr) {
        return false;
    }
    auto const mask = owner_flags != nullptr && *owner_flags != 0 ? *owner_flags : default_owner_flags;
    if ((mask & model->flags & 0x2F2F002Fu) == 0) {
        return false;
    }
    gfx::push_model(offset, angles);
    walk = {mask, model, distance, owner_flags != nullptr ? skins : nullptr, walk.vehicle};
    Render_Alpha_Submodel(model->root);
    pop();
    return true;
}

bool opengl_renderer::Render_Alpha_Vehicle(TDynamicObject *vehicle) {
    // a vehicle left out of this frame's opaque drawing would show its windows without a body
    if (vehicle == nullptr || drawn_vehicles.count(vehicle) == 0) {
        return false;
    }
    walk.vehicle = vehicle;
    // In the shadow pass the level of detail is measured from the viewer, so a shadow matches the
    // body that the viewer sees. The matrix below still uses the pass's own camera.
    auto const origin = current_pass.draw_mode == shadows ? current_pass.viewer : current_pass.camera;
    auto const difference = vehicle->Position - origin;
    // Zooming in brings the vehicle nearer for the range tests: at 200 metres and a zoom of 2 this
    // is 40000 / 4 = 10000, the same as at 100 metres without zoom.
    auto const distance = glm::dot(difference, difference) / (zoom() * zoom());
    vehicle->PrepareForRender(distance);
    push_vehicle(*vehicle, current_pass.camera);
    bool const shaded = vehicle->AmbientFactor > 0.f;
    if (shaded) {
        // Leave_Vehicle undoes this by testing the same factor, so the factor must not change in
        // between.
        Set_Sun_Level(vehicle->AmbientFactor);
    }
    vehicle_lighting = true;
    auto const *flags = vehicle_flags(*vehicle);
    auto const *skins = vehicle->ReplaceableSkins.Skins.data();
    // The result is dropped on purpose of the call sites: a vehicle without an interior, adapter
    // or cargo passes null, and Render_Alpha_Model turns that away.
    auto const draw = [&](TModel3d *model, glm::dvec3 const &offset = {}, glm::vec3 const &angles = {}) {
        Render_Alpha_Model(model, flags, skins, distance, offset, angles);
    };
    draw(vehicle->Model);
    draw(vehicle->InteriorModel);
    for (auto *attachment : vehicle->Attachments) {
        draw(attachment);
    }
    auto const length = half_length(*vehicle);
    auto const end_offset = [&](std::size_t end) {
        return vehicle->Physics ? vehicle->Physics->Couplers[end].CouplerLength : 0.0;
    };
    auto const end_height = [&](std::size_t end) {
        return vehicle->Physics ? vehicle->Physics->Couplers[end].AdapterHeight : 0.0;
    };
    // Each adapter sits beyond its end of the vehicle by the coupler's length: 20 metres of
    // vehicle and a coupler of 0.5 put them at 10.5 and -10.5. The rear one is turned half round
    // to face backwards. Without physics both lengths are zero.
    draw(vehicle->CouplerAdapters[0], {0.0, end_height(0), length + end_offset(0)});
    draw(vehicle->CouplerAdapters[1], {0.0, end_height(1), -(length + end_offset(1))}, {0.f, 180.f, 0.f});
    auto const load_offset = vehicle->Physics ? static_cast<double>(vehicle->Physics->LoadOffset) : 0.0;
    draw(vehicle->CargoModel, {0.0, load_offset, 0.0});
    Leave_Vehicle(*vehicle);
    return true;
}

// False means there is no separate cab to draw in this view. True is also returned for an active
// cab view without a cab model, so it does not prove that something was drawn. A null vehicle
// still clears the one held in the walk state.
bool opengl_renderer::Render_Cab(TDynamicObject *vehicle, float light_level, bool translucent) {
    walk.vehicle = vehicle;
    // a cab drawn with the body was drawn with it already
    if (vehicle == nullptr || free_fly || !vehicle->CabViewActive || vehicle->CabModel == vehicle->InteriorModel ||
        vehicle->CabModel == vehicle->Model) {
        return false;
    }
    if (vehicle->CabModel == nullptr) {
        return true;
    }
    auto const *flags = vehicle_flags(*vehicle);
    auto const *skins = vehicle->ReplaceableSkins.Skins.data();
    auto const walk_cab = [&](bool alpha) {
        if (alpha) {
            // The cab is walked at distance zero, so only nodes whose minimum distance is zero or
            // less appear.
            Render_Alpha_Model(vehicle->CabModel, flags, skins, 0.0, {}, {});
        } else {
            Render_Model(vehicle->CabModel, flags, skins, 0.0, {}, {});
        }
    };
    push_vehicle(*vehicle, current_pass.camera);
    vehicle_lighting = true;
    switch (current_pass.draw_mode) {
    case color: {
        auto const shade = vehicle->AmbientFactor;
        if (shade > 0.f) {
            Set_Sun_Level(shade);
        }
        if (light_level > 0.f) {
            auto const daylight = static_cast<float>(global_settings().light_level);
            // The cab lamp counts for more as daylight fades: unshaded, a light level of 1 gives
            // 0.25, 0.5 gives 0.75, and 0.25 or less gives the full 1. A shade of 0.5 halves the
            // daylight first.
            auto const weight = std::clamp(1.25f - (shade > 0.f ? shade : 1.f) * daylight, 0.f, 1.f);
            glm::vec4 const ambient(light_level * vehicle->CabLightColor * weight + glm::vec3(light_model_ambient),
                                    light_model_ambient.a);
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &ambient[0]);
        }
        walk_cab(translucent);
        if (shade > 0.f) {
            Set_Sun_Level(1.f);
        }
        // The ambient light belongs to the whole GL context, so it has to go back, or the cab lamp
        // would light the scene outside as well.
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &light_model_ambient[0]);
        break;
    }
    case cabshadows:
        walk_cab(translucent);
        break;
    case pickcontrols:
        // Picking always takes the opaque walk, because Draw_Alpha_Mesh draws nothing in this
        // mode.
        walk_cab(false);
        break;
    default:
        break;
    }
    vehicle_lighting = false;
    pop();
    return true;
}

// Collects the player's vehicle and those coupled to it, front side first, and then draws the
// opaque body and cargo of each again. With up to 300 steps each way the list holds at most 601
// vehicles, which keeps the linear search for repeats affordable.
bool opengl_renderer::Render_Player_Consist(bool skip) {
    auto *player = simulation::player_vehicle();
    if (skip || player == nullptr) {
        return false;
    }
    std::vector<TDynamicObject *> consist{player};
    auto const listed = [&consist](TDynamicObject const *vehicle) {
        return std::find(consist.begin(), consist.end(), vehicle) != consist.end();
    };
    // bounded and never twice: a ring of vehicles or a neighbour pointing back ends the walk
    for (auto const towards_front : {true, false}) {
        auto *vehicle = player;
        for (int step = 0; step < consist_walk_limit; ++step) {
            vehicle = towards_front ? vehicle->CoupledFront(every_coupling) : vehicle->CoupledRear(every_coupling);
            if (vehicle == nullptr || listed(vehicle)) {
                break;
            }
            consist.push_back(vehicle);
        }
    }
    for (auto *vehicle : consist) {
        auto const difference = vehicle->Position - current_pass.camera;
        Redraw_Vehicle(vehicle, glm::dot(difference, difference) / (zoom() * zoom()), true, false);
    }
    return true;
}

// With place set, the function positions the vehicle and cleans up after it. Without it the caller
// must already have pushed the vehicle's matrix, set the walk's vehicle and the lighting flag, and
// must undo them itself. The interior goes through the translucent walk, the body and cargo
// through the opaque one.
bool opengl_renderer::Redraw_Vehicle(TDynamicObject *vehicle, double distance, bool place, bool interior) {
    if (vehicle == nullptr || vehicle->Model == nullptr) {
        return false;
    }
    auto const *flags = vehicle_flags(*vehicle);
    auto const *skins = vehicle->ReplaceableSkins.Skins.data();
    bool const shaded = vehicle->AmbientFactor > 0.f;
    if (place) {
        walk.vehicle = vehicle;
        vehicle->PrepareForRender(distance);
        push_vehicle(*vehicle, current_pass.camera);
        vehicle_lighting = true;
    }
    if (interior) {
        Render_Alpha_Model(vehicle->InteriorModel, flags, skins, distance, {}, {});
    } else {
        auto const &settings = global_settings();
        auto const level = shaded ? vehicle->AmbientFactor : 1.f;
        auto const daylight = static_cast<float>(settings.light_level);
        // The body is drawn darker than its surroundings: at level 1, a daylight of 0.8 and an
        // overcast of 0.2 take off 0.6 x 0.5 and leave 0.7. The floor of 0.3 means that at least
        // 0.15 is taken off, which leaves 0.85.
        Set_Sun_Level(std::clamp(level - std::max((daylight - settings.overcast) * level, 0.3f) * 0.5f, 0.f, 1.f));
        Render_Model(vehicle->Model, flags, skins, distance, {}, {});
        auto const load_offset = vehicle->Physics ? static_cast<double>(vehicle->Physics->LoadOffset) : 0.0;
        Render_Model(vehicle->CargoModel, flags, skins, distance, {0.0, load_offset, 0.0}, {});
        // Back to the vehicle's own level. For an unshaded vehicle that is 1 already, which is why
        // Leave_Vehicle resets the sun only for shaded ones.
        Set_Sun_Level(level);
    }
    if (place) {
        Leave_Vehicle(*vehicle);
    }
    return true;
}

// The end of a placed vehicle's drawing: the flag off, the sun back, the stacks popped, changed parts cleared.
void opengl_renderer::Leave_Vehicle(TDynamicObject &vehicle) {
    vehicle_lighting = false;
    if (vehicle.AmbientFactor > 0.f) {
        Set_Sun_Level(1.f);
    }
    pop();
    // Cleared only once the drawing is over, since the models just drawn still needed the changed
    // parts.
    if (vehicle.PartsChanged) {
        vehicle.ClearPartVisuals();
    }
}

// Hands the fixed set of light slots to the nearest burning headlights, starting with the closest.
// The sorted list holds pointers into the caller's vector, which must not change while this runs.
void opengl_renderer::Update_Lights(std::vector<simulation::headlight_entry> const &scene_lights) {
    auto const &settings = global_settings();
    auto const camera = current_pass.camera;
    // the scene's list keeps its order for its other readers
    std::vector<simulation::headlight_entry const *> sorted;
    sorted.reserve(scene_lights.size());
    for (auto const &entry : scene_lights) {
        sorted.push_back(&entry);
    }
    auto const squared = [&camera](simulation::headlight_entry const *entry) {
        auto const difference = entry->position - camera;
        return glm::dot(difference, difference);
    };
    // A stable sort keeps lights at equal distances in the scene's order, so they do not trade
    // slots from one frame to the next while that order stands.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&squared](auto const *a, auto const *b) { return squared(a) < squared(b); });
    auto slot = lights.begin();
    for (auto const *entry : sorted) {
        if (slot == lights.end()) {
            break;
        }
        // dark entries (most vehicles carry one at each end) are passed over like far ones
        if (entry->intensity == 0.f || squared(entry) > light_reach * light_reach) {
            continue;
        }
        auto const *owner = entry->owner;
        auto const shade = owner != nullptr && owner->AmbientFactor > 0.f ? owner->AmbientFactor : 1.f;
        auto const h = static_cast<float>(settings.light_level) * shade;
        // Relative to the camera, like the cells and vehicles, which are placed the same way.
        slot->position = glm::vec3(entry->position - camera);
        slot->direction = entry->direction;
        // Daylight is taken off the colour and the result stops at black. With a white lamp of
        // intensity 2, a level of 0.4 leaves 0.6 ambient and 1.6 diffuse, while a level of 1
        // leaves no ambient and 1 diffuse.
        slot->ambient = glm::vec4(glm::max(entry->colour - h, 0.f), 1.f);
        slot->diffuse = glm::vec4(glm::max(entry->intensity * entry->colour - h, 0.f), 1.f);
        // More lamps fade more slowly: one gives 0.25 and two give 0.125. A count of zero is
        // treated as one, which avoids a division by zero.
        auto attenuation = 0.25f / static_cast<float>(std::max(entry->lamp_count, 1));
        if (owner != nullptr && !owner->HeadlightsDimmed) {
            attenuation *= 1.25f;
        }
        auto const name = static_cast<GLenum>(slot->id);
        glLightf(name, GL_QUADRATIC_ATTENUATION, attenuation);
        glEnable(name);
        slot->apply_colours();
        slot->apply_position();
        ++slot;
    }
    // Slots left over may still be burning from the last frame, when more lights were in reach, so
    // they are switched off.
    for (; slot != lights.end(); ++slot) {
        glDisable(static_cast<GLenum>(slot->id));
    }
}
