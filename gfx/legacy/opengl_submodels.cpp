// Placing a model and the two sub-model walks: the opaque one with the glares of free spotlights and unlit point
// clouds, the translucent one with lamp glares and text nodes.
#include "gfx/legacy/opengl_renderer.h"

#include <algorithm>
#include <cmath>

#include <glad/gl.h>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "core/settings.h"
#include "gfx/geometry_bank.h"
#include "gfx/glyph_walk.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/node_placement.h"
#include "gfx/pick_colour.h"
#include "gfx/submodel_material.h"
#include "gfx/transform_stacks.h"
#include "resources/material.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "resources/texture.h"

namespace {

using legacy_gl::geometry_streams;
using legacy_gl::default_owner_flags;

constexpr std::uint32_t transform_bits = submodel_flags::animated | submodel_flags::transformed;
// Numbers start at 1, because the size is read after the push, so the highest one handed out is
// 0xFFFFFF, the largest value that fits in 24 bits.
constexpr std::size_t pick_index_limit = 0xFFFFFF;
constexpr unsigned int point_cloud_streams = 13; // positions, colours, texture coordinates

// The range is half-open: with limits 0 and 100 a node shows at 99.9 and no longer at 100, so two
// levels of detail that meet at 100 never show together. The vehicle drawing passes a squared
// distance divided by the squared zoom, so the limits are compared on that scale.
bool in_range(TSubModel const &node, double distance) {
    return node.visible != 0 && node.min_distance <= distance && distance < node.max_distance;
}


// True means that one push is outstanding and the caller must pop it after the node's children;
// false means the stack was not touched. The node's matrix is multiplied in before its animation,
// and swapping the two would move the animated part about a different frame.
bool push_node_transform(TSubModel &node) {
    if ((node.flags & transform_bits) == 0) {
        return false;
    }
    auto &stacks = gfx::global_transform_stacks();
    stacks.push();
    if (node.matrix != nullptr) {
        stacks.multiply(*node.matrix);
    }
    if (node.animation_mode != submodel_animation::none) {
        node.ApplyAnimationToStack(node.animation_mode);
    }
    return true;
}

void front_material(GLenum name, glm::vec4 const &value) { glMaterialfv(GL_FRONT, name, &value[0]); }

glm::vec4 const no_colour{0.f, 0.f, 0.f, 1.f};

} // namespace

// The result says whether the model's flags matched the owner's, not whether a node was in range
// and drawn. A model that is null or has no root returns before the push, so the stack stays
// balanced on each path.
bool opengl_renderer::Render_Model(TModel3d *model, std::uint32_t const *owner_flags, material_ref const *skins,
                                   double distance, glm::dvec3 const &offset, glm::vec3 const &angles) {
    if (model == nullptr || model->root == nullptr) {
        return false;
    }
    gfx::push_model(offset, angles);
    // A flag word of zero counts as no flags and takes the default. The skins depend on the
    // pointer alone, so an owner whose word is zero still gets its own skins.
    auto const owner = owner_flags != nullptr && *owner_flags != 0 ? *owner_flags : default_owner_flags;
    // The exclusive or flips the low four bits in each of three groups: 0x1F for the node itself,
    // 0x1F0000 for its children and 0x1F000000 for its next sibling. An owner with 0x01 in the
    // lowest group gets 0x0E there, so a node flagged 0x02 is drawn here, while Render_Alpha_Model
    // uses the word unflipped and takes the node flagged 0x01.
    auto const mask = owner ^ 0x0F0F000Fu;
    bool drawn = false;
    if ((mask & model->flags & 0x1F1F001Fu) != 0) {
        // The whole walk state is replaced. The vehicle is read from the old state first and so
        // carried over, since the vehicle drawing sets it before it calls in here.
        walk = {mask, model, distance, owner_flags != nullptr ? skins : nullptr, walk.vehicle};
        Render_Submodel(model->root);
        drawn = true;
    }
    gfx::global_transform_stacks().pop();
    return drawn;
}

// Siblings are taken in a loop and children by recursion, so the call depth follows the depth of
// the tree and not the length of a sibling chain. Children are drawn inside this node's transform,
// and the pop comes before the step to the next sibling, which must not inherit it. A node out of
// range takes its whole subtree with it.
void opengl_renderer::Render_Submodel(TSubModel *submodel) {
    for (auto *node = submodel; node != nullptr;) {
        if (in_range(*node, walk.distance)) {
            bool const transformed = push_node_transform(*node);
            if (node->type < submodel_kind::transform) {
                if ((node->flags & walk.pass_mask & 0x1Fu) != 0) {
                    Draw_Mesh(*node);
                }
            } else if (node->type == submodel_kind::free_spotlight) {
                Draw_Glare(*node);
            } else if (node->type == submodel_kind::stars) {
                Draw_Point_Cloud(*node);
            }
            if (node->child != nullptr && (node->flags & walk.pass_mask & 0x1F0000u) != 0) {
                Render_Submodel(node->child);
            }
            if (transformed) {
                gfx::global_transform_stacks().pop();
            }
        }
        // This test stands outside the range check, so a hidden node still leads on to its
        // siblings. A node without a matching bit in the top group ends the chain, and the
        // siblings after it are not visited.
        node = (node->flags & walk.pass_mask & 0x1F000000u) != 0 ? node->next : nullptr;
    }
}

void opengl_renderer::Draw_Mesh(TSubModel &node) {
    ++counters().submodels;
    ++counters().drawcalls;
    switch (current_pass.draw_mode) {
    case shadows:
        // The counters were raised before the switch, so a chunk left out of the shadow map has to
        // take its two counts back.
        if (Shadow_Ranked_Out(Submodel_Material(node))) {
            --counters().submodels;
            --counters().drawcalls;
            return;
        }
        Use_Material(Submodel_Material(node), &node, nullptr);
        banks->draw_chunk(node.geometry, geometry_streams);
        break;
    case cabshadows:
    case pickscenery:
        Use_Material(Submodel_Material(node), &node, nullptr);
        banks->draw_chunk(node.geometry, geometry_streams);
        break;
    case pickcontrols:
        // The control is pushed first and the new size is its number, so number 1 belongs to
        // element 0 and a reader of the colour must subtract one. Once the list is full a control
        // is still drawn, but in black and without an entry.
        if (picked_controls.size() < pick_index_limit) {
            picked_controls.push_back(&node);
            legacy_gl::set_colour(gfx::index_to_pick_color(static_cast<std::uint32_t>(picked_controls.size())));
        } else {
            legacy_gl::set_colour(no_colour);
        }
        Use_Material(Submodel_Material(node), &node, nullptr);
        banks->draw_chunk(node.geometry, geometry_streams);
        break;
    case color:
    case reflections:
        Draw_Lit_Mesh(node);
        break;
    default:
        break;
    }
}

void opengl_renderer::Draw_Lit_Mesh(TSubModel &node) {
    if (vehicle_lighting) {
        glEnable(GL_NORMALIZE);
    }
    auto const material = Submodel_Material(node);
    Use_Material(material, &node, nullptr);
    auto const threshold = std::clamp(Material_Data(material).min_alpha(), 0.f, 1.f);
    bool const translucent = node.opacity < 1.f;
    if (translucent) {
        // Blending needs the faint texels too, so the alpha test drops to zero here; a higher one
        // would cut away the soft parts before they could be mixed in.
        glAlphaFunc(GL_GREATER, 0.f);
        glEnable(GL_BLEND);
        legacy_gl::set_colour(glm::vec4(glm::vec3(node.diffuse), node.opacity));
    } else {
        legacy_gl::set_colour(glm::vec4(glm::vec3(node.diffuse), 1.f));
        // A threshold of 0 or 0.5 leaves the alpha test as it stood. One of 0.3 is set for this
        // chunk alone, because the test goes back to 0.5 right after the draw.
        if (threshold != 0.f && threshold != 0.5f) {
            glAlphaFunc(GL_GREATER, threshold);
        }
    }
    Draw_Lit_Chunk(node, true);
    glAlphaFunc(GL_GREATER, 0.5f);
    if (translucent) {
        glDisable(GL_BLEND);
    }
    // Draw_Lit_Chunk may have switched the rescaling on and does not switch it off itself, so it
    // ends here.
    glDisable(GL_RESCALE_NORMAL);
    glDisable(GL_NORMALIZE);
}

// The chunk with a vehicle's specular and, below the node's light threshold, its glow without shadows or
// reflections; both back to black after it.
void opengl_renderer::Draw_Lit_Chunk(TSubModel &node, bool rescale) {
    auto const specular_strength = sun.specular.a;
    if (vehicle_lighting && specular_strength > 0.01f) {
        front_material(GL_SPECULAR, glm::vec4(glm::vec3(node.specular) * specular_strength * specular_factor, 1.f));
        if (rescale) {
            glEnable(GL_RESCALE_NORMAL);
        }
    }
    auto const stored = std::array<bool, 3>{diffuse_enabled, shadows_enabled, reflections_enabled};
    // The comparison is strict: with a threshold of 0.4 the node glows at a light level of 0.3 and
    // stays dark at 0.4. An emission level of zero keeps it dark at night as well.
    bool const self_lit = node.emission_level > 0.f && global_settings().light_level < node.light_threshold;
    if (self_lit) {
        front_material(GL_EMISSION, glm::vec4(glm::vec3(node.diffuse) * node.emission_level, 1.f));
        Switch_Units(diffuse_enabled, false, false);
    }
    banks->draw_chunk(node.geometry, geometry_streams);
    // Material colours are GL state that outlasts the draw, so without these resets the next chunk
    // would shine or glow with this node's values.
    front_material(GL_SPECULAR, no_colour);
    front_material(GL_EMISSION, no_colour);
    if (self_lit) {
        Switch_Units(stored[0], stored[1], stored[2]);
    }
}

// The lamp and its beam are brought into eye space, the angle between the beam and the line to the
// eye gives the strength, and the glare is drawn as unlit points whose size and alpha follow from
// it. Nothing is changed in GL before the last early return.
void opengl_renderer::Draw_Glare(TSubModel &node) {
    auto const mode = current_pass.draw_mode;
    if (mode != color && mode != reflections) {
        return;
    }
    auto const &settings = global_settings();
    auto &stacks = gfx::global_transform_stacks();
    auto const &modelview = stacks.top(GL_MODELVIEW);
    auto const lamp = glm::vec3(modelview * glm::vec4(0.f, 0.f, -0.05f, 1.f));
    // Subtracting two transformed points cancels the translation and leaves the beam's direction
    // along the node's negative z axis. The length test below keeps a collapsed matrix from being
    // normalised into NaN.
    auto const axis = glm::vec3(modelview * glm::vec4(0.f, 0.f, -1.f, 1.f)) - lamp;
    auto const to_eye = -lamp;
    if (glm::length(axis) == 0.f || glm::length(to_eye) == 0.f) {
        return;
    }
    auto const cosine = glm::dot(glm::normalize(axis), glm::normalize(to_eye));
    // Stored before the cone test, so the node also keeps the cosine of a view from outside its
    // cone.
    node.LastViewCosine = cosine;
    if (!(cosine > node.cone_falloff)) {
        return;
    }
    auto const span = node.cone_hotspot - node.cone_falloff;
    // With a hotspot of 0.9 and a falloff of 0.7, a cosine of 0.8 gives 0.5. Equal limits would
    // divide by zero and give full strength instead.
    auto strength = span != 0.f ? std::clamp((cosine - node.cone_falloff) / span, 0.f, 1.f) : 1.f;
    auto const range = static_cast<double>(node.max_distance);
    // Falls with distance but not below one half: for a range of 100, a distance of 20 gives 0.8,
    // while 80 gives 0.2 and is raised to 0.5.
    auto const near_factor =
        range > 0.0 ? std::max(0.5f, static_cast<float>((range - walk.distance) / range)) : 0.5f;
    auto const size = std::max(3.f, 5.f * near_factor * strength);
    if (settings.overcast > 0.75f) {
        // An overcast of 1.2 gives c = 0.4, and with a near factor of 0.8 the strength is
        // multiplied by 0.7 x 0.2 + 0.8 = 0.94. Near lamps lose less than far ones. The point size
        // was worked out before this, so only the alpha changes.
        auto const c = std::clamp(settings.overcast * 0.75f - 0.5f, 0.f, 1.f);
        strength = ((1.f - c + 0.25f * c) * (1.f - near_factor) + near_factor) * strength;
    }
    if (!(strength > 0.f)) {
        return;
    }
    // A negative red component marks the override as unset, and the node's diffuse colour is used.
    glm::vec3 const colour = node.override_colour.r >= 0.f ? node.override_colour : glm::vec3(node.diffuse);
    auto const alpha = std::min(strength, 1.f) * node.opacity;
    Use_Material(0, nullptr, nullptr);
    GLfloat saved_density = 0.f;
    // The density is saved by hand because the attribute bits pushed below do not cover fog. A fog
    // range of 1000 gives 1/2000, and ranges under 250 share 1/500.
    glGetFloatv(GL_FOG_DENSITY, &saved_density);
    glFogf(GL_FOG_DENSITY, 1.f / std::max(2.f * fog_range, 500.f));
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_POINT_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glAlphaFunc(GL_GREATER, 0.f);
    stacks.push();
    // The lamp's position is already in eye space, so the node's matrix must be replaced; on top
    // of it the transform would be applied twice.
    stacks.load(glm::mat4(1.f));
    stacks.translate(lamp.x, lamp.y, lamp.z);
    auto const stored = std::array<bool, 3>{diffuse_enabled, shadows_enabled, reflections_enabled};
    Switch_Units(false, false, false);
    if (settings.overcast > 1.f) {
        // A halo goes under the point itself. With a fog range of 1000, k is 0.5 and the factor
        // 1.5, so an overcast of 1.2 and a size of 4 give 7.2 pixels. Depth writes are off so that
        // the halo cannot hide the sharp point drawn next, and they are switched back by hand
        // because the depth bits were not pushed.
        auto const k = std::clamp(fog_range / 2000.f, 0.f, 1.f);
        glPointSize((2.f * (1.f - k) + k) * settings.overcast * size);
        legacy_gl::set_colour(glm::vec4(colour, alpha * 0.5f));
        glDepthMask(GL_FALSE);
        banks->draw_chunk(node.geometry, geometry_streams);
        glDepthMask(GL_TRUE);
    }
    glPointSize(size);
    legacy_gl::set_colour(glm::vec4(colour, alpha));
    banks->draw_chunk(node.geometry, geometry_streams);
    Switch_Units(stored[0], stored[1], stored[2]);
    stacks.pop();
    glPopAttrib();
    glFogf(GL_FOG_DENSITY, saved_density);
}

void opengl_renderer::Draw_Point_Cloud(TSubModel &node) {
    auto const mode = current_pass.draw_mode;
    if ((mode != color && mode != reflections) || !(global_settings().light_level < node.light_threshold)) {
        return;
    }
    // Pushed before Use_Material, so switches which that call may change come back along with the
    // lighting.
    glPushAttrib(GL_ENABLE_BIT);
    Use_Material(0, nullptr, nullptr);
    glDisable(GL_LIGHTING);
    banks->draw_chunk(node.geometry, point_cloud_streams);
    glPopAttrib();
}

// The sibling step lives here and the drawing of a single node in Render_Alpha_Node, which lets
// the text drawing place one glyph without running on to its neighbours.
void opengl_renderer::Render_Alpha_Submodel(TSubModel *submodel) {
    for (auto *node = submodel; node != nullptr;) {
        Render_Alpha_Node(*node);
        node = (node->flags & walk.pass_mask & 0x2F000000u) != 0 ? node->next : nullptr;
    }
}

void opengl_renderer::Render_Alpha_Node(TSubModel &node) {
    if (!in_range(node, walk.distance)) {
        return;
    }
    bool const transformed = push_node_transform(node);
    if (node.type < submodel_kind::transform) {
        if ((node.flags & walk.pass_mask & 0x2Fu) != 0) {
            Draw_Alpha_Mesh(node);
        }
    } else if (node.type == submodel_kind::free_spotlight) {
        Draw_Alpha_Glare(node);
    }
    // The children of a text node are its characters. The ordinary walk would draw each of them
    // once where it stands, so they go through the glyph walk instead, whatever the node's child
    // bits say.
    if (node.type == submodel_kind::text) {
        Draw_Text_Children(node);
    } else if (node.child != nullptr && (node.flags & walk.pass_mask & 0x2F0000u) != 0) {
        Render_Alpha_Submodel(node.child);
    }
    if (transformed) {
        gfx::global_transform_stacks().pop();
    }
}

void opengl_renderer::Draw_Alpha_Mesh(TSubModel &node) {
    auto const mode = current_pass.draw_mode;
    if (mode != color && mode != cabshadows) {
        return;
    }
    ++counters().submodels;
    ++counters().drawcalls;
    auto const material = Submodel_Material(node);
    if (mode == cabshadows) {
        Use_Material(material, &node, nullptr);
        banks->draw_chunk(node.geometry, geometry_streams);
        return;
    }
    if (vehicle_lighting) {
        glEnable(GL_NORMALIZE);
    }
    Use_Material(material, &node, nullptr);
    auto const threshold = std::clamp(Material_Data(material).min_alpha(), 0.f, 1.f);
    legacy_gl::set_colour(glm::vec4(glm::vec3(node.diffuse), node.opacity < 1.f ? node.opacity : 1.f));
    if (threshold != 0.f) {
        // only what the opaque walk left out: the parts at or below the threshold
        glAlphaFunc(GL_LEQUAL, threshold);
    }
    Draw_Lit_Chunk(node, false);
    // The translucent drawing leaves the test at zero, unlike the opaque one, which leaves it at
    // 0.5. Without this the reversed test would stay in force for the next chunk.
    glAlphaFunc(GL_GREATER, 0.f);
    glDisable(GL_NORMALIZE);
}

void opengl_renderer::Draw_Alpha_Glare(TSubModel &node) {
    auto const &settings = global_settings();
    auto &stacks = gfx::global_transform_stacks();
    auto const &modelview = stacks.top(GL_MODELVIEW);
    // The glare moves further out along the beam with distance: at q = 0.5 it sits 0.075 ahead of
    // the node's origin, between 0.05 and 0.1.
    auto const q = node.max_distance > 0.f ? static_cast<float>(walk.distance / node.max_distance) : 0.f;
    auto const lamp = glm::vec3(modelview * glm::vec4(0.f, 0.f, -0.05f * (1.f - q) - 0.1f * q, 1.f));
    auto const axis = glm::vec3(modelview * glm::vec4(0.f, 0.f, -1.f, 1.f)) - lamp;
    if (glm::length(axis) == 0.f || glm::length(lamp) == 0.f) {
        return;
    }
    auto const cosine = glm::dot(glm::normalize(-lamp), glm::normalize(axis));
    node.LastViewCosine = cosine;
    auto const daylight = static_cast<float>(settings.light_level);
    if (!(daylight < node.light_threshold || settings.overcast > 1.f) || !(cosine > node.cone_falloff)) {
        return;
    }
    // the inner cone's cosine is the larger: full glare inside it, none beyond the outer one
    auto const span = node.cone_hotspot - node.cone_falloff;
    auto const g = span != 0.f ? std::clamp((cosine - node.cone_falloff) / span, 0.f, 1.f) : 1.f;
    // The stronger of heavy overcast and dusk counts: a daylight of 0.4 gives 0.2, and an overcast
    // of 1.3 raises that to 0.3. A daylight of 0.8 under an overcast of 0.5 gives nothing.
    auto const level = g * std::clamp(std::max(settings.overcast - 1.f, 0.6f - daylight), 0.f, 1.f);
    if (!(level > 0.f)) {
        return;
    }
    // The depth bits are included, so the pop also restores the depth mask, together with the
    // blend function and the switches.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Use_Texture_On_Unit(diffuse_unit, glare_texture);
    opengl_texture::select_unit(diffuse_unit);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    // turned by atan2(x, z), a billboard ahead of the eye shows its back
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Additive blending only brightens what is behind, so overlapping glares give the same sum in
    // whatever order they are drawn.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    stacks.push();
    stacks.load(glm::mat4(1.f));
    stacks.translate(lamp.x, lamp.y, lamp.z);
    stacks.rotate(glm::degrees(std::atan2(lamp.x, lamp.z)), 0.0, 1.0, 0.0);
    auto const stored = std::array<bool, 3>{diffuse_enabled, shadows_enabled, reflections_enabled};
    Switch_Units(diffuse_enabled, false, false);
    glm::vec3 const colour = node.override_colour.r >= 0.f ? node.override_colour : glm::vec3(node.diffuse);
    legacy_gl::set_colour(glm::vec4(colour, level * node.opacity));
    banks->draw_chunk(billboard, geometry_streams);
    Switch_Units(stored[0], stored[1], stored[2]);
    stacks.pop();
    glPopAttrib();
}

void opengl_renderer::Draw_Text_Children(TSubModel &node) {
    if (node.child == nullptr || walk.model == nullptr) {
        return;
    }
    // one glyph each: its siblings are the other characters, placed by the text
    gfx::walk_glyphs(node, walk.model->display_text, [this](TSubModel *glyph) { Render_Alpha_Node(*glyph); });
}

// The skins come from the walk state, so the answer holds only for nodes of the model being
// walked.
material_ref opengl_renderer::Submodel_Material(TSubModel const &node) const {
    return gfx::submodel_material(node, walk.skins);
}

bool opengl_renderer::Shadow_Ranked_Out(material_ref material) const {
    return gfx::shadow_ranked_out(Material_Data(material));
}
