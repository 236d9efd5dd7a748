// The renderer interface every drawing or loading subsystem talks to, and the global renderer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gfx/geometry_ref.h"
#include "gfx/mesh_vertex.h"
#include "resources/resource_refs.h"

struct GLFWwindow;
struct extraviewport_config;
class TSubModel;
class opengl_texture;
class opengl_material;
namespace scene {
class basic_node;
}
namespace gl {
class program;
}

namespace gfx {
// The lighting colours a shape node carries instead of a sub-model's.
struct shape_lighting {
    glm::vec4 ambient{};
    glm::vec4 diffuse{};
    glm::vec4 specular{};
};
} // namespace gfx

class gfx_renderer {
public:
    using control_pick_callback = std::function<void(TSubModel const *, glm::vec2)>;
    using node_pick_callback = std::function<void(scene::basic_node *)>;

    virtual ~gfx_renderer() = default;

    // On the main window, its GL context current; false = unusable.
    virtual bool Startup(GLFWwindow *window) = 0;
    virtual bool Register_Viewport(extraviewport_config const &config) = 0;
    virtual void Shutdown_Vr() = 0;
    // One frame of every viewport; false ends the main loop.
    virtual bool Render_Frame() = 0;
    virtual void Present_Frame() = 0;
    virtual float Current_Fps() = 0;
    // A bank handle: chunk 0.
    virtual gfx::geometry_ref Make_Geometry_Bank() = 0;
    // Empty vertex list -> {0, 0}.
    virtual gfx::geometry_ref Add_Geometry(gfx::vertex_list vertices, gfx::geometry_ref bank, unsigned int type) = 0;
    virtual gfx::geometry_ref Add_Indexed_Geometry(gfx::index_list indices, gfx::vertex_list vertices,
                                                   gfx::geometry_ref bank, unsigned int type) = 0;
    virtual bool Overwrite_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int type,
                                    std::size_t offset) = 0;
    virtual bool Extend_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int type) = 0;
    virtual gfx::index_list const &Geometry_Indices(gfx::geometry_ref chunk) const = 0;
    virtual gfx::vertex_list const &Geometry_Vertices(gfx::geometry_ref chunk) const = 0;
    // 0 = none.
    virtual material_ref Lookup_Material(std::string const &name, bool load_now) = 0;
    // Either pointer may be null.
    virtual void Use_Material(material_ref material, TSubModel const *submodel,
                              gfx::shape_lighting const *lighting) = 0;
    virtual opengl_material const &Material_Data(material_ref material) const = 0;
    virtual std::shared_ptr<gl::program> Lookup_Material_Program(std::string const &name) = 0;
    // GL format hint such as GL_SRGB_ALPHA (0x8C42) from a shader's texture declaration; 0 = none.
    virtual texture_ref Lookup_Texture(std::string const &name, bool load_now, int format_hint) = 0;
    // Texture 0 unbinds.
    virtual void Use_Texture_On_Unit(int unit, texture_ref texture) = 0;
    virtual void Use_Texture(texture_ref texture) = 0;
    virtual opengl_texture &Texture_Data(texture_ref texture) = 0;
    virtual opengl_texture const &Texture_Data(texture_ref texture) const = 0;
    // Throws when no texture can be made (no GL context behind the renderer); cab screens ask first.
    virtual void Require_Textures() const {}
    virtual void Queue_Control_Pick(control_pick_callback callback) = 0;
    virtual void Queue_Node_Pick(node_pick_callback callback) = 0;
    virtual TSubModel const *Last_Picked_Control() const = 0;
    virtual scene::basic_node *Last_Picked_Node() const = 0;
    virtual glm::dvec3 Pointer_World_Position() const = 0;
    virtual void Tick(double real_delta) = 0;
    virtual void Resolve_Control_Pick() = 0;
    virtual void Resolve_Node_Pick() = 0;
    virtual glm::dvec3 Resolve_Pointer_Position() = 0;
    // Sets the debug window's visibility when a value is given; returns the visibility.
    virtual bool Debug_Ui_Visible(std::optional<bool> visible) = 0;
    virtual std::string const &Timing_Text() const = 0;
    virtual std::string const &Statistics_Text() const = 0;
    // The node is about to be freed: the last pick and a pending read's list stop naming it.
    virtual void Forget_Node(scene::basic_node const *node) = 0;
};

// The single renderer; empty until start-up creates one.
std::unique_ptr<gfx_renderer> &global_renderer();
