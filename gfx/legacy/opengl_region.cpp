// One pass over the scene region: the section window, section and cell shapes, tracks, models, vehicles and memory cells.
#include "gfx/legacy/opengl_renderer.h"

#include <algorithm>
#include <cmath>

#include <glad/gl.h>

#include "core/settings.h"
#include "events/memcell.h"
#include "gfx/geometry_bank.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/node_placement.h"
#include "gfx/pick_colour.h"
#include "gfx/submodel_material.h"
#include "gfx/section_scan.h"
#include "gfx/transform_stacks.h"
#include "resources/material.h"
#include "scene/headlights.h"
#include "scene/shape_node.h"
#include "scene/track.h"
#include "scene/world_region.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace {

using legacy_gl::zoom;
using legacy_gl::geometry_streams;

// Added to squared distances in the reflections pass. A node 100 m away counts as 10000 + 62500 =
// 72500, or about 269 m, so whatever has a maximum range of 250 m or less fails the range test
// there.
constexpr double reflection_margin = 62500.0; // 250 m squared
// Smallest zoom * radius² / squared distance still drawn. At zoom 1 a model of 1 m radius drops
// out beyond about 333 m.
constexpr double size_threshold = 0.000009;
constexpr std::size_t pick_index_limit = 0xFFFFFF;
// In the picking pass this stands for no node, because Next_Pick_Colour hands out indices from 1.
glm::vec4 const black{0.f, 0.f, 0.f, 1.f};

using gfx::plain_distance;
using gfx::pop;
using gfx::push_at;

bool has_geometry(TTrack const &track) {
    return !track.PrimaryGeometry.empty() || !track.SecondaryGeometry.empty() ||
           (track.Kind == track_kind::switchtrack && track.SwitchExtension &&
            !track.SwitchExtension->TrackbedGeometry.is_null());
}

// A level of 1 means full sun, and Draw_Track_Chunks then leaves the sun state untouched.
float environment_level(int environment) {
    switch (environment) {
    case 2: // canyon
        return 0.4f;
    case 3: // tunnel
        return 0.2f;
    default:
        return 1.f;
    }
}

// Tests the extension pointer as well as the kind, so callers may dereference SwitchExtension once
// this holds.
bool is_switch(TTrack const &track) { return track.Kind == track_kind::switchtrack && track.SwitchExtension; }

} // namespace

// The result is squared, to be compared with squared ranges. Outside reflections the offset is
// divided by zoom before squaring and the square is then divided by the range factor: 200 m at
// zoom 2 and factor 4 gives 100² / 4 = 2500, the same as 50 m.
double opengl_renderer::Node_Distance(glm::dvec3 const &position) const {
    auto const mode = current_pass.draw_mode;
    if (mode == reflections) {
        return plain_distance(position, current_pass.camera) + reflection_margin;
    }
    // Shadow modes measure from the viewer, not from their own camera, so range tests there agree
    // with what the viewer is shown.
    auto const origin = (mode == shadows || mode == cabshadows) ? current_pass.viewer : current_pass.camera;
    auto const difference = (position - origin) / zoom();
    auto const factor = static_cast<double>(global_settings().draw_range_factor);
    auto const distance = glm::dot(difference, difference);
    // A zero or negative factor leaves the distance unscaled, which also avoids dividing by zero.
    return factor > 0.0 ? distance / factor : distance;
}

// Collects the sections inside the view volume, then draws in two stages: Render_Sections draws
// their own shapes and gathers cells, and Render_Cells draws what those cells hold. The second
// stage depends on the list left by the first. Modes not named in the switch draw nothing.
void opengl_renderer::Render_Region(scene::world_region &region) {
    auto const &settings = global_settings();
    // Both lists are members that outlive a pass; without clearing, this pass would draw again
    // what the previous one gathered.
    sections.clear();
    cells.clear();
    auto const scan = gfx::scan_sections(current_pass.camera, current_pass.draw_range, settings.draw_range_factor);
    if (scan.n >= 0) {
        auto const first_row = std::max(scan.first_row, 0);
        // Both ends are inclusive, so n = 4 from row 10 covers five rows, 10 to 14. The end is
        // taken from the unclamped start: a first row of -2 with n = 4 gives rows 0 to 2. The sum
        // is 64-bit so that it cannot overflow before it is clamped.
        auto const last_row = std::min(static_cast<long long>(scan.first_row) + scan.n,
                                       static_cast<long long>(scene::region_side_sections - 1));
        auto const first_column = std::max(scan.first_column, 0);
        auto const last_column = std::min(static_cast<long long>(scan.first_column) + scan.n,
                                          static_cast<long long>(scene::region_side_sections - 1));
        for (long long row = first_row; row <= last_row; ++row) {
            for (long long column = first_column; column <= last_column; ++column) {
                auto *section =
                    region.find_section(static_cast<int>(row * scene::region_side_sections + column));
                // A grid square may have no section. The volume is camera-relative, so the centre
                // is shifted before the test.
                if (section != nullptr &&
                    current_pass.volume.sphere_inside(section->centre - current_pass.camera, section->radius)) {
                    sections.push_back(section);
                }
            }
        }
    }
    switch (current_pass.draw_mode) {
    case color:
        Update_Lights(simulation::headlights.entries);
        Render_Sections();
        // Runs after the section shapes and before the cells, so no track or model of this region
        // pass has been drawn yet.
        if (pointer_requested) {
            Resolve_Pointer_Position();
        }
        break;
    case shadows:
    case cabshadows:
    case pickscenery:
        Render_Sections();
        break;
    case reflections:
        Render_Sections();
        // At this fidelity reflections end with the section shapes; cells are left out altogether.
        if (settings.gfx_reflections_fidelity <= 0) {
            return;
        }
        break;
    default:
        return;
    }
    Render_Cells();
}

void opengl_renderer::Render_Sections() {
    auto const mode = current_pass.draw_mode;
    bool const shadow_mode = mode == shadows || mode == cabshadows;
    if (shadow_mode) {
        // With culling off, section shapes that face away from the light still enter the shadow
        // map. It is switched on again before the cells are drawn.
        glDisable(GL_CULL_FACE);
    }
    if (mode == pickscenery) {
        // Render_Shape sets no colour in this mode, so black holds for the whole walk and no
        // section shape can be taken for a node.
        legacy_gl::set_colour(black);
    }
    bool const list_cells = mode != reflections || global_settings().gfx_reflections_fidelity != 0;
    for (auto *section : sections) {
        // Section shapes are drawn with ignore_range true: the sphere test of their section stands
        // in for a range test of their own.
        gfx::walk_section(*section, current_pass.camera, current_pass.volume, list_cells, cells,
                          [this](scene::shape_node &shape) { Render_Shape(shape, true); });
    }
    if (shadow_mode) {
        glEnable(GL_CULL_FACE);
    }
}

void opengl_renderer::Render_Shape(scene::shape_node &shape, bool ignore_range) {
    if (!ignore_range) {
        auto const distance = Node_Distance(shape.centre);
        // The minimum is included and the maximum excluded, so of two shapes whose ranges meet at
        // 100 m exactly one is drawn at that distance.
        if (distance < shape.range_min_squared || distance >= shape.range_max_squared) {
            return;
        }
    }
    auto const mode = current_pass.draw_mode;
    if (mode == shadows && Shadow_Ranked_Out(shape.material)) {
        return;
    }
    Use_Material(shape.material, nullptr, nullptr);
    // Picking must keep the colour already set by the caller, so the shape's own colour is sent
    // only in the lit modes. Its alpha is forced to 1.
    if (mode == color || mode == reflections) {
        legacy_gl::set_colour(glm::vec4(glm::vec3(shape.diffuse), 1.f));
    }
    banks->draw_chunk(shape.geometry, geometry_streams);
    ++counters().drawcalls;
    ++counters().shapes;
}

// The node is stored before its colour is made, so the third node gets index 3 and sits at
// picked_nodes[2], while 0 stays free for nothing. Once the limit is reached, further nodes are
// still drawn, but in black and without an entry.
void opengl_renderer::Next_Pick_Colour(scene::basic_node *node) {
    if (picked_nodes.size() < pick_index_limit) {
        picked_nodes.push_back(node);
        legacy_gl::set_colour(gfx::index_to_pick_color(static_cast<std::uint32_t>(picked_nodes.size())));
    } else {
        legacy_gl::set_colour(black);
    }
}

// Two sweeps over the gathered cells: first shapes and tracks, drawn under a matrix placed at the
// cell centre, then models, vehicles and memory cells, which are placed one by one relative to the
// camera.
void opengl_renderer::Render_Cells() {
    auto const &settings = global_settings();
    auto const mode = current_pass.draw_mode;
    for (auto &[distance, cell] : cells) {
        // Must come before the tracks are drawn, so that switches appear in their state for this
        // frame.
        cell->update_switch_geometry(frame_stamp);
        push_at(cell->centre, current_pass.camera);
        if (mode == pickscenery) {
            // the previous cell's last track colour would pick that track through these shapes
            legacy_gl::set_colour(black);
        }
        for (auto &shape : cell->shapes_opaque) {
            Render_Shape(shape, false);
        }
        if (mode == pickscenery) {
            for (auto *track : cell->tracks) {
                // Hidden and empty tracks are skipped here so that they use up no pick index.
                if (has_geometry(*track) && track->visible) {
                    Draw_Pick_Track(*track);
                }
            }
        } else {
            Render_Paths(cell->tracks);
        }
        pop();
    }
    for (auto &[distance, cell] : cells) {
        bool models = false;
        bool vehicles = false;
        switch (mode) {
        case color:
        case shadows:
        case cabshadows:
            models = vehicles = true;
            break;
        case reflections:
            // Fidelity 1 reflects models; vehicles are added from 2 upwards.
            models = settings.gfx_reflections_fidelity > 0;
            vehicles = settings.gfx_reflections_fidelity >= 2;
            break;
        case pickscenery:
            // Vehicles stay off, so this pass gives them no index.
            models = true;
            break;
        default:
            break;
        }
        if (models) {
            for (auto *instance : cell->models_opaque) {
                Render_Instance(*instance);
            }
        }
        if (vehicles) {
            for (auto *track : cell->tracks) {
                for (auto *vehicle : track->VehicleList) {
                    Render_Vehicle(vehicle);
                }
            }
        }
        if (memcell_view && (mode == color || mode == shadows || mode == cabshadows || mode == pickscenery)) {
            // Saves the enable flags alone: texturing comes back with the pop, but the colour set
            // below stays in force.
            glPushAttrib(GL_ENABLE_BIT);
            glDisable(GL_TEXTURE_2D);
            if (mode != pickscenery) {
                legacy_gl::set_colour({0.36f, 0.75f, 0.35f, 1.f});
            }
            for (auto *memcell : cell->memcells) {
                Render_Memcell(*memcell);
            }
            glPopAttrib();
        }
    }
}

// All chunks of a track share one colour, so a hit on rails, ballast or trackbed leads to the same
// node.
void opengl_renderer::Draw_Pick_Track(TTrack &track) {
    ++counters().paths;
    ++counters().drawcalls;
    Next_Pick_Colour(&track);
    for (auto const chunk : track.PrimaryGeometry) {
        banks->draw_chunk(chunk, geometry_streams);
    }
    for (auto const chunk : track.SecondaryGeometry) {
        banks->draw_chunk(chunk, geometry_streams);
    }
    if (is_switch(track)) {
        banks->draw_chunk(track.SwitchExtension->TrackbedGeometry, geometry_streams);
    }
}

void opengl_renderer::Draw_Track_Chunks(TTrack &track, std::vector<gfx::geometry_ref> const &chunks,
                                        material_ref material) {
    auto const mode = current_pass.draw_mode;
    if ((mode == shadows || mode == cabshadows) && Shadow_Ranked_Out(material)) {
        return;
    }
    ++counters().paths;
    ++counters().drawcalls;
    Use_Material(material, nullptr, nullptr);
    bool const lit = mode == color || mode == reflections;
    auto const level = environment_level(track.Environment);
    // The sun level is shared state, so it is lowered just around these chunks and put back to 1
    // afterwards; otherwise later drawing would stay dark. The exact comparison works because the
    // default level is the literal 1.
    if (lit && level != 1.f) {
        Set_Sun_Level(level);
    }
    for (auto const chunk : chunks) {
        banks->draw_chunk(chunk, geometry_streams);
    }
    if (lit && level != 1.f) {
        Set_Sun_Level(1.f);
    }
}

// Draws in three sweeps over the tracks: primary chunks, secondary chunks, then switch trackbeds.
// Shadow modes narrow each sweep by its own rule, and all three require casts.
void opengl_renderer::Render_Paths(std::vector<TTrack *> const &tracks) {
    auto const mode = current_pass.draw_mode;
    bool const lit = mode == color || mode == reflections;
    bool const shadow_mode = mode == shadows || mode == cabshadows;
    // The sign is ignored: a bed height of -0.5 casts a shadow, 0.2 does not.
    auto const casts = [](TTrack const &track) { return std::abs(track.BedHeight) >= 0.35f; };
    auto const drawable = [](TTrack const &track) { return has_geometry(track) && track.visible; };
    for (auto *track : tracks) {
        if (!drawable(*track) || track->PrimaryGeometry.empty()) {
            continue;
        }
        if (lit || (shadow_mode && casts(*track) && track->is_road())) {
            Draw_Track_Chunks(*track, track->PrimaryGeometry, track->PrimaryMaterial);
        }
    }
    for (auto *track : tracks) {
        if (!drawable(*track) || track->SecondaryGeometry.empty()) {
            continue;
        }
        // In shadow modes rail tracks other than plain ones are left out, while roads of every
        // kind stay in.
        if (lit || (shadow_mode && casts(*track) && !(track->is_rail() && track->Kind != track_kind::normal))) {
            Draw_Track_Chunks(*track, track->SecondaryGeometry, track->SecondaryMaterial);
        }
    }
    for (auto *track : tracks) {
        if (!drawable(*track) || !is_switch(*track) || track->SwitchExtension->TrackbedGeometry.is_null()) {
            continue;
        }
        if (lit || (shadow_mode && casts(*track) && !track->is_rail())) {
            auto const &extension = *track->SwitchExtension;
            Draw_Track_Chunks(*track, {extension.TrackbedGeometry}, extension.TrackbedMaterial);
        }
    }
}

void opengl_renderer::Render_Instance(TAnimModel &instance) {
    auto const &settings = global_settings();
    auto const mode = current_pass.draw_mode;
    if (!Instance_In_View(instance)) {
        return;
    }
    double distance = 0.0;
    if (mode == reflections) {
        distance = plain_distance(instance.location, current_pass.camera);
        auto const range = static_cast<double>(settings.reflection_range_instances);
        // Tested on the true squared distance, before the margin is added; the range and size
        // tests in Instance_Shown then see the enlarged one.
        if (distance > range * range) {
            return;
        }
        distance += reflection_margin;
    } else {
        distance = Node_Distance(instance.location);
    }
    if (!Instance_Shown(instance, distance)) {
        return;
    }
    // The index is taken only after all visibility tests, so models that were rejected do not
    // consume one.
    if (mode == pickscenery) {
        Next_Pick_Colour(&instance);
    }
    if (Draw_Instance(instance, distance, false)) {
        ++counters().models;
    }
}

bool opengl_renderer::Instance_In_View(TAnimModel &instance) const {
    return instance.visible &&
           current_pass.volume.sphere_inside(instance.location - current_pass.camera, instance.radius());
}

// The pose is updated and written to the model before drawing. Flags and skins are locals passed
// by address, so they are valid only until this returns.
bool opengl_renderer::Draw_Instance(TAnimModel &instance, double distance, bool translucent) {
    instance.Animate(frame_stamp);
    instance.ApplyToModel();
    if (instance.Model == nullptr) {
        return false;
    }
    auto const flags = instance.TextureFlags();
    auto const skins = gfx::instance_skins(instance);
    // Clears the vehicle left by an earlier walk, so that sub-models of scenery are not treated as
    // parts of it.
    walk.vehicle = nullptr;
    auto const offset = instance.location - current_pass.camera;
    if (translucent) {
        Render_Alpha_Model(instance.Model, &flags, skins.data(), distance, offset, instance.Angles);
    } else {
        Render_Model(instance.Model, &flags, skins.data(), distance, offset, instance.Angles);
    }
    return true;
}

bool opengl_renderer::Instance_Shown(TAnimModel &instance, double distance) const {
    // The limit lies 250 m past the draw range: a range of 1000 m gives 1250² = 1562500. The size
    // test is skipped at distance 0, where it would divide by zero.
    auto const far_limit = static_cast<double>(current_pass.draw_range) + 250.0;
    auto const radius = static_cast<double>(instance.radius());
    return distance >= instance.range_min_squared && distance < instance.range_max_squared &&
           distance <= far_limit * far_limit && !(distance > 0.0 && zoom() * radius * radius / distance < size_threshold);
}

void opengl_renderer::Render_Memcell(TMemCell &memcell) {
    push_at(memcell.location + glm::dvec3(0.0, 0.5, 0.0), current_pass.camera);
    if (current_pass.draw_mode == pickscenery) {
        Next_Pick_Colour(&memcell);
    }
    pop();
}
