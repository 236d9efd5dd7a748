// The fixed-function state a pass starts from: matrices, drawing state, texture units and the light records.
#include "gfx/legacy/opengl_renderer.h"

#include <algorithm>

#include <glad/gl.h>
#include <glm/mat3x3.hpp>

#include "core/settings.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/transform_stacks.h"
#include "resources/texture.h"

namespace {

void switch_state(GLenum capability, bool on) {
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

void texture_generation(std::initializer_list<GLenum> coordinates, bool on) {
    for (auto const coordinate : coordinates) {
        switch_state(coordinate, on);
    }
}

// Includes Q, which projected shadow coordinates need and which the reflection modes leave off.
void all_generation(bool on) {
    texture_generation({GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}, on);
}

} // namespace

// GL transforms the position by the modelview current at the call, so the camera matrix must be
// loaded first. With w = 0 the position is a direction that camera movement leaves alone, and with
// w = 1 it is a point. A spot direction has meaning for a point light alone.
void opengl_renderer::light_record::apply_position() const {
    auto const name = static_cast<GLenum>(id);
    glm::vec4 const place(position, directional ? 0.f : 1.f);
    glLightfv(name, GL_POSITION, &place[0]);
    if (!directional) {
        glLightfv(name, GL_SPOT_DIRECTION, &direction[0]);
    }
}

// The stored colours are not changed, so a later call with 1 restores full strength. Other levels
// are held between 0.05 and 1: 0 gives 0.05, and 2 gives 1. At 0.5 a diffuse red of 1 is sent as
// 0.5, while alpha stays as it is.
void opengl_renderer::light_record::apply_colours(float intensity) const {
    auto const name = static_cast<GLenum>(id);
    if (intensity == 1.f) {
        glLightfv(name, GL_AMBIENT, &ambient[0]);
        glLightfv(name, GL_DIFFUSE, &diffuse[0]);
        glLightfv(name, GL_SPECULAR, &specular[0]);
        return;
    }
    auto const level = std::clamp(intensity, 0.05f, 1.f);
    auto const scaled = [level](glm::vec4 const &colour) { return glm::vec4(glm::vec3(colour) * level, colour.a); };
    auto const a = scaled(ambient);
    auto const d = scaled(diffuse);
    auto const s = scaled(specular);
    glLightfv(name, GL_AMBIENT, &a[0]);
    glLightfv(name, GL_DIFFUSE, &d[0]);
    glLightfv(name, GL_SPECULAR, &s[0]);
}

void opengl_renderer::Set_Sun_Level(float level) { sun.apply_colours(level); }

// Loads the matrices of current_pass through the stacks' upload hook. The modelview goes last, so
// the stacks are left in that mode for the drawing that follows.
void opengl_renderer::Setup_Matrices() {
    auto &stacks = gfx::global_transform_stacks();
    stacks.mode = gfx::transform_stacks::projection;
    stacks.load(current_pass.projection);
    // GL generates reflection vectors in eye space, while the cube is looked up by world
    // direction. The transpose of the camera's rotation is its inverse and turns them back. Each
    // unit has its own texture matrix, so the reflection unit must be active during the load.
    if (current_pass.draw_mode == color && reflection_target.texture != 0 && reflection_unit >= 0) {
        opengl_texture::select_unit(reflection_unit);
        stacks.mode = gfx::transform_stacks::texture;
        stacks.load(glm::mat4(glm::transpose(glm::mat3(current_pass.modelview))));
        opengl_texture::select_unit(diffuse_unit);
    }
    stacks.mode = gfx::transform_stacks::modelview;
    stacks.load(current_pass.modelview);
}

void opengl_renderer::Setup_Drawing(bool alpha) {
    auto const &settings = global_settings();
    switch_state(GL_BLEND, alpha);
    // Opaque drawing cuts out texels with an alpha of 0.5 or less, while blended drawing drops
    // just the fully transparent ones. An alpha of 0.3 is therefore discarded in the first and
    // blended in the second.
    glAlphaFunc(GL_GREATER, alpha ? 0.f : 0.5f);
    auto const mode = current_pass.draw_mode;
    if (mode == pickcontrols || mode == pickscenery) {
        // Overrides the threshold above, so transparent parts of an object can be picked too.
        glAlphaFunc(GL_ALWAYS, 0.f);
    }
    switch (mode) {
    case shadows:
    case cabshadows:
    case pickcontrols:
    case pickscenery:
        // These passes need depth or a flat identifying colour, so lighting, smooth shading and
        // fog are switched off. The colour and reflection case below turns them on again.
        legacy_gl::set_colour(glm::vec4(1.f));
        glDisable(GL_LIGHTING);
        glShadeModel(GL_FLAT);
        if (settings.multisampling > 0) {
            glDisable(GL_MULTISAMPLE);
        }
        glDisable(GL_FOG);
        break;
    case color:
    case reflections:
        glEnable(GL_LIGHTING);
        glShadeModel(GL_SMOOTH);
        if (settings.multisampling > 0) {
            glEnable(GL_MULTISAMPLE);
        }
        if (settings.fog_end > 0.f) {
            // Overcast above 0.5 pulls the fog in. With overcast 1.5 the factor is 3, so a fog end
            // of 3000 gives a range of 1000 and a density of 0.001. In GL's exponential modes
            // about 37 percent of an object's own colour is left at that range.
            auto const thickening = std::max(2.f * settings.overcast, 1.f);
            fog_range = settings.fog_end / thickening;
            glm::vec4 const colour(settings.fog_colour, 1.f);
            glFogfv(GL_FOG_COLOR, &colour[0]);
            glFogf(GL_FOG_DENSITY, 1.f / fog_range);
            glEnable(GL_FOG);
        } else {
            // a stale fog end would still cut the next colour pass's range
            fog_range = 0.f;
            glDisable(GL_FOG);
        }
        break;
    default:
        break;
    }
}

// Programs the whole combiner chain, in which GL_PREVIOUS is the result of the unit before.
// Switch_Units later flips enables on top of this, so this must run first. It reads shadow_colour,
// which must already be set for the frame.
void opengl_renderer::Setup_Units(bool diffuse, bool shadows_on, bool reflections_on) {
    auto const &settings = global_settings();
    bool const shadowed = settings.shadows && shadows_on && !settings.wireframe;
    if (reflection_unit >= 0) {
        opengl_texture::select_unit(reflection_unit);
        // This unit also applies the shadow colour, and a GL unit's combiner runs only while a
        // texture is enabled on it. Shadows alone therefore switch it on.
        bool const on = reflections_on || shadowed;
        // An enabled cube map takes precedence over a 2-D texture on the same unit, so both are
        // cleared before one is chosen.
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_CUBE_MAP);
        all_generation(false);
        if (on && reflection_target.texture != 0) {
            glBindTexture(GL_TEXTURE_CUBE_MAP, reflection_target.texture);
            opengl_texture::note_direct_bind(0); // not a 2-D name the cache could reuse
            glEnable(GL_TEXTURE_CUBE_MAP);
            for (auto const coordinate : {GL_S, GL_T, GL_R}) {
                glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
            }
            // Coordinates are generated for real reflections alone. When the unit is on just for
            // shadows, its combiner never reads the texture.
            texture_generation({GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R}, reflections_on);
        } else if (on) {
            textures->bind_to_unit(reflection_unit, reflection_texture);
            opengl_texture::select_unit(reflection_unit);
            glEnable(GL_TEXTURE_2D);
            for (auto const coordinate : {GL_S, GL_T}) {
                glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            }
            texture_generation({GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T}, reflections_on);
        }
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        // Passes on the colour as it would look in full shadow: a lit 0.8 with a shadow colour of
        // 0.5 becomes 0.4. Without shadows the colour goes through unchanged.
        if (shadowed) {
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &shadow_colour[0]);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
        } else {
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
        }
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
    }
    if (shadow_unit >= 0) {
        opengl_texture::select_unit(shadow_unit);
        // A white shadow colour would darken nothing, so the depth lookup is skipped.
        bool const on = shadowed && shadow_colour != glm::vec4(1.f);
        switch_state(GL_TEXTURE_2D, on);
        all_generation(on);
        // lit where the depth compare passes, the shadowed colour of the unit before where it fails
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        // Interpolation gives source 0 * source 2 + source 1 * (1 - source 2). With 0.8 lit and
        // 0.4 shadowed, a compare result of 1 gives 0.8, 0 gives 0.4, and a filtered 0.25 gives
        // 0.5.
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_TEXTURE);
        // GL's default for this operand is the alpha, so the colour has to be asked for.
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
    }
    if (helper_unit >= 0) {
        opengl_texture::select_unit(helper_unit);
        switch_state(GL_TEXTURE_2D, reflections_on);
        // the material's second texture masks the reflection by its alpha
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
        // Reads the reflection unit's texture directly, since the previous result is already the
        // shaded colour. A mask alpha of 0 shows no reflection, and 1 shows nothing else.
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, reflection_unit >= 0 ? GL_TEXTURE0 + static_cast<GLenum>(reflection_unit)
                                                                        : GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
    }
    opengl_texture::select_unit(diffuse_unit);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    // Without diffuse the texture stays enabled but the combiner ignores it and passes the shaded
    // colour on.
    if (diffuse) {
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PREVIOUS);
    } else {
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    // The flags record what was asked for, not what took effect: shadows_enabled can be true while
    // the settings have shadows off.
    diffuse_enabled = diffuse;
    shadows_enabled = shadows_on;
    reflections_enabled = reflections_on;
}

// Switches off texturing on the other units, which then pass the colour through. Their combiners
// and generation modes stay programmed.
void opengl_renderer::Diffuse_Unit_Only() {
    for (auto const unit : {reflection_unit, shadow_unit, helper_unit}) {
        if (unit >= 0) {
            opengl_texture::select_unit(unit);
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_TEXTURE_CUBE_MAP);
        }
    }
    opengl_texture::select_unit(diffuse_unit);
    glEnable(GL_TEXTURE_2D);
    diffuse_enabled = true;
    shadows_enabled = reflections_enabled = false;
}

void opengl_renderer::Switch_Units(bool diffuse, bool shadows_on, bool reflections_on) {
    auto const &settings = global_settings();
    // Includes the white shadow colour test, so here the reflection unit also stays off when
    // shadows would change nothing.
    bool const shadowed = settings.shadows && shadows_on && !settings.wireframe && shadow_colour != glm::vec4(1.f);
    if (reflection_unit >= 0) {
        opengl_texture::select_unit(reflection_unit);
        bool const on = reflections_on || shadowed;
        // Setup_Units chose the cube or the 2-D texture by the same test, so this switches the one
        // it bound.
        switch_state(reflection_target.texture != 0 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, on);
    }
    if (shadow_unit >= 0) {
        opengl_texture::select_unit(shadow_unit);
        switch_state(GL_TEXTURE_2D, shadowed);
        all_generation(shadowed);
    }
    if (helper_unit >= 0) {
        opengl_texture::select_unit(helper_unit);
        switch_state(GL_TEXTURE_2D, reflections_on);
    }
    // Leaves the diffuse unit active, as the other unit methods do, so later texture calls land on
    // it.
    opengl_texture::select_unit(diffuse_unit);
    // Unlike Setup_Units, this turns the texture itself off when diffuse is not wanted.
    switch_state(GL_TEXTURE_2D, diffuse);
    diffuse_enabled = diffuse;
    shadows_enabled = shadows_on;
    reflections_enabled = reflections_on;
}
