// The renderer that draws nothing but keeps geometry and material names, registered as "null".
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "gfx/geometry_bank.h"
#include "gfx/gfx_renderer.h"

// Declares a renderer that satisfies the gfx_renderer interface without a window or GPU. Geometry
// and materials are really stored, so code that loads and reads them back works as usual, while
// frame, view and picking calls do nothing or return fixed values. Banks made by
// Make_Geometry_Bank are null_geometrybank objects owned by the registry member.
class opengl_material;

// A bank with no GPU side: drawing counts nothing.
class null_geometrybank : public gfx::geometry_bank {
public:
    // The hooks are empty because there is no GPU copy to create, update or release.
    void chunk_added(gfx::geometry_ref) override {}
    void chunk_changed(gfx::geometry_ref) override {}
    std::uint64_t draw_chunk(gfx::geometry_ref, std::vector<unsigned int> const &, unsigned int) override { return 0; }
    void drop_gpu_data() override {}
};

// Texture and program operations raise "not impl": nothing here can make them.
class null_renderer : public gfx_renderer {
public:
    null_renderer();
    ~null_renderer() override;

    // The window is ignored, so a null pointer will do.
    bool Startup(GLFWwindow *) override { return true; }
    bool Register_Viewport(extraviewport_config const &) override { return false; }
    void Shutdown_Vr() override {}
    bool Render_Frame() override { return true; }
    void Present_Frame() override {}
    // A fixed figure, not a measurement; it does not change with how often Render_Frame is called.
    float Current_Fps() override { return 10.f; }
    gfx::geometry_ref Make_Geometry_Bank() override;
    gfx::geometry_ref Add_Geometry(gfx::vertex_list vertices, gfx::geometry_ref bank, unsigned int type) override;
    gfx::geometry_ref Add_Indexed_Geometry(gfx::index_list indices, gfx::vertex_list vertices, gfx::geometry_ref bank,
                                           unsigned int type) override;
    bool Overwrite_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int type,
                            std::size_t offset) override;
    bool Extend_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int type) override;
    gfx::index_list const &Geometry_Indices(gfx::geometry_ref chunk) const override;
    gfx::vertex_list const &Geometry_Vertices(gfx::geometry_ref chunk) const override;
    // A new material carrying the name on every call; no file is read.
    material_ref Lookup_Material(std::string const &name, bool load_now) override;
    void Use_Material(material_ref, TSubModel const *, gfx::shape_lighting const *) override {}
    // std::out_of_range outside 1..the number of looked-up materials.
    opengl_material const &Material_Data(material_ref material) const override;
    std::shared_ptr<gl::program> Lookup_Material_Program(std::string const &name) override;
    texture_ref Lookup_Texture(std::string const &name, bool load_now, int format_hint) override;
    void Use_Texture_On_Unit(int, texture_ref) override {}
    void Use_Texture(texture_ref) override {}
    opengl_texture &Texture_Data(texture_ref texture) override;
    opengl_texture const &Texture_Data(texture_ref texture) const override;
    void Require_Textures() const override;
    // The callback is dropped and never called, so nothing may wait for its answer.
    void Queue_Control_Pick(control_pick_callback) override {}
    void Queue_Node_Pick(node_pick_callback) override {}
    // Null on every call, so callers must be ready for no picked control.
    TSubModel const *Last_Picked_Control() const override { return nullptr; }
    scene::basic_node *Last_Picked_Node() const override { return nullptr; }
    glm::dvec3 Pointer_World_Position() const override { return {}; }
    void Tick(double) override {}
    void Resolve_Control_Pick() override {}
    void Resolve_Node_Pick() override {}
    glm::dvec3 Resolve_Pointer_Position() override { return {}; }
    // Ignores the requested state and reports the interface as hidden, even after a call that asks
    // to show it.
    bool Debug_Ui_Visible(std::optional<bool>) override { return false; }
    // Returns a reference, so the text has to be a member; a local string would be gone by the
    // time the caller reads it.
    std::string const &Timing_Text() const override { return empty_text; }
    std::string const &Statistics_Text() const override { return empty_text; }
    void Forget_Node(scene::basic_node const *) override {}

    // Hands out the registry itself, so changes made through it show up in the geometry methods
    // above.
    gfx::bank_registry &banks() { return geometry; }

private:
    gfx::bank_registry geometry;
    // A deque does not move its elements when it grows at the end, so references from
    // Material_Data stay valid after later lookups. A vector would break them.
    std::deque<opengl_material> materials;
    std::string empty_text;
};
