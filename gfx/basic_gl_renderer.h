// Stand-in until the renderer issue: what both GL renderers do so far (clear, GUI, swap).
#pragma once

#include <memory>
#include <string>

#include "gfx/gfx_renderer.h"

namespace gfx {
class bank_registry;
}

// The colour the stand-in clears every frame to, RGB in 0..1.
namespace basic_gl_clear_colour {
constexpr float red = 0.25f;
constexpr float green = 0.40f;
constexpr float blue = 0.55f;
} // namespace basic_gl_clear_colour

// Draws no scene: a cleared frame with the mode's GUI on top. Geometry is kept as the null
// renderer keeps it; no textures, materials, programs or picking yet.
class basic_gl_renderer : public gfx_renderer {
public:
    basic_gl_renderer();
    ~basic_gl_renderer() override;

    // Reads GL_MAX_TEXTURE_SIZE into the texture-size settings and packs pixels byte-aligned.
    bool Startup(GLFWwindow *window) override;
    bool Register_Viewport(extraviewport_config const &config) override;
    void Shutdown_Vr() override {}
    bool Render_Frame() override;
    void Present_Frame() override;
    float Current_Fps() override { return 0.f; }
    gfx::geometry_ref Make_Geometry_Bank() override;
    gfx::geometry_ref Add_Geometry(gfx::vertex_list vertices, gfx::geometry_ref bank, unsigned int type) override;
    gfx::geometry_ref Add_Indexed_Geometry(gfx::index_list indices, gfx::vertex_list vertices, gfx::geometry_ref bank,
                                           unsigned int type) override;
    bool Overwrite_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int type,
                            std::size_t offset) override;
    bool Extend_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int type) override;
    gfx::index_list const &Geometry_Indices(gfx::geometry_ref chunk) const override;
    gfx::vertex_list const &Geometry_Vertices(gfx::geometry_ref chunk) const override;
    material_ref Lookup_Material(std::string const &, bool) override { return 0; }
    void Use_Material(material_ref, TSubModel const *, gfx::shape_lighting const *) override {}
    // The default material whatever the reference.
    opengl_material const &Material_Data(material_ref material) const override;
    std::shared_ptr<gl::program> Lookup_Material_Program(std::string const &) override { return {}; }
    texture_ref Lookup_Texture(std::string const &, bool, int) override { return 0; }
    void Use_Texture_On_Unit(int, texture_ref) override {}
    void Use_Texture(texture_ref) override {}
    // An empty texture whatever the reference.
    opengl_texture &Texture_Data(texture_ref texture) override;
    opengl_texture const &Texture_Data(texture_ref texture) const override;
    void Queue_Control_Pick(control_pick_callback) override {}
    void Queue_Node_Pick(node_pick_callback) override {}
    TSubModel const *Last_Picked_Control() const override { return nullptr; }
    scene::basic_node *Last_Picked_Node() const override { return nullptr; }
    glm::dvec3 Pointer_World_Position() const override { return {}; }
    void Tick(double) override {}
    void Resolve_Control_Pick() override {}
    void Resolve_Node_Pick() override {}
    glm::dvec3 Resolve_Pointer_Position() override { return {}; }
    bool Debug_Ui_Visible(std::optional<bool> visible) override;
    std::string const &Timing_Text() const override { return empty_text; }
    std::string const &Statistics_Text() const override { return empty_text; }

private:
    GLFWwindow *window = nullptr;
    bool debug_ui_visible = false;
    std::unique_ptr<gfx::bank_registry> geometry;
    std::unique_ptr<opengl_texture> empty_texture;
    std::unique_ptr<opengl_material> default_material;
    std::string empty_text;
};

// Lowers the two texture-size settings to the driver's limit and makes the current limit the general one.
void apply_max_texture_size(int driver_limit);
