// A renderer for the material tests: the real texture and material caches, declared fake programs,
// and a scratch data tree with small texture files.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../core/test_support.h"
#include "gfx/gfx_renderer.h"
#include "gl/program.h"
#include "resources/material_cache.h"
#include "resources/shader_exception.h"
#include "resources/texture.h"
#include "resources/texture_cache.h"

namespace material_testing {

// Nothing draws; only the resource operations work.
class material_test_renderer : public gfx_renderer {
public:
    // Registers three empty program objects under the names that Lookup_Material_Program will
    // accept. A test that needs another program name to resolve adds it to the public map before
    // the material is fetched.
    material_test_renderer() {
        for (auto const *name : {"default_0", "default_1", "default_2"}) {
            programs[name] = std::make_shared<gl::program>();
        }
    }

    bool Startup(GLFWwindow *) override { return true; }
    bool Register_Viewport(extraviewport_config const &) override { return false; }
    void Shutdown_Vr() override {}
    bool Render_Frame() override { return true; }
    void Present_Frame() override {}
    float Current_Fps() override { return 0.f; }
    // The geometry calls hand back default references or false and keep nothing, so no test built
    // on this renderer can read back geometry it has added.
    gfx::geometry_ref Make_Geometry_Bank() override { return {}; }
    gfx::geometry_ref Add_Geometry(gfx::vertex_list, gfx::geometry_ref, unsigned int) override { return {}; }
    gfx::geometry_ref Add_Indexed_Geometry(gfx::index_list, gfx::vertex_list, gfx::geometry_ref,
                                           unsigned int) override {
        return {};
    }
    bool Overwrite_Geometry(gfx::vertex_list, gfx::geometry_ref, unsigned int, std::size_t) override { return false; }
    bool Extend_Geometry(gfx::vertex_list, gfx::geometry_ref, unsigned int) override { return false; }
    gfx::index_list const &Geometry_Indices(gfx::geometry_ref) const override { return no_indices; }
    gfx::vertex_list const &Geometry_Vertices(gfx::geometry_ref) const override { return no_vertices; }
    // Goes through the real cache, which was built with a reference to this renderer, so a lookup
    // here can come back into the class through its other overrides.
    material_ref Lookup_Material(std::string const &name, bool load_now) override {
        return materials.fetch(name, load_now);
    }
    void Use_Material(material_ref, TSubModel const *, gfx::shape_lighting const *) override {}
    opengl_material const &Material_Data(material_ref material) const override {
        return materials.material(material);
    }
    // Declared programs only; any other name fails as a missing shader file would.
    std::shared_ptr<gl::program> Lookup_Material_Program(std::string const &name) override {
        // Recorded before the lookup, so a name that goes on to throw is in the list too, and a
        // name asked for twice appears twice.
        program_requests.push_back(name);
        auto const program = programs.find(name);
        if (program == programs.end()) {
            throw gl::shader_exception("cannot compile mat_" + name + ".frag");
        }
        return program->second;
    }
    texture_ref Lookup_Texture(std::string const &name, bool load_now, int format_hint) override {
        return textures.fetch(name, load_now, format_hint);
    }
    void Use_Texture_On_Unit(int, texture_ref) override {}
    void Use_Texture(texture_ref) override {}
    opengl_texture &Texture_Data(texture_ref texture) override { return *textures.texture(texture); }
    opengl_texture const &Texture_Data(texture_ref texture) const override { return *textures.texture(texture); }
    void Queue_Control_Pick(control_pick_callback) override {}
    void Queue_Node_Pick(node_pick_callback) override {}
    TSubModel const *Last_Picked_Control() const override { return nullptr; }
    scene::basic_node *Last_Picked_Node() const override { return nullptr; }
    glm::dvec3 Pointer_World_Position() const override { return {}; }
    // The elapsed time is ignored: each call runs the variant check at once against the current
    // global settings. A test changes a setting, calls Tick, then looks at the materials.
    void Tick(double) override { variants.check(materials, global_settings()); }
    void Resolve_Control_Pick() override {}
    void Resolve_Node_Pick() override {}
    glm::dvec3 Resolve_Pointer_Position() override { return {}; }
    bool Debug_Ui_Visible(std::optional<bool>) override { return false; }
    void Forget_Node(scene::basic_node const *) override {}
    std::string const &Timing_Text() const override { return no_text; }
    std::string const &Statistics_Text() const override { return no_text; }

    // Members are destroyed in reverse order, so the material cache goes away while the texture
    // cache still exists. Keep textures declared above materials.
    texture_cache textures;
    material_cache materials{*this};
    material_variant_watch variants;
    std::map<std::string, std::shared_ptr<gl::program>> programs;
    std::vector<std::string> program_requests;

private:
    // The const accessors above return references, so these empty values must be members that live
    // as long as the renderer, not locals.
    gfx::index_list no_indices;
    gfx::vertex_list no_vertices;
    std::string no_text;
};

// An uncompressed TGA of one colour, rows bottom-up; 32-bit files carry alpha.
inline std::string solid_tga(int width, int height, int bits, std::uint8_t grey = 128) {
    // The zeros left in place mean no identification field, no colour map and an origin at the
    // bottom left.
    std::string bytes(18, '\0');
    bytes[2] = 2; // uncompressed true colour
    // Sizes are 16-bit with the low byte first: a width of 300 (0x012C) is stored as 0x2C, then
    // 0x01.
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = static_cast<char>(bits);
    for (int pixel = 0; pixel < width * height; ++pixel) {
        // The three colour bytes are equal, so the blue-green-red order of the format makes no
        // difference to the result.
        bytes.append(3, static_cast<char>(grey));
        if (bits == 32) {
            // The alpha lies between 0 and 255, so these pixels are neither fully transparent nor
            // fully opaque.
            bytes.push_back(static_cast<char>(96));
        }
    }
    return bytes;
}

} // namespace material_testing
