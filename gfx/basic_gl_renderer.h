// Stand-in until the renderer issue: what both GL renderers do so far (clear, GUI, swap).
#pragma once

#include "gfx/gfx_renderer.h"

// The colour the stand-in clears every frame to, RGB in 0..1.
namespace basic_gl_clear_colour {
constexpr float red = 0.25f;
constexpr float green = 0.40f;
constexpr float blue = 0.55f;
} // namespace basic_gl_clear_colour

// Draws no scene: a cleared frame with the mode's GUI on top.
class basic_gl_renderer : public gfx_renderer {
public:
    // Reads GL_MAX_TEXTURE_SIZE into the texture-size settings and packs pixels byte-aligned.
    bool Startup(GLFWwindow *window) override;
    bool Register_Viewport(extraviewport_config const &config) override;
    void Shutdown_Vr() override {}
    bool Render_Frame() override;
    void Present_Frame() override;
    void Tick(double real_delta) override {}
    TSubModel const *Last_Picked_Control() const override { return nullptr; }
    scene::basic_node *Last_Picked_Node() const override { return nullptr; }
    texture_ref Lookup_Texture(std::string const &name, bool load_now, int format_hint) override { return 0; }
    void Use_Texture_On_Unit(int unit, texture_ref texture) override {}
    void Use_Texture(texture_ref texture) override {}
    opengl_texture *Texture_Data(texture_ref texture) override { return nullptr; }
    material_ref Lookup_Material(std::string const &name, bool load_now) override { return 0; }
    opengl_material const *Material_Data(material_ref material) const override { return nullptr; }
    void Use_Material(material_ref material) override {}
    std::shared_ptr<gl::program> Lookup_Material_Program(std::string const &name) override { return {}; }
    bool Debug_Ui_Visible(std::optional<bool> visible) override;

private:
    GLFWwindow *window = nullptr;
    bool debug_ui_visible = false;
};

// Lowers the two texture-size settings to the driver's limit and makes the current limit the general one.
void apply_max_texture_size(int driver_limit);
