// Sub-model drawing: placing a model, the opaque and translucent tree walks, and the glare and halo of free spotlights.
#include "opengl33renderer/opengl33_renderer.h"

#include <algorithm>
#include <cmath>

#include <glad/gl.h>
#include <glm/gtc/matrix_inverse.hpp>

#include "core/settings.h"
#include "gfx/glyph_walk.h"
#include "gfx/node_placement.h"
#include "gfx/pick_colour.h"
#include "gfx/submodel_material.h"
#include "gfx/transform_stacks.h"
#include "gl/debug_marker.h"
#include "gl/program.h"
#include "gl/query.h"
#include "gl/vao.h"
#include "opengl33renderer/pass_math.h"
#include "resources/material.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "resources/texture.h"

namespace {

// Stands in when the caller passes no owner flags. Render_Model's XOR turns it into 0x3F3F003F,
// which keeps every bit of the opaque mask 0x1F1F001F, while the alpha mask 0x2F2F002F leaves only
// 0x20200020. So by default the low four bits of each group belong to the opaque walk.
constexpr std::uint32_t default_owner_flags = 0x30300030;
constexpr std::uint32_t transform_bits = submodel_flags::animated | submodel_flags::transformed;
constexpr std::size_t pick_index_limit = 0xFFFFFF;

// The band is half open, so neighbouring detail levels never overlap: with bands 0 to 50 and 50 to
// 200, a distance of exactly 50 selects just the second.
bool in_band(TSubModel const &node, double distance) {
    return node.visible != 0 && node.min_distance <= distance && distance < node.max_distance;
}


} // namespace

// Returns true once the walk has started, even if no node passes its own tests. The null checks
// come before push_model, so each push here is matched by the pop at the end.
bool opengl33_renderer::Render_Model(TModel3d *model, std::uint32_t const *owner_flags, material_ref const *skins,
                                     double distance, glm::dvec3 const &offset, glm::vec3 const &angles) {
    if (model == nullptr || model->root == nullptr) {
        return false;
    }
    gfx::push_model(offset, angles);
    // The XOR flips the low four bits of each group, so the opaque and alpha passes read them in
    // opposite senses. With owner flags 0x30300031, bit 0x1 is cleared here but kept in
    // Render_Alpha_Model, so a node flagged 0x1 moves from the opaque walk to the alpha walk.
    auto const flags = (owner_flags != nullptr ? *owner_flags : default_owner_flags) ^ 0x0F0F000Fu;
    bool drawn = false;
    if ((model->flags & flags & 0x1F1F001Fu) != 0) {
        // The walk and its helpers read this context instead of taking parameters, so it must be
        // filled before the root is visited. The vehicle is carried over from the previous
        // context, and skins are ignored when there are no owner flags.
        context = {context.vehicle, owner_flags != nullptr ? skins : nullptr, distance, model, flags};
        Render_Submodel(model->root);
        drawn = true;
    }
    gfx::global_transform_stacks().pop();
    return drawn;
}

bool opengl33_renderer::Render_Alpha_Model(TModel3d *model, std::uint32_t const *owner_flags,
                                           material_ref const *skins, double distance, glm::dvec3 const &offset,
                                           glm::vec3 const &angles) {
    if (model == nullptr || model->root == nullptr) {
        return false;
    }
    gfx::push_model(offset, angles);
    // Unlike in Render_Model, the flags are used without the XOR.
    auto const flags = owner_flags != nullptr ? *owner_flags : default_owner_flags;
    bool drawn = false;
    if ((flags & model->flags & 0x2F2F002Fu) != 0) {
        context = {context.vehicle, owner_flags != nullptr ? skins : nullptr, distance, model, flags};
        Render_Alpha_Submodel(model->root);
        drawn = true;
    }
    gfx::global_transform_stacks().pop();
    return drawn;
}

namespace {

// Pushes the node's own transform and animation, composing the motion of the frame into `future`.
bool push_node_transform(TSubModel &node, glm::mat4 &future) {
    if ((node.flags & transform_bits) == 0) {
        return false;
    }
    auto &stacks = gfx::global_transform_stacks();
    stacks.push();
    if (node.matrix != nullptr) {
        stacks.multiply(*node.matrix);
    }
    if ((node.flags & submodel_flags::animated) != 0) {
        node.ApplyAnimationToStack(node.animation_mode);
        auto const &top = stacks.current().top();
        // Conjugating by the stack top applies the node's local motion in the space the top maps
        // into, so parent and child motions can be multiplied together in `future`.
        future = future * (top * node.renderer_matrix * glm::inverse(top));
    }
    return true;
}

} // namespace

// Siblings are followed in the loop and children by recursion. Each node's flags hold three
// groups, tested against the context: 0x1F for its own geometry, 0x1F0000 for its children and
// 0x1F000000 for going on to the next sibling.
void opengl33_renderer::Render_Submodel(TSubModel *submodel) {
    auto const &settings = global_settings();
    for (auto *node = submodel; node != nullptr;) {
        gl::debug_marker("Render TSubModel");
        if (!in_band(*node, context.distance)) {
            // A node out of its band loses its children too, but the sibling chain goes on if its
            // flags allow, since the next node may be the detail level that fits this distance.
            node = (node->flags & context.flags & 0x1F000000u) != 0 ? node->next : nullptr;
            continue;
        }
        auto const saved_future = model_ubs.future;
        bool const transformed = push_node_transform(*node, model_ubs.future);
        if (node->type >= submodel_kind::transform) {
            bool const lit_mode = current_mode == rendermode::color || current_mode == rendermode::reflections;
            // Stars are the one kind in this branch that draws here, and only once the light level
            // has dropped below the node's threshold.
            if (node->type == submodel_kind::stars && lit_mode && node->light_threshold > settings.light_level) {
                Use_Material(node->material, node, nullptr);
                model_ubs.param[1].x = 8.f;
                Draw_Geometry(node->geometry);
            }
        } else if ((node->flags & context.flags & 0x1Fu) != 0) {
            ++statistics.submodels;
            ++statistics.drawcalls;
            switch (current_mode) {
            case rendermode::color:
            case rendermode::reflections: {
                // A see-through node met during the opaque walk gets the translucent state for its
                // own draw alone. If that state is already on, it is left on afterwards.
                bool const switched = node->opacity < 1.f && !translucent_state;
                if (switched) {
                    Setup_Drawing(true);
                }
                Use_Material(Submodel_Material(*node), node, nullptr);
                if (node->emission_level > 0.f && node->light_threshold > settings.light_level) {
                    model_ubs.emission = node->emission_level;
                }
                Draw_Geometry(node->geometry);
                // Emission is shared uniform state, so it is cleared at once; otherwise the next
                // node would glow as well.
                model_ubs.emission = 0.f;
                if (switched) {
                    Setup_Drawing(false);
                }
                break;
            }
            case rendermode::shadows:
                if (Shadow_Ranked_Out(Submodel_Material(*node))) {
                    // Takes back the counts added before the switch, as a ranked-out material
                    // issues no draw.
                    --statistics.submodels;
                    --statistics.drawcalls;
                } else {
                    Shadow_Bind(Submodel_Material(*node));
                    Draw_Geometry(node->geometry);
                }
                break;
            case rendermode::pickcontrols:
                if (node->shared_object) {
                    shaders.pick_surface->bind();
                    // The red value comes from the list size before the push, so the first surface
                    // gets 1.0 and the second 254/255. Swapping these two lines would shift every
                    // surface by one.
                    model_ubs.param[0] = {1.f - static_cast<float>(picked_surfaces.size()) / 255.f, 0.f, 0.f, 1.f};
                    picked_surfaces.push_back(node);
                } else if (picked_controls.size() < pick_index_limit) {
                    shaders.pick->bind();
                    // Here the push comes first, which makes the encoded index one-based: the
                    // first control gets 1, and 0 stays free to mean no control. The size test
                    // above keeps the largest index at 0xFFFFFF.
                    picked_controls.push_back(node);
                    model_ubs.param[0] = gfx::index_to_pick_color(static_cast<std::uint32_t>(picked_controls.size()));
                } else {
                    // beyond the colour range: black, never decoded
                    shaders.pick->bind();
                    model_ubs.param[0] = {0.f, 0.f, 0.f, 1.f};
                }
                Draw_Geometry(node->geometry);
                break;
            case rendermode::pickscenery:
                shaders.pick->bind();
                // No colour is set per node, so the node is drawn with whatever pick colour is
                // already in param[0].
                Draw_Geometry(node->geometry);
                break;
            default:
                break;
            }
        }
        // Children are drawn before the pop below because they inherit this node's transform and
        // motion.
        if (node->child != nullptr && (node->flags & context.flags & 0x1F0000u) != 0) {
            Render_Submodel(node->child);
        }
        if (transformed) {
            // Siblings must not inherit this node's motion, so `future` is restored together with
            // the stack.
            model_ubs.future = saved_future;
            gfx::global_transform_stacks().pop();
        }
        node = (node->flags & context.flags & 0x1F000000u) != 0 ? node->next : nullptr;
    }
}

// Mirrors Render_Submodel with the 0x2F masks, and adds the two cases handled only here: free
// spotlights and text.
void opengl33_renderer::Render_Alpha_Submodel(TSubModel *submodel) {
    auto const &settings = global_settings();
    for (auto *node = submodel; node != nullptr;) {
        if (!in_band(*node, context.distance)) {
            node = (node->flags & context.flags & 0x2F000000u) != 0 ? node->next : nullptr;
            continue;
        }
        auto const saved_future = model_ubs.future;
        bool const transformed = push_node_transform(*node, model_ubs.future);
        if (node->type < submodel_kind::transform) {
            if ((node->flags & context.flags & 0x2Fu) != 0) {
                ++statistics.submodels;
                ++statistics.drawcalls;
                if (current_mode == rendermode::color) {
                    Use_Material(Submodel_Material(*node), node, nullptr);
                    if (node->emission_level > 0.f && node->light_threshold > settings.light_level) {
                        model_ubs.emission = node->emission_level;
                    }
                    Draw_Geometry(node->geometry);
                    model_ubs.emission = 0.f;
                } else if (current_mode == rendermode::shadows) {
                    if (Shadow_Ranked_Out(Submodel_Material(*node))) {
                        --statistics.submodels;
                        --statistics.drawcalls;
                    } else {
                        Shadow_Bind(Submodel_Material(*node));
                        Draw_Geometry(node->geometry);
                    }
                }
            }
        } else if (node->type == submodel_kind::free_spotlight && current_mode != rendermode::shadows) {
            // in the shadow map a lamp's halo would cast a square shadow
            Draw_Glare_And_Halo(*node);
        }
        // Text children are glyphs selected by the displayed string, so they bypass the child flag
        // test and the plain recursion.
        if (node->child != nullptr && node->type == submodel_kind::text) {
            Draw_Glyphs(*node);
        } else if (node->child != nullptr && (node->flags & context.flags & 0x2F0000u) != 0) {
            Render_Alpha_Submodel(node->child);
        }
        if (transformed) {
            model_ubs.future = saved_future;
            gfx::global_transform_stacks().pop();
        }
        node = (node->flags & context.flags & 0x2F000000u) != 0 ? node->next : nullptr;
    }
}

void opengl33_renderer::Draw_Glyphs(TSubModel &text_node) {
    if (context.model == nullptr) {
        return;
    }
    // Each glyph handed back re-enters the alpha walk, still under the text node's transform and
    // with the same context.
    gfx::walk_glyphs(text_node, context.model->display_text, [this](TSubModel *glyph) { Render_Alpha_Submodel(glyph); });
}

// Works in view space with the eye at the origin. The glare is drawn first because it depends on
// the query filled by an earlier halo; the halo then refills that query for the next call.
void opengl33_renderer::Draw_Glare_And_Halo(TSubModel &node) {
    auto const &settings = global_settings();
    auto &stacks = gfx::global_transform_stacks();
    auto const ratio = node.max_distance > 0.f ? static_cast<float>(context.distance / node.max_distance) : 0.f;
    auto const &modelview = stacks.current().top();
    // The lamp point slides along the node's negative z axis with distance: 0.05 units out when
    // close, 0.15 at half the range and 0.25 at the far limit.
    auto const lamp = modelview * glm::vec4(0.f, 0.f, -0.05f * (1.f - ratio) - 0.25f * ratio, 1.f);
    auto const axis = glm::normalize(modelview * glm::vec4(0.f, 0.f, -1.f, 1.f) - lamp);
    auto const view = glm::normalize(-lamp);
    auto const cosine = glm::dot(view, axis);
    // Stored before the early return, so it is updated even when the viewer stands outside the
    // cone.
    node.LastViewCosine = cosine;
    // The negated comparison also rejects a NaN cosine, which normalising a zero-length vector can
    // give.
    if (!(cosine > node.cone_falloff)) {
        return;
    }
    auto const light_level = static_cast<float>(settings.light_level);
    auto const span = node.cone_hotspot - node.cone_falloff;
    // Linear ramp across the cone's edge: with falloff 0.8 and hotspot 0.9, a cosine of 0.85 gives
    // 0.5. A zero span means a hard edge at full strength and avoids a division by zero.
    auto const f1 = span != 0.f ? std::clamp((cosine - node.cone_falloff) / span, 0.f, 1.f) : 1.f;
    // A negative red component marks the override as unset.
    glm::vec3 const colour = node.override_colour.r >= 0.f ? node.override_colour : glm::vec3(node.diffuse);
    auto const place_at_lamp = [&] {
        stacks.push();
        // The lamp position is already in view space, so the modelview matrix must be discarded or
        // it would be applied twice.
        stacks.load_identity();
        stacks.translate(lamp.x, lamp.y, lamp.z);
    };
    if (node.light_threshold > light_level || settings.overcast > 1.f) {
        // Darkness or heavy overcast, whichever is stronger, drives the glare: light 0.2 gives
        // 0.4, while light 0.7 with overcast 1.3 gives 0.3.
        auto const f2 = std::clamp(std::max(settings.overcast - 1.f, 0.6f - light_level), 0.f, 1.f);
        auto const glare = f1 * f2;
        if (glare > 0.f) {
            // The glare is laid over the scene without a depth test, so Draw_Glare relies on the
            // occlusion query to hide it behind obstacles. Depth test and blending are reset below
            // for the draws that follow.
            glDisable(GL_DEPTH_TEST);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            place_at_lamp();
            stacks.rotate(glm::degrees(std::atan2(lamp.x, lamp.z)), 0.0, 1.0, 0.0);
            shaders.billboard->bind();
            Use_Texture_On_Unit(0, glare_texture);
            model_ubs.param[0] = glm::vec4(colour, glare * node.opacity);
            Draw_Glare(node);
            glEnable(GL_DEPTH_TEST);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            stacks.pop();
        }
    }
    // Share of the range still left, never below one half: at 25 of 100 it is 0.75, at 80 of 100
    // it is 0.5.
    auto const q = node.max_distance > 0.f
                       ? std::max(static_cast<float>((node.max_distance - context.distance) / node.max_distance), 0.5f)
                       : 0.5f;
    auto const size = std::max(5.f * q * f1, 3.f);
    auto intensity = f1;
    if (settings.overcast > 0.75f) {
        auto const k = std::clamp(0.75f * settings.overcast - 0.5f, 0.f, 1.f);
        // Overcast dims distant lamps more than near ones: at overcast 2, k is 1, so q of 0.5
        // scales the intensity by 0.625 while q of 1 leaves it unchanged.
        intensity = f1 * (q + (1.f - q) * (1.f - 0.75f * k));
    }
    if (!(intensity > 0.f)) {
        return;
    }
    place_at_lamp();
    auto const saved_fog = model_ubs.fog_density;
    // Halos get thinner fog, with a density of at most 1/500, and the saved value is restored at
    // the end.
    model_ubs.fog_density = 1.f / std::max(2.f * visibility_distance, 500.f);
    model_ubs.emission = 1.f;
    shaders.freespot->bind();
    intensity = std::min(intensity, 1.f);
    if (settings.overcast > 1.f) {
        auto const a = std::clamp(settings.fog_end / 2000.f, 0.f, 1.f);
        // A wider halo at half opacity, growing as the fog closes in: fog_end 500, overcast 1.4
        // and size 4 give 1.375 * 1.4 * 16 = 30.8. It is drawn outside the query, so its samples
        // do not count.
        model_ubs.param[1].x = ((1.f - a) * 1.5f + a) * std::max(settings.overcast, 1.f) * size * 4.f;
        model_ubs.param[0] = glm::vec4(colour, intensity * node.opacity * 0.5f);
        Draw_Geometry(node.geometry);
    }
    model_ubs.param[1].x = size * 4.f;
    model_ubs.param[0] = glm::vec4(colour, intensity * node.opacity);
    // the halo's samples decide the next glare; queries belong to one context, so none with extra windows
    bool const counted = gl::vao::use_vao;
    if (counted) {
        // Created on the node's first counted halo; until then Draw_Glare finds no query and draws
        // the glare unconditionally.
        if (!node.occlusion_query) {
            node.occlusion_query = std::make_shared<gl::query>(gl::query::any_samples_passed);
        }
        node.occlusion_query->begin();
    }
    Draw_Geometry(node.geometry);
    if (counted) {
        node.occlusion_query->end();
    }
    model_ubs.emission = 0.f;
    model_ubs.fog_density = saved_fog;
    stacks.pop();
}

// Needs the state set by Draw_Glare_And_Halo: shader, texture, blending and matrix.
void opengl33_renderer::Draw_Glare(TSubModel &node) {
    if (!node.occlusion_query) {
        Draw_Geometry(billboard_geometry);
        return;
    }
    if (global_settings().gfx_usegles) {
        // ES has no conditional rendering: the glare waits for the result
        auto const samples = node.occlusion_query->result();
        // An absent result counts as hidden, so no glare is drawn.
        if (samples && *samples != 0) {
            Draw_Geometry(billboard_geometry);
        }
        return;
    }
    glBeginConditionalRender(node.occlusion_query->id, GL_QUERY_WAIT);
    Draw_Geometry(billboard_geometry);
    glEndConditionalRender();
}

material_ref opengl33_renderer::Submodel_Material(TSubModel const &node) const {
    // The skins come from the current context, so the answer holds only for the model being
    // walked.
    return gfx::submodel_material(node, context.skins);
}

bool opengl33_renderer::Shadow_Ranked_Out(material_ref material) const {
    return gfx::shadow_ranked_out(Material_Data(material));
}

void opengl33_renderer::Shadow_Bind(material_ref material) { Bind_Shadow_Material(material); }
