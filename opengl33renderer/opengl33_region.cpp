// Scene region drawing: the section scan, terrain and cell shapes, tracks, model instances, vehicles, wires and lines.
#include "opengl33renderer/opengl33_renderer.h"

#include <algorithm>
#include <cmath>

#include <glad/gl.h>

#include "core/settings.h"
#include "gfx/node_placement.h"
#include "gfx/pick_colour.h"
#include "gfx/submodel_material.h"
#include "gfx/section_scan.h"
#include "gfx/transform_stacks.h"
#include "gl/capabilities.h"
#include "gl/debug_marker.h"
#include "gl/program.h"
#include "opengl33renderer/pass_math.h"
#include "resources/material.h"
#include "scene/shape_node.h"
#include "scene/track.h"
#include "scene/traction.h"
#include "scene/world_region.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace {

// In metres; squared where it is compared.
constexpr double instance_reflection_range = 750.0;
constexpr double reflection_margin = 62500.0; // 250 m squared
constexpr float size_threshold = 9e-6f;
// The largest index that fits in 24 bits, which is three colour channels of eight bits.
constexpr std::size_t pick_index_limit = 0xFFFFFF;

using gfx::plain_distance;
using gfx::pop;
using gfx::push_at;

// zoom x r^2 / d^2 against the threshold; a distance of 0 is in view.
bool big_enough(float radius, double distance) {
    // Written as a negation so that a distance that is not a number also counts as in view.
    if (!(distance > 0.0)) {
        return true;
    }
    // The distance is already squared. At a view scale of 1, a radius of 0.6 m at 100 m gives 0.36
    // / 10000 = 3.6e-5 and is drawn; at 300 m it gives 4e-6 and is not.
    return global_settings().view_scale * radius * radius / distance >= size_threshold;
}

// Any one of the materials is enough. The trackbed is looked up only for switches that have an
// extension, since other tracks may have none to dereference.
bool has_geometry(TTrack const &track) {
    return track.PrimaryMaterial != 0 || track.SecondaryMaterial != 0 ||
           (track.Kind == track_kind::switchtrack && track.SwitchExtension &&
            track.SwitchExtension->TrackbedMaterial != 0);
}

// A negative result means that the light level is to be left alone.
float environment_level(int environment) {
    switch (environment) {
    case 2: // canyon
        return 0.4f;
    case 3: // tunnel
        return 0.2f;
    default:
        return -1.f;
    }
}

} // namespace

// Collects the sections in range and in view, then draws them in an order set by the pass.
// Render_Sections also fills visible_cells, so it has to run before Render_Cells. Both lists stay
// filled afterwards, and Render_Alpha_Cells walks the same cells.
void opengl33_renderer::Render_Region(scene::world_region &region) {
    auto const &settings = global_settings();
    visible_sections.clear();
    visible_cells.clear();
    auto const scan = gfx::scan_sections(current_pass.camera, current_pass.draw_range, settings.draw_range_factor);
    // Both ends are included, so n = 2 visits three rows; a negative n visits none.
    for (int row = scan.first_row; scan.n >= 0 && row <= scan.first_row + scan.n; ++row) {
        // Negative rows and columns are skipped because later ones may be valid, whereas past the
        // upper edge no later one can be, so the loop ends there.
        if (row < 0) {
            continue;
        }
        if (row * scene::region_side_sections > 249999) {
            break;
        }
        for (int column = scan.first_column; column <= scan.first_column + scan.n; ++column) {
            if (column < 0) {
                continue;
            }
            if (column >= scene::region_side_sections) {
                break;
            }
            auto *section = region.find_section(row * scene::region_side_sections + column);
            // The volume is relative to the camera, so the camera is subtracted from the centre
            // before the test.
            if (section != nullptr && current_pass.volume.sphere_inside(section->centre - current_pass.camera,
                                                                        section->radius)) {
                visible_sections.push_back(section);
            }
        }
    }
    // Only the colour pass updates the count, so the sector number in the timing text is not
    // overwritten by shadow or reflection passes.
    collected_sections = current_mode == rendermode::color ? visible_sections.size() : collected_sections;
    switch (current_mode) {
    case rendermode::color:
        Render_Sections();
        // the ground is in the depth buffer now, the models are not yet: the editor drags over it
        if (settings.editor_active && current_viewport != nullptr && current_viewport->main) {
            Resolve_Pointer_Position();
        }
        Render_Cells();
        break;
    case rendermode::shadows:
    case rendermode::pickscenery:
        Render_Sections();
        Render_Cells();
        break;
    case rendermode::reflections:
        Render_Sections();
        // At fidelity 0 reflections show the section shapes only.
        if (settings.gfx_reflections_fidelity >= 1) {
            Render_Cells();
        }
        break;
    default:
        break;
    }
}

void opengl33_renderer::Render_Sections() {
    auto const &settings = global_settings();
    if (current_mode == rendermode::pickscenery) {
        // Black marks geometry that cannot be picked. The terrain is still drawn, so it covers
        // nodes behind it instead of letting them be picked through the ground.
        model_ubs.param[0] = {0.f, 0.f, 0.f, 1.f};
    }
    // At reflection fidelity 0 no cells are collected, because Render_Cells will not run.
    bool const list_cells = current_mode != rendermode::reflections || settings.gfx_reflections_fidelity != 0;
    for (auto *section : visible_sections) {
        // Section shapes are drawn with the range check off, unlike the shapes of the cells.
        gfx::walk_section(*section, current_pass.camera, current_pass.volume, list_cells, visible_cells,
                          [this](scene::shape_node &shape) { Render_Shape(shape, true); });
    }
}

// Works in two sweeps. The first draws the cells' own shapes and tracks, whose transform is the
// cell centre; the second draws instances and vehicles, which are placed by their own position and
// so need no cell transform.
void opengl33_renderer::Render_Cells() {
    auto const &settings = global_settings();
    auto const camera = current_pass.camera;
    for (auto &[distance, cell] : visible_cells) {
        // Comes before the drawing so that the tracks of this cell are drawn with their switches
        // up to date.
        cell->update_switch_geometry(static_cast<std::uint32_t>(frame_counter));
        switch (current_mode) {
        case rendermode::color:
        case rendermode::shadows:
        case rendermode::reflections:
            push_at(cell->centre, camera);
            for (auto &shape : cell->shapes_opaque) {
                Render_Shape(shape, false);
            }
            if (current_mode != rendermode::reflections) {
                Render_Paths(cell->tracks);
            }
            pop();
            break;
        case rendermode::pickscenery:
            push_at(cell->centre, camera);
            // Set again for each cell, because the tracks of the previous cell left their own pick
            // colour behind.
            model_ubs.param[0] = {0.f, 0.f, 0.f, 1.f};
            for (auto &shape : cell->shapes_opaque) {
                Render_Shape(shape, false);
            }
            for (auto *track : cell->tracks) {
                // Tracks that are hidden or have no material must not use up a pick index.
                if (!has_geometry(*track) || !track->visible) {
                    continue;
                }
                ++statistics.paths;
                ++statistics.drawcalls;
                if (picked_nodes.size() < pick_index_limit) {
                    // The index is taken before the push, so it is the track's position plus one.
                    // With 41 nodes listed the track gets 42, which Resolve_Node_Pick maps back to
                    // picked_nodes[41].
                    model_ubs.param[0] = gfx::index_to_pick_color(static_cast<std::uint32_t>(picked_nodes.size() + 1));
                    picked_nodes.push_back(track);
                } else {
                    // With the list full the track is still drawn, but in black, so it covers what
                    // lies behind it without being picked.
                    model_ubs.param[0] = {0.f, 0.f, 0.f, 1.f};
                }
                shaders.pick->bind();
                // All parts share one colour, so a hit on any of them picks the same track.
                Draw_Geometry_List(track->PrimaryGeometry, 0, track->PrimaryGeometry.size());
                Draw_Chunks(track->SecondaryGeometry, 0, track->SecondaryGeometry.size());
                if (track->Kind == track_kind::switchtrack && track->SwitchExtension) {
                    Draw_Chunk(track->SwitchExtension->TrackbedGeometry);
                }
            }
            pop();
            break;
        default:
            break;
        }
    }
    for (auto &[distance, cell] : visible_cells) {
        bool instances = true;
        bool vehicles = true;
        if (current_mode == rendermode::reflections) {
            // Reflections add instances at fidelity 1 and vehicles from fidelity 2.
            instances = settings.gfx_reflections_fidelity >= 1;
            vehicles = settings.gfx_reflections_fidelity >= 2;
        } else if (current_mode == rendermode::pickscenery) {
            // Vehicles are left out of the scenery pick, so they neither answer a pick nor hide
            // the nodes behind them.
            vehicles = false;
        } else if (current_mode != rendermode::color && current_mode != rendermode::shadows) {
            continue;
        }
        if (instances) {
            for (auto *instance : cell->models_opaque) {
                if (current_mode == rendermode::pickscenery) {
                    // a culled instance leaves its colour to the next one
                    model_ubs.param[0] = gfx::index_to_pick_color(static_cast<std::uint32_t>(picked_nodes.size() + 1));
                }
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
    }
}

// Draws in three sweeps over all tracks: primary geometry, secondary geometry, then the trackbeds
// of switches. The caller must have pushed the cell transform. Lit passes draw each visible part
// that has a material; the shadow pass picks out a few.
void opengl33_renderer::Render_Paths(std::vector<TTrack *> const &tracks) {
    auto const &settings = global_settings();
    bool const lit_mode = current_mode == rendermode::color || current_mode == rendermode::reflections;
    // Canyon and tunnel tracks are drawn at a lower light level, which is set back to 1 afterwards
    // so that the next track is not darkened as well.
    auto const draw_lit = [this](int environment, material_ref material, auto const &draw) {
        auto const level = environment_level(environment);
        if (level >= 0.f) {
            Set_Light_Level(level);
        }
        Use_Material(material, nullptr, nullptr);
        draw();
        if (environment != 0 && environment != -1 && level >= 0.f) {
            Set_Light_Level(1.f);
        }
    };
    // Takes two materials because a trackbed is ranked by the track's secondary material but drawn
    // with its own.
    auto const draw_shadow = [this](material_ref rank_material, material_ref bind_material, auto const &draw) {
        if (Shadow_Ranked_Out(rank_material)) {
            return;
        }
        Shadow_Bind(bind_material);
        draw();
    };
    for (auto *track : tracks) {
        if (track->PrimaryMaterial == 0 || !track->visible) {
            continue;
        }
        ++statistics.paths;
        ++statistics.drawcalls;
        auto const draw = [&] { Draw_Geometry_List(track->PrimaryGeometry, 0, track->PrimaryGeometry.size()); };
        if (lit_mode) {
            draw_lit(track->Environment, track->PrimaryMaterial, draw);
        } else if (current_mode == rendermode::shadows && std::abs(track->BedHeight) >= 0.35f && track->is_road()) {
            draw_shadow(track->PrimaryMaterial, track->PrimaryMaterial, draw);
        }
    }
    for (auto *track : tracks) {
        if (track->SecondaryMaterial == 0 || !track->visible) {
            continue;
        }
        ++statistics.paths;
        ++statistics.drawcalls;
        auto const draw = [&] { Draw_Geometry_List(track->SecondaryGeometry, 0, track->SecondaryGeometry.size()); };
        if (lit_mode) {
            draw_lit(track->Environment, track->SecondaryMaterial, draw);
        } else if (current_mode == rendermode::shadows && std::abs(track->BedHeight) >= 0.35f &&
                   (!track->is_rail() || track->Kind == track_kind::normal)) {
            draw_shadow(track->SecondaryMaterial, track->SecondaryMaterial, draw);
        }
    }
    for (auto *track : tracks) {
        if (track->Kind != track_kind::switchtrack || !track->SwitchExtension ||
            track->SwitchExtension->TrackbedMaterial == 0 || !track->visible) {
            continue;
        }
        auto const &extension = *track->SwitchExtension;
        auto const draw = [&] { Draw_Geometry(extension.TrackbedGeometry); };
        if (lit_mode) {
            draw_lit(track->Environment, extension.TrackbedMaterial, draw);
        } else if (current_mode == rendermode::shadows && std::abs(track->BedHeight) >= 0.35f && !track->is_rail()) {
            draw_shadow(track->SecondaryMaterial, extension.TrackbedMaterial, draw);
        }
    }
    (void)settings;
}

// Draws one shape under the transform on the stack. With ignore_range the distance limits are
// skipped. Shapes that are rejected return before the counters, so the statistics hold drawn
// shapes only.
void opengl33_renderer::Render_Shape(scene::shape_node &shape, bool ignore_range) {
    if (!ignore_range) {
        // Adding the margin makes shapes drop out of reflections earlier. At 300 m the value is
        // 90000 + 62500 = 152500, so a shape with a range of 350 m (122500) is no longer
        // reflected.
        auto const distance = current_mode == rendermode::reflections
                                  ? plain_distance(shape.centre, current_pass.camera) + reflection_margin
                                  : Node_Distance(shape.centre);
        // The lower limit is included and the upper is not, so of two shapes whose ranges meet at
        // a distance just one is drawn there.
        if (distance < shape.range_min_squared || distance >= shape.range_max_squared) {
            return;
        }
    }
    switch (current_mode) {
    case rendermode::color:
    case rendermode::reflections: {
        // The shape's own colours are handed over along with the material.
        gfx::shape_lighting const lighting{shape.ambient, shape.diffuse, shape.specular};
        Use_Material(shape.material, nullptr, &lighting);
        break;
    }
    case rendermode::shadows:
        if (Shadow_Ranked_Out(shape.material)) {
            return;
        }
        Shadow_Bind(shape.material);
        break;
    case rendermode::pickcontrols:
    case rendermode::pickscenery:
        // The pick colour is not set here; it is whatever the caller last put in
        // model_ubs.param[0].
        shaders.pick->bind();
        break;
    default:
        return;
    }
    Draw_Geometry(shape.geometry);
    ++statistics.shapes;
    ++statistics.drawcalls;
}

void opengl33_renderer::Animate_Model(TAnimModel &model) { model.Animate(frame_counter); }

// Tests visibility, view volume, range and apparent size in turn, and only then animates and
// draws. In the scenery pick the caller has already set the colour for the next free index, and
// this method claims that index if the instance passes.
void opengl33_renderer::Render_Instance(TAnimModel &instance) {
    auto const &settings = global_settings();
    if (!instance.visible || !current_pass.volume.sphere_inside(instance.location - current_pass.camera,
                                                                  instance.radius())) {
        return;
    }
    double distance = 0.0;
    if (current_mode == rendermode::reflections) {
        distance = plain_distance(instance.location, current_pass.camera);
        // The limit applies to the true distance, before the margin is added. At exactly 750 m the
        // instance passes, and the later tests see 562500 + 62500 = 625000.
        if (distance > instance_reflection_range * instance_reflection_range) {
            return;
        }
        distance += reflection_margin;
    } else {
        distance = Node_Distance(instance.location);
    }
    // Instances reach 250 m beyond the draw range of the pass: a range of 1000 m gives 1250 m,
    // compared as squares.
    auto const far_limit = static_cast<double>(current_pass.draw_range) + 250.0;
    if (distance < instance.range_min_squared || distance >= instance.range_max_squared ||
        distance > far_limit * far_limit || !big_enough(instance.radius(), distance)) {
        return;
    }
    if (current_mode == rendermode::pickscenery && picked_nodes.size() < pick_index_limit) {
        // Pushed only after all the tests, which keeps the list in step with the colour already
        // set. Claiming an index for a culled instance would shift those that follow.
        picked_nodes.push_back(&instance);
    }
    // The animation is advanced first, then the instance's state is applied to the model right
    // before drawing.
    instance.Animate(frame_counter);
    instance.ApplyToModel();
    if (instance.Model != nullptr) {
        auto const flags = instance.TextureFlags();
        auto const skins = gfx::instance_skins(instance);
        // Clears the vehicle left by an earlier draw, so that this model is not treated as part of
        // it.
        context.vehicle = nullptr;
        Render_Model(instance.Model, &flags, skins.data(), distance, instance.location - current_pass.camera,
                     instance.Angles);
        ++statistics.models;
    }
    (void)settings;
}

// Draws the translucent parts after Render_Region has filled visible_cells. The cells are walked
// in reverse, because blending needs the far ones first; this relies on the list running from near
// to far. Shapes come first, then instances and vehicles, and wires and lines last, each in its
// own sweep over all cells.
void opengl33_renderer::Render_Alpha_Cells() {
    auto const camera = current_pass.camera;
    for (auto entry = visible_cells.rbegin(); entry != visible_cells.rend(); ++entry) {
        auto *cell = entry->second;
        // An empty cell is skipped to save the transform push.
        if (!cell->shapes_translucent.empty()) {
            push_at(cell->centre, camera);
            for (auto &shape : cell->shapes_translucent) {
                Render_Shape(shape, false);
            }
            pop();
        }
    }
    for (auto entry = visible_cells.rbegin(); entry != visible_cells.rend(); ++entry) {
        auto *cell = entry->second;
        for (auto *instance : cell->models_translucent) {
            Render_Alpha_Instance(*instance);
        }
        for (auto *track : cell->tracks) {
            for (auto *vehicle : track->VehicleList) {
                Render_Alpha_Vehicle(vehicle);
            }
        }
    }
    for (auto entry = visible_cells.rbegin(); entry != visible_cells.rend(); ++entry) {
        auto *cell = entry->second;
        // Cells without wires and lines skip both the transform and the material change.
        if (cell->traction.empty() && cell->lines.empty()) {
            continue;
        }
        push_at(cell->centre, camera);
        // Material 0 is set once for the cell; the wires and lines then bind their own shader and
        // pass their colour as a parameter.
        Use_Material(0, nullptr, nullptr);
        for (auto *traction : cell->traction) {
            Render_Alpha_Traction(*traction);
        }
        for (auto &lines : cell->lines) {
            Render_Alpha_Lines(lines);
        }
        pop();
    }
}

// Applies the same limits as Render_Instance does outside reflections. The two should change
// together, otherwise the opaque and translucent parts of a model would vanish at different
// distances. Animate is not called here.
void opengl33_renderer::Render_Alpha_Instance(TAnimModel &instance) {
    if (!instance.visible || !current_pass.volume.sphere_inside(instance.location - current_pass.camera,
                                                                  instance.radius())) {
        return;
    }
    auto const distance = Node_Distance(instance.location);
    auto const far_limit = static_cast<double>(current_pass.draw_range) + 250.0;
    if (distance < instance.range_min_squared || distance >= instance.range_max_squared ||
        distance > far_limit * far_limit || !big_enough(instance.radius(), distance)) {
        return;
    }
    instance.ApplyToModel();
    auto const flags = instance.TextureFlags();
    std::array<material_ref, 4> skins{};
    for (int slot = 1; slot <= 4; ++slot) {
        // Slots count from 1 to 4, the array from 0 to 3.
        skins[static_cast<std::size_t>(slot - 1)] = instance.ReplaceableTexture(slot);
    }
    context.vehicle = nullptr;
    Render_Alpha_Model(instance.Model, &flags, skins.data(), distance, instance.location - current_pass.camera,
                       instance.Angles);
}

// Draws a wire as a line that fades with distance instead of growing thinner than a pixel. Wires
// that are out of range, hidden, without geometry or flagged as not drawn are skipped.
void opengl33_renderer::Render_Alpha_Traction(TTraction &traction) {
    gl::debug_marker("Render_Alpha TTraction");
    auto const distance = Node_Distance(traction.location);
    if (distance < traction.range_min_squared || distance >= traction.range_max_squared || !traction.visible ||
        traction.Geometry == gfx::geometry_ref{} || (traction.DamageFlags & TTraction::damage_not_drawn) != 0) {
        return;
    }
    auto const radius = traction.radius();
    auto const d = static_cast<float>(std::sqrt(distance));
    constexpr float wire_width = 1.f;
    // The second term keeps the divisor at 1 or more, even with the camera inside the radius. A
    // radius of 30 at 115 m gives 20 / 100 = 0.2, at 10 m 20 / 16 = 1.25.
    auto const thickness = wire_width * 20.f / std::max(d - radius / 2.f, radius / 2.f + 1.f);
    // Widths above 1 are an error in some contexts, so the width is touched only where wide lines
    // are supported.
    if (gl::capabilities().wide_lines) {
        glLineWidth(std::clamp(radius * wire_width / 1000.f + thickness / 2.f, 1.f, 1.75f));
    }
    // Opacity is the thickness capped at 1: 0.2 in the far example, fully opaque in the near one.
    model_ubs.param[0] = glm::vec4(traction.DisplayColor(), std::min(thickness, 1.f));
    if (current_mode == rendermode::shadows) {
        shaders.shadow->bind();
    } else {
        shaders.traction->bind();
    }
    Draw_Geometry(traction.Geometry);
    ++statistics.traction;
    ++statistics.drawcalls;
    if (gl::capabilities().wide_lines) {
        // The line width is global state and would otherwise carry over to later line draws.
        glLineWidth(1.f);
    }
}

// Follows the scheme of Render_Alpha_Traction, with the width taken from the node and a higher
// upper limit for it.
void opengl33_renderer::Render_Alpha_Lines(scene::lines_node &lines) {
    gl::debug_marker("Render_Alpha scene::lines_node");
    auto const distance = Node_Distance(lines.centre);
    if (distance < lines.range_min_squared || distance >= lines.range_max_squared) {
        return;
    }
    // A negative radius is treated as 0, which keeps the divisor below at 1 or more.
    auto const radius = std::max(lines.radius, 0.f);
    auto const d = static_cast<float>(std::sqrt(distance));
    auto alpha = 1.f;
    // Lines without a positive width do not fade and stay opaque at any distance within their
    // range.
    if (lines.line_width > 0.f) {
        // Width 2 and radius 20 at 60 m give 20 / 50 = 0.4. The line width then comes to 0.04 +
        // 0.2 and is raised to 1, so distance shows as transparency.
        alpha = lines.line_width * 10.f / std::max(d - radius / 2.f, radius / 2.f + 1.f);
    }
    if (gl::capabilities().wide_lines) {
        glLineWidth(std::clamp(lines.line_width * radius / 1000.f + alpha / 2.f, 1.f, 8.f));
    }
    // Multiplying by the ambient light makes the lines darken with the scene, as they get no other
    // lighting here.
    model_ubs.param[0] = glm::vec4(glm::vec3(lines.diffuse) * glm::vec3(sun_light.ambient), std::min(alpha, 1.f));
    if (current_mode == rendermode::shadows) {
        shaders.shadow->bind();
    } else {
        shaders.traction->bind();
    }
    Draw_Geometry(lines.geometry);
    ++statistics.lines;
    ++statistics.drawcalls;
    if (gl::capabilities().wide_lines) {
        glLineWidth(1.f);
    }
}
