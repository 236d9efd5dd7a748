// Stand-in until the renderer issue: the renderer that draws nothing, registered as "null".
#pragma once

#include <memory>
#include <vector>

#include "gfx/gfx_renderer.h"

// Keeps the names of looked-up materials; no geometry banks yet.
class null_renderer : public gfx_renderer {
public:
    bool Startup(GLFWwindow *window) override { return true; }
    bool Register_Viewport(extraviewport_config const &config) override { return false; }
    void Shutdown_Vr() override {}
    bool Render_Frame() override { return true; }
    void Present_Frame() override {}
    void Tick(double real_delta) override {}
    TSubModel const *Last_Picked_Control() const override { return nullptr; }
    scene::basic_node *Last_Picked_Node() const override { return nullptr; }
    texture_ref Lookup_Texture(std::string const &name, bool load_now, int format_hint) override;
    void Use_Texture_On_Unit(int unit, texture_ref texture) override {}
    void Use_Texture(texture_ref texture) override {}
    opengl_texture *Texture_Data(texture_ref texture) override;
    material_ref Lookup_Material(std::string const &name, bool load_now) override;
    opengl_material const *Material_Data(material_ref material) const override;
    void Use_Material(material_ref material) override {}
    std::shared_ptr<gl::program> Lookup_Material_Program(std::string const &name) override;
    bool Debug_Ui_Visible(std::optional<bool> visible) override { return false; }

private:
    std::vector<std::string> material_names;
};
