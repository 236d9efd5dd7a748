// Stand-in until the renderer issue: the renderer interface as the application and resources call it, and the global renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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

using texture_ref = std::uint32_t;  // 0 = no texture
using material_ref = std::int32_t;  // 0 = the default material; -1..-4 replaceable skins

// Not here yet: the geometry operations, the pick queues and the text operations.
class gfx_renderer {
public:
    virtual ~gfx_renderer() = default;

    // On the main window, its GL context current; false = unusable.
    virtual bool Startup(GLFWwindow *window) = 0;
    virtual bool Register_Viewport(extraviewport_config const &config) = 0;
    virtual void Shutdown_Vr() = 0;
    // One frame of every viewport; false ends the main loop.
    virtual bool Render_Frame() = 0;
    virtual void Present_Frame() = 0;
    virtual void Tick(double real_delta) = 0;
    virtual TSubModel const *Last_Picked_Control() const = 0;
    virtual scene::basic_node *Last_Picked_Node() const = 0;
    // GL format hint such as GL_SRGB_ALPHA (0x8C42); 0 when no texture can be made.
    virtual texture_ref Lookup_Texture(std::string const &name, bool load_now, int format_hint) = 0;
    virtual void Use_Texture_On_Unit(int unit, texture_ref texture) = 0;
    virtual void Use_Texture(texture_ref texture) = 0;
    // Null when there is no such texture.
    virtual opengl_texture *Texture_Data(texture_ref texture) = 0;
    virtual material_ref Lookup_Material(std::string const &name, bool load_now) = 0;
    // Null when there is no such material.
    virtual opengl_material const *Material_Data(material_ref material) const = 0;
    virtual void Use_Material(material_ref material) = 0;
    virtual std::shared_ptr<gl::program> Lookup_Material_Program(std::string const &name) = 0;
    // Sets the debug window's visibility when a value is given; returns the visibility.
    virtual bool Debug_Ui_Visible(std::optional<bool> visible) = 0;
};

// The single renderer; empty until start-up creates one.
std::unique_ptr<gfx_renderer> &global_renderer();
