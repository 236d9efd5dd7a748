// Materials, textures and geometry of the modern renderer, and the drawing helpers every pass uses.
#include "opengl33renderer/opengl33_renderer.h"

#include <algorithm>

#include <glad/gl.h>
#include <glm/gtc/matrix_inverse.hpp>

#include "core/settings.h"
#include "gfx/geometry_bank.h"
#include "gfx/geometry_forwarding.h"
#include "gfx/transform_stacks.h"
#include "gl/capabilities.h"
#include "gl/program.h"
#include "gl/sampler.h"
#include "gl/shader.h"
#include "gl/ubo.h"
#include "opengl33renderer/opengl33_vaogeometrybank.h"
#include "resources/material.h"
#include "resources/submodel.h"
#include "resources/texture.h"

namespace {

// Connects materials, textures and geometry banks to GL state for the drawing passes. A pass calls
// Setup_Drawing first, then Use_Material for each material, then one of the drawing methods.
// Use_Material writes its parameters only into the CPU copy model_ubs, and Draw_Geometry or
// Draw_Geometry_List uploads that copy with the current model-view matrix before drawing. The
// shadow pass takes a shorter way through Bind_Shadow_Material, which binds a depth program and,
// for textured materials, a sampler suited to the alpha test. Textures and samplers share unit 0,
// so the bound state is tracked between calls.
constexpr unsigned int default_stream_flags = 11;
constexpr int gl_modelview = 0x1700; // the model-view stack whatever the current mode

// The source is chosen in order: explicit shape lighting, then the submodel, then plain white.
// Glossiness comes from the material and fills all four components, so a binding of any size can
// read it.
glm::vec4 lighting_value(gl::param_default code, opengl_material const &material, TSubModel const *submodel,
                         gfx::shape_lighting const *lighting) {
    glm::vec4 value(1.f);
    switch (code) {
    case gl::param_default::ambient:
        value = lighting != nullptr ? lighting->ambient : submodel != nullptr ? submodel->ambient : value;
        break;
    case gl::param_default::diffuse:
        value = lighting != nullptr ? lighting->diffuse : submodel != nullptr ? submodel->diffuse : value;
        break;
    case gl::param_default::specular:
        value = lighting != nullptr ? lighting->specular : submodel != nullptr ? submodel->specular : value;
        break;
    case gl::param_default::glossiness:
        value = glm::vec4(material.glossiness);
        break;
    default:
        break;
    }
    return value;
}

} // namespace

// The bank made here keeps its chunks in vertex array objects; the geometry methods below pass
// their work on to it through the references it hands out.
gfx::geometry_ref opengl33_renderer::Make_Geometry_Bank() {
    return banks->add_bank(std::make_unique<gfx::opengl33_vaogeometrybank>());
}

gfx::geometry_ref opengl33_renderer::Add_Geometry(gfx::vertex_list vertices, gfx::geometry_ref bank,
                                                  unsigned int type) {
    return gfx::add_geometry(*banks, std::move(vertices), bank, type);
}

gfx::geometry_ref opengl33_renderer::Add_Indexed_Geometry(gfx::index_list indices, gfx::vertex_list vertices,
                                                          gfx::geometry_ref bank, unsigned int type) {
    return banks->add_indexed_chunk(std::move(indices), std::move(vertices), bank, type);
}

bool opengl33_renderer::Overwrite_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int type,
                                           std::size_t offset) {
    return gfx::overwrite_geometry(*banks, std::move(vertices), chunk, type, offset);
}

bool opengl33_renderer::Extend_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int type) {
    return gfx::extend_geometry(*banks, std::move(vertices), chunk, type);
}

gfx::index_list const &opengl33_renderer::Geometry_Indices(gfx::geometry_ref chunk) const {
    return banks->chunk_indices(chunk);
}

gfx::vertex_list const &opengl33_renderer::Geometry_Vertices(gfx::geometry_ref chunk) const {
    return banks->chunk_vertices(chunk);
}

// Draws with whatever the model block held at its last upload. After a change of matrix or
// material use Draw_Geometry, which uploads first.
void opengl33_renderer::Draw_Chunk(gfx::geometry_ref chunk) { banks->draw_chunk(chunk, default_stream_flags); }

void opengl33_renderer::Draw_Chunks(std::vector<gfx::geometry_ref> const &chunks, std::size_t first,
                                    std::size_t last) {
    // The end index is exclusive and cut to the list's size, so a range that starts at or past the
    // end draws nothing.
    for (auto index = first; index < std::min(last, chunks.size()); ++index) {
        Draw_Chunk(chunks[index]);
    }
}

// Sends the whole block, not just the matrices: the material parameters, opacity and fog density
// stored in model_ubs by other methods reach the GPU here.
void opengl33_renderer::Upload_Model_Block() {
    auto const &modelview = gfx::global_transform_stacks().top(gl_modelview);
    model_ubs.modelview = modelview;
    // The inverse transpose keeps normals perpendicular to their surfaces when the model is scaled
    // unevenly. The translation has no effect on normals, so the 3x3 part is enough.
    auto const normal = glm::inverseTranspose(glm::mat3(modelview));
    for (int column = 0; column < 3; ++column) {
        // Each column is widened to four floats because a uniform block aligns the columns of a
        // 3x3 matrix to 16 bytes.
        model_ubs.modelviewnormal[static_cast<std::size_t>(column)] = glm::vec4(normal[column], 0.f);
    }
    model_ubo->upload_range(&model_ubs, 0, sizeof(model_ubs));
}

void opengl33_renderer::Draw_Geometry(gfx::geometry_ref chunk) {
    Upload_Model_Block();
    Draw_Chunk(chunk);
}

void opengl33_renderer::Draw_Geometry_List(std::vector<gfx::geometry_ref> const &chunks, std::size_t first,
                                           std::size_t last) {
    // One upload serves the whole range, so all these chunks share one matrix and one material.
    Upload_Model_Block();
    Draw_Chunks(chunks, first, last);
}

material_ref opengl33_renderer::Lookup_Material(std::string const &name, bool load_now) {
    return materials->fetch(name, load_now);
}

opengl_material const &opengl33_renderer::Material_Data(material_ref material) const {
    // a reference from elsewhere is the default material, as texture references are
    if (material < 0 || static_cast<std::size_t>(material) >= materials->materials.size()) {
        material = 0;
    }
    return materials->material(material);
}

opengl_material const &opengl33_renderer::Submodel_Material_Data(TSubModel const &submodel) const {
    auto material = submodel.material;
    if (material < 0) {
        // A negative material is a replaceable skin: -1 reads skin_table[0], -4 reads
        // skin_table[3], and -5 or lower falls back to material 0.
        auto const skin = -material;
        material = skin <= 4 ? skin_table[static_cast<std::size_t>(skin - 1)] : 0;
    }
    return Material_Data(material);
}

// Only the CPU copy is changed, and the next Upload_Model_Block sends it. The material's fixed
// values are copied first so that the bindings can overwrite single components of them.
void opengl33_renderer::Fill_Material_Params(opengl_material const &material, TSubModel const *submodel,
                                             gfx::shape_lighting const *lighting) {
    for (std::size_t slot = 0; slot < model_ubs.param.size(); ++slot) {
        model_ubs.param[slot] = material.params[slot];
    }
    for (auto const &binding : material.draw_params) {
        auto value = lighting_value(binding.default_kind, material, submodel, lighting);
        if (binding.size == 1) {
            // A binding with one component takes the brightest channel: (0.2, 0.7, 0.4) becomes
            // 0.7.
            value.x = std::max({value.x, value.y, value.z});
        }
        // Writing stops at the end of the vec4. Size 3 at offset 2 fills components 2 and 3 and
        // drops the third value instead of running into the next slot.
        for (std::uint32_t component = 0; component < binding.size && binding.offset + component < 4; ++component) {
            model_ubs.param.at(binding.slot)[static_cast<int>(binding.offset + component)] = value[static_cast<int>(component)];
        }
    }
    if (material.opacity) {
        // The sign tells the shader which phase is drawn: opacity 0.5 is stored as 0.5 in the
        // opaque phase and -0.5 in the translucent one. It depends on translucent_state, so
        // Setup_Drawing must come before the material.
        model_ubs.opacity = translucent_state ? -*material.opacity : *material.opacity;
    } else {
        model_ubs.opacity = translucent_state ? 0.f : 0.5f;
    }
    model_ubs.alpha_mult = submodel != nullptr ? submodel->opacity : 1.f;
}

void opengl33_renderer::Use_Material_Textures(opengl_material const &material) {
    // a texture made now is bound where it is made: unit 0, which the material rebinds anyway
    for (std::size_t slot = 0; slot < material.textures.size() && material.textures[slot] != 0; ++slot) {
        auto *texture = textures->texture(material.textures[slot]);
        if (texture != nullptr && !texture->is_created) {
            opengl_texture::select_unit(0);
            texture->make_gl_object(false);
        }
    }
    if (!gl::capabilities().multi_bind) {
        // Without multi-bind each texture goes through the ordinary bind call, slot by slot.
        for (std::size_t slot = 0; slot < material.textures.size() && material.textures[slot] != 0; ++slot) {
            textures->bind_to_unit(static_cast<int>(slot), material.textures[slot]);
        }
        return;
    }
    // the shared unit record, which every other texture bind keeps too
    std::array<GLuint, opengl_material::texture_slot_count> names{};
    std::size_t count = 0;
    for (std::size_t slot = 0; slot < material.textures.size() && material.textures[slot] != 0; ++slot) {
        auto const *texture = textures->touch(material.textures[slot]);
        // A texture that has no GL object yet is given name 0, which leaves its unit without a
        // texture.
        names[slot] = texture != nullptr && texture->is_created ? static_cast<GLuint>(std::max(texture->id, 0)) : 0;
        // Only a difference from the recorded state asks for a bind. The record must therefore
        // match what GL really has, or a needed bind would be left out.
        if (opengl_texture::bound_units[slot] != static_cast<std::int64_t>(names[slot])) {
            opengl_texture::bound_units[slot] = names[slot];
            // The count reaches up to the last changed slot, because one call binds a continuous
            // range from unit 0. If only slot 2 of four changed, units 0 to 2 are bound and unit 3
            // is left alone.
            count = slot + 1;
        }
    }
    if (count > 0) {
        glBindTextures(0, static_cast<GLsizei>(count), names.data());
    }
}

// Makes the material current: parameters, textures, depth state and program. Material 0 or an
// unusable one is replaced by the fallback, drawn without submodel or shape lighting. With no
// fallback set, the call returns and the earlier state stays in force.
void opengl33_renderer::Use_Material(material_ref material, TSubModel const *submodel,
                                     gfx::shape_lighting const *lighting) {
    if (material == 0) {
        if (fallback_material != 0) {
            Use_Material(fallback_material, nullptr, nullptr);
        }
        return;
    }
    auto const &data = Material_Data(material);
    if (!data.is_good || !data.shader) {
        // The comparison ends the recursion: a fallback that is itself unusable must not call for
        // itself again.
        if (material != fallback_material && fallback_material != 0) {
            Use_Material(fallback_material, nullptr, nullptr);
        }
        return;
    }
    Fill_Material_Params(data, submodel, lighting);
    Use_Material_Textures(data);
    // By default the larger depth value wins, in line with reversed depth where nearer is larger.
    // Equal depth passes too, so the same surface can be drawn again over itself.
    glDepthFunc(data.depth_func.value_or(GL_GEQUAL));
    // Without a setting of its own, a material writes depth in the opaque phase only, so
    // translucent surfaces do not hide what is drawn behind them later.
    glDepthMask(data.depth_mask.value_or(!translucent_state) ? GL_TRUE : GL_FALSE);
    data.shader->bind();
}

// Programs are shared by name, so materials that use the same shader get the same object. The
// vertex stage is common to all of them and made once, at the first request; the name "x" loads
// the fragment stage "mat_x.frag".
std::shared_ptr<gl::program> opengl33_renderer::Lookup_Material_Program(std::string const &name) {
    auto const found = material_programs.find(name);
    if (found != material_programs.end()) {
        return found->second;
    }
    if (!shaders.vertex) {
        shaders.vertex = std::make_shared<gl::shader>("vertex.vert");
    }
    auto fragment = std::make_shared<gl::shader>("mat_" + name + ".frag");
    auto program = std::make_shared<gl::program>(std::vector<std::shared_ptr<gl::shader>>{shaders.vertex, fragment});
    material_programs.emplace(name, program);
    // Once one program reads the environment map the flag stays set, since a later program without
    // it must not clear it.
    environment_map_read = environment_map_read || program->reads_environment_map;
    return program;
}

// A first texture may have transparent parts, so the alpha-testing program is used for it.
// Material 0 and materials without a first texture take the plain depth program, which needs no
// texture.
void opengl33_renderer::Bind_Shadow_Material(material_ref material) {
    auto const &data = Material_Data(material);
    if (material != 0 && data.textures[0] != 0) {
        textures->bind_to_unit(0, data.textures[0]);
        Bind_Shadow_Sampler(data.textures[0]);
        shaders.alpha_shadow->bind();
        return;
    }
    shaders.shadow->bind();
}

// The alpha test reads alpha only, so the shadow pass samples without sRGB decoding, and an opaque texture
// (alpha 1 under any filter) without anisotropic or linear filtering: a software rasteriser would
// otherwise spend most of the pass filtering values that are thrown away.
void opengl33_renderer::Bind_Shadow_Sampler(texture_ref texture) {
    // Outside the shadow pass the texture keeps its normal filtering and colour decoding.
    if (current_mode != rendermode::shadows) {
        return;
    }
    auto const *data = textures->texture(texture);
    // other kinds keep their own sampling state
    if (data == nullptr || !data->is_created || data->is_render_target || data->target != GL_TEXTURE_2D) {
        Unbind_Shadow_Sampler();
        return;
    }
    bool const opaque = data->opaque_alpha;
    // There is one sampler for each mix of wrap modes and opacity, not one per texture. The lookup
    // adds an empty entry for a new key, which the block below fills once; later changes to the
    // anisotropy setting do not reach a sampler already made.
    auto &sampler = shadow_samplers[{data->wrap_s, data->wrap_t, opaque}];
    if (!sampler) {
        sampler = std::make_unique<gl::sampler>();
        sampler->set(GL_TEXTURE_WRAP_S, static_cast<int>(data->wrap_s));
        sampler->set(GL_TEXTURE_WRAP_T, static_cast<int>(data->wrap_t));
        if (opaque) {
            sampler->set(GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
            sampler->set(GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        } else {
            // the filtering every loaded texture gets
            sampler->set(GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            sampler->set(GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            auto const anisotropy = global_settings().anisotropicfiltering;
            if (anisotropy >= 0.f && gl::capabilities().anisotropic_filtering) {
                sampler->set(GL_TEXTURE_MAX_ANISOTROPY, anisotropy);
            }
        }
        // The decode setting exists only with its extension; setting it elsewhere would raise a GL
        // error.
        if (gl::capabilities().srgb_decode) {
            sampler->set(GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
        }
    }
    sampler->bind(0);
    // A sampler object overrides the settings of whatever texture is on its unit, so the flag
    // records that unit 0 needs clearing before ordinary drawing.
    shadow_sampler_bound = true;
}

// Needed once shadow drawing is over, or later textures on unit 0 would be sampled with the shadow
// settings. The flag makes repeated calls free of GL work.
void opengl33_renderer::Unbind_Shadow_Sampler() {
    if (shadow_sampler_bound) {
        gl::sampler::unbind(0);
        shadow_sampler_bound = false;
    }
}

// Opens a drawing phase and has to run before its materials, because Use_Material and
// Fill_Material_Params read the translucent_state set here. Translucent drawing blends and writes
// no depth; face culling then follows current_mode.
void opengl33_renderer::Setup_Drawing(bool translucent) {
    if (translucent) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    translucent_state = translucent;
    switch (current_mode) {
    case rendermode::color:
    case rendermode::reflections:
    case rendermode::pickcontrols:
    case rendermode::pickscenery:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    case rendermode::shadows:
        // Shadow casters are drawn with both sides, so thin or open shapes cast a shadow whichever
        // way they face the light.
        glDisable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    default:
        break;
    }
}

texture_ref opengl33_renderer::Lookup_Texture(std::string const &name, bool load_now, int format_hint) {
    return textures->fetch(name, load_now, format_hint);
}

void opengl33_renderer::Use_Texture_On_Unit(int unit, texture_ref texture) { textures->bind_to_unit(unit, texture); }

// For references the texture store knows only: the pointer it returns is dereferenced as it comes.
opengl_texture &opengl33_renderer::Texture_Data(texture_ref texture) { return *textures->texture(texture); }

opengl_texture const &opengl33_renderer::Texture_Data(texture_ref texture) const {
    return *textures->texture(texture);
}
