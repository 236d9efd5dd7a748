// The OpenGL 3.3 / OpenGL ES 3.0 renderer, registered as "modern".
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gfx/gfx_renderer.h"
#include "opengl33renderer/render_records.h"
#include "scene/headlights.h"
#include "gfx/transform_stacks.h"
#include "opengl33renderer/viewport_config.h"
#include "resources/material_cache.h"
#include "resources/texture_cache.h"

class TAnimModel;
class TDynamicObject;
class TModel3d;
class TTrack;
class TTraction;
class scene_environment;
class vr_interface;
class skydome_drawer;
class precipitation_drawer;
class smoke_drawer;

namespace scene {
class lines_node;
class shape_node;
class world_region;
class section_cell;
class region_section;
} // namespace scene
namespace simulation {
class headlight_list;
}

namespace gfx {
class bank_registry;
}
namespace gl {
class buffer;
class cubemap;
class framebuffer;
class pbo;
class postfx;
class program;
class query;
class renderbuffer;
class sampler;
class shader;
class ubo;
class vao;
} // namespace gl

// What a sub-model walk reads at every node: its owner, skins, distance, model and pass flags.
struct submodel_context {
    TDynamicObject *vehicle = nullptr;
    material_ref const *skins = nullptr; // four, or none
    double distance = 0.0;               // squared
    TModel3d *model = nullptr;
    std::uint32_t flags = 0x30300030;
};

class opengl33_renderer : public gfx_renderer {
public:
    opengl33_renderer();
    ~opengl33_renderer() override;

    bool Startup(GLFWwindow *window) override;
    bool Register_Viewport(extraviewport_config const &config) override;
    void Shutdown_Vr() override;
    bool Render_Frame() override;
    void Present_Frame() override;
    float Current_Fps() override { return frames_per_second; }
    gfx::geometry_ref Make_Geometry_Bank() override;
    gfx::geometry_ref Add_Geometry(gfx::vertex_list vertices, gfx::geometry_ref bank, unsigned int type) override;
    gfx::geometry_ref Add_Indexed_Geometry(gfx::index_list indices, gfx::vertex_list vertices, gfx::geometry_ref bank,
                                           unsigned int type) override;
    bool Overwrite_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int type,
                            std::size_t offset) override;
    bool Extend_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int type) override;
    gfx::index_list const &Geometry_Indices(gfx::geometry_ref chunk) const override;
    gfx::vertex_list const &Geometry_Vertices(gfx::geometry_ref chunk) const override;
    material_ref Lookup_Material(std::string const &name, bool load_now) override;
    void Use_Material(material_ref material, TSubModel const *submodel, gfx::shape_lighting const *lighting) override;
    opengl_material const &Material_Data(material_ref material) const override;
    std::shared_ptr<gl::program> Lookup_Material_Program(std::string const &name) override;
    texture_ref Lookup_Texture(std::string const &name, bool load_now, int format_hint) override;
    void Use_Texture_On_Unit(int unit, texture_ref texture) override;
    void Use_Texture(texture_ref texture) override { Use_Texture_On_Unit(0, texture); }
    opengl_texture &Texture_Data(texture_ref texture) override;
    opengl_texture const &Texture_Data(texture_ref texture) const override;
    void Queue_Control_Pick(control_pick_callback callback) override;
    void Queue_Node_Pick(node_pick_callback callback) override;
    TSubModel const *Last_Picked_Control() const override { return last_picked_control; }
    scene::basic_node *Last_Picked_Node() const override { return last_picked_node; }
    glm::dvec3 Pointer_World_Position() const override { return glm::dvec3(pointer_position); }
    void Tick(double real_delta) override;
    void Resolve_Control_Pick() override;
    void Resolve_Node_Pick() override;
    glm::dvec3 Resolve_Pointer_Position() override;
    bool Debug_Ui_Visible(std::optional<bool> visible) override;
    std::string const &Timing_Text() const override { return timing_text; }
    std::string const &Statistics_Text() const override { return statistics_text; }
    void Forget_Node(scene::basic_node const *node) override;

    // Start-up steps and viewports.
    bool Check_Gl_Support();
    std::unique_ptr<gl::program> Make_Program(std::string const &vertex, std::string const &fragment);
    bool Init_Viewport(viewport_config &viewport);
    // Every context change of the renderer: the window current, the per-context records cleared.
    void Switch_Context(GLFWwindow *window);

    // Drawing helpers of the passes.
    opengl_material const &Submodel_Material_Data(TSubModel const &submodel) const;
    void Bind_Shadow_Material(material_ref material);
    void Setup_Drawing(bool translucent);
    void Draw_Chunk(gfx::geometry_ref chunk);
    void Draw_Chunks(std::vector<gfx::geometry_ref> const &chunks, std::size_t first, std::size_t last);
    void Draw_Geometry(gfx::geometry_ref chunk);
    void Draw_Geometry_List(std::vector<gfx::geometry_ref> const &chunks, std::size_t first, std::size_t last);
    void Draw_Debug_Windows();
    // Near and far up to 1.0 are fractions, above it metres.
    void Prepare_Pass(viewport_config &viewport, pass_config &config, rendermode mode, float znear = 0.f,
                      float zfar = 1.f, bool ignore_debug_camera = false);
    // The current pass's projection, and its view's rotation as the model-view.
    void Setup_Matrices();
    void Setup_Shadow_Sampling();
    void Draw_Viewport_Pass(viewport_config &viewport, rendermode mode);

    // Lights.
    void Update_Lights(simulation::headlight_list &lights);
    void Set_Light_Level(float level);

    // Scenery.
    void Render_Region(scene::world_region &region);
    void Render_Sections();
    void Render_Cells();
    void Render_Shape(scene::shape_node &shape, bool ignore_range);
    void Render_Paths(std::vector<TTrack *> const &tracks);
    void Render_Instance(TAnimModel &instance);
    // The model's lamps and containers brought to this frame, for a window that reads them outside the drawing.
    void Animate_Model(TAnimModel &model);
    void Render_Alpha_Cells();
    void Render_Alpha_Instance(TAnimModel &instance);
    void Render_Alpha_Traction(TTraction &traction);
    void Render_Alpha_Lines(scene::lines_node &lines);

    // Vehicles and the cab.
    bool Render_Vehicle(TDynamicObject *vehicle);
    bool Render_Alpha_Vehicle(TDynamicObject *vehicle);
    bool Render_Cab(TDynamicObject *vehicle, float cab_light, bool translucent);
    void Render_Consist_Interiors(bool translucent);
    bool Render_Interior(TDynamicObject *vehicle, double distance, bool own_transform, bool translucent);
    void Render_vr_models();

    // Models.
    bool Render_Model(TModel3d *model, std::uint32_t const *owner_flags, material_ref const *skins, double distance,
                      glm::dvec3 const &offset, glm::vec3 const &angles);
    bool Render_Alpha_Model(TModel3d *model, std::uint32_t const *owner_flags, material_ref const *skins,
                            double distance, glm::dvec3 const &offset, glm::vec3 const &angles);
    void Render_Submodel(TSubModel *submodel);
    void Render_Alpha_Submodel(TSubModel *submodel);

    // The sky and the weather.
    bool Render_Environment(scene_environment &environment);
    void Render_Precipitation();

    // Squared distance of a point as the node tests take it: zoom and factor, from the viewer in shadows.
    double Node_Distance(glm::dvec3 const &position) const;

    // Records the passes fill.
    pass_config current_pass;
    pass_config colour_pass;
    std::array<pass_config, 3> cascade_passes{};
    rendermode current_mode = rendermode::none;
    std::array<draw_statistics, 4> frame_statistics{}; // colour pass, cascades 0..2
    std::size_t collected_sections = 0;
    std::array<material_ref, 4> skin_table{}; // replaceable skins 1..4 of the model being drawn
    draw_statistics statistics;                // the running counters of the (sub)pass
    submodel_context context;
    std::vector<scene::region_section *> visible_sections;
    std::vector<std::pair<double, scene::section_cell *>> visible_cells;
    // Vehicles the last opaque phase drew; the translucent phase draws only these. Only compared, never followed.
    std::unordered_set<TDynamicObject const *> visible_vehicles;
    int environment_face = 0;
    bool environment_refreshed = false;
    // Some material program samples the cube: until one does, the map is not drawn.
    bool environment_map_read = false;
    double environment_refresh_time = 0.0;
    glm::dvec3 environment_refresh_camera{0.0};
    glm::vec3 sun_direction{0.f, -1.f, 0.f}; // quantised
    std::vector<simulation::headlight_entry const *> sorted_headlights;
    std::unique_ptr<skydome_drawer> skydome;
    std::unique_ptr<precipitation_drawer> precipitation;
    std::unique_ptr<smoke_drawer> smoke;
    // Unit-0 sampling of the alpha-tested shadow program, by wrap modes and whether the texture is opaque.
    std::map<std::tuple<std::uint32_t, std::uint32_t, bool>, std::unique_ptr<gl::sampler>> shadow_samplers;
    bool shadow_sampler_bound = false;

    // Picking lists the pick passes fill.
    std::vector<TSubModel const *> picked_controls;
    std::vector<TSubModel const *> picked_surfaces;
    std::vector<scene::basic_node *> picked_nodes;

    // What start-up made, for the passes and the tests.
    struct programs {
        std::shared_ptr<gl::shader> vertex;
        std::unique_ptr<gl::program> traction;
        std::unique_ptr<gl::program> freespot;
        std::unique_ptr<gl::program> shadow;
        std::unique_ptr<gl::program> alpha_shadow;
        std::unique_ptr<gl::program> pick;
        std::unique_ptr<gl::program> pick_surface;
        std::unique_ptr<gl::program> billboard;
        std::unique_ptr<gl::program> sun;
        std::unique_ptr<gl::program> moon;
        std::unique_ptr<gl::program> hidden_area;
        std::unique_ptr<gl::program> copy;
        std::unique_ptr<gl::program> depth_pointer;
    };
    struct post_effects {
        std::unique_ptr<gl::postfx> motionblur;
        std::unique_ptr<gl::postfx> tonemapping;
        std::unique_ptr<gl::postfx> chromaticaberration;
        std::unique_ptr<gl::postfx> eyeadaptation;
    };
    struct render_targets {
        std::unique_ptr<gl::cubemap> fallback_cube;
        std::unique_ptr<gl::framebuffer> env_fb;
        std::unique_ptr<gl::renderbuffer> env_depth;
        std::unique_ptr<gl::cubemap> env_cube;
        std::unique_ptr<gl::framebuffer> shadow_fb;
        std::unique_ptr<opengl_texture> shadow_tex;
        std::unique_ptr<gl::framebuffer> pick_fb;
        std::unique_ptr<opengl_texture> pick_tex;
        std::unique_ptr<gl::renderbuffer> pick_depth;
        std::unique_ptr<gl::framebuffer> depth_pointer_fb;
        std::unique_ptr<gl::framebuffer> depth_pointer_fb2;
        std::unique_ptr<opengl_texture> depth_pointer_tex;
        std::unique_ptr<gl::renderbuffer> depth_pointer_depth;
        std::unique_ptr<gl::renderbuffer> depth_pointer_colour;
    };

    GLFWwindow *main_window = nullptr;
    std::unique_ptr<gfx::bank_registry> banks;
    std::unique_ptr<material_cache> materials;
    std::unique_ptr<texture_cache> textures;
    opengl_light sun_light;
    std::vector<opengl_light> dynamic_lights;
    gfx::geometry_ref billboard_geometry;
    texture_ref glare_texture = -1;
    texture_ref sun_texture = -1;
    texture_ref moon_texture = -1;
    texture_ref smoke_texture = -1;
    texture_ref headlight_texture = -1;
    int shadow_map_size = 2048;
    glm::vec4 shadow_colour{0.25f, 0.3f, 0.35f, 1.f};
    float visibility_distance = 2000.f;

    std::uint64_t frame_counter = 0;
    float frames_per_second = 0.f;
    double second_accumulator = 0.0;
    std::string timing_text;
    std::string statistics_text;
    material_variant_watch variant_watch;

    TSubModel const *last_picked_control = nullptr;
    scene::basic_node *last_picked_node = nullptr;
    glm::vec3 pointer_position{0.f};
    std::deque<control_pick_callback> control_pick_requests;
    std::deque<node_pick_callback> node_pick_requests;
    std::unique_ptr<gl::query> gpu_timer;
    std::int64_t gpu_frame_time = 0; // nanoseconds; 0 = none

    programs shaders;
    std::map<std::string, std::shared_ptr<gl::program>> material_programs;
    post_effects post_passes;
    std::unique_ptr<gl::vao> empty_vao;
    std::unique_ptr<gl::ubo> scene_ubo;
    std::unique_ptr<gl::ubo> model_ubo;
    std::unique_ptr<gl::ubo> light_ubo;
    gl_blocks::scene_block scene_ubs;
    gl_blocks::model_block model_ubs;
    gl_blocks::light_block light_ubs;
    render_targets targets;
    std::unique_ptr<gl::pbo> control_pick_read;
    std::unique_ptr<gl::pbo> node_pick_read;
    std::unique_ptr<gl::pbo> depth_pointer_read;
    std::uint32_t depth_copy_format = 0;
    std::vector<std::unique_ptr<viewport_config>> viewports;
    viewport_config *current_viewport = nullptr;

    material_ref fallback_material = 0;
    bool translucent_state = false;
    headlight_config headlights;
    std::unique_ptr<vr_interface> vr;
    bool debug_ui_visible = false;

private:
    bool Startup_Shaders();
    bool Startup_Blocks_And_Effects();
    bool Startup_Viewports();
    bool Startup_Shadow_And_Environment();
    bool Startup_Picking();
    bool Startup_Gles_Depth_Pointer();
    bool Init_Viewport_Targets(viewport_config &viewport);
    // The depth-copy format of the window's own depth buffer, or the setting when it says nothing known.
    std::uint32_t window_depth_format(std::uint32_t setting);
    void Use_Material_Textures(opengl_material const &material);
    void Fill_Material_Params(opengl_material const &material, TSubModel const *submodel,
                              gfx::shape_lighting const *lighting);
    void Upload_Model_Block();
    void Update_Texts();
    void Tick_Once_A_Second();
    void Read_Gl_Errors();
    void Request_Pick_Read(gl::pbo &read, glm::ivec2 pixel);
    gl::framebuffer *Pointer_Depth_Source() const;
    void Rebind_Pointer_Depth_Source();
    // The previous read's depth when it arrived; starts the next read.
    std::optional<float> Read_Pointer_Depth();
    std::optional<float> Read_Pointer_Depth_Gles();
    void Unproject_Pointer(float depth);
    // The passes of Draw_Viewport_Pass, one per mode.
    void Draw_Colour_Pass(viewport_config &viewport);
    void Draw_Shadow_Pass(viewport_config &viewport);
    void Draw_Reflection_Pass(viewport_config &viewport);
    void Draw_Pick_Controls_Pass(viewport_config &viewport);
    void Draw_Pick_Scenery_Pass(viewport_config &viewport);
    void Refresh_Environment_Map(viewport_config &viewport);
    void Draw_Hidden_Area(viewport_config &viewport);
    void Draw_Cab_Phases(bool after_world);
    void Draw_Smoke();
    void Post_Process(viewport_config &viewport, glm::ivec2 output);
    void Upload_Scene_Projection();
    void Unbind_Pass_Textures();
    // The screen a colour pass of the viewport looks through.
    gfx::screen_definition Colour_Screen(viewport_config &viewport);
    void Prepare_Colour(viewport_config &viewport, pass_config &config, float znear, float zfar,
                        bool ignore_debug_camera);
    void Prepare_Shadows(pass_config &config, float znear, float zfar);
    void Prepare_Reflections(pass_config &config);
    void Prepare_Pick(viewport_config &viewport, pass_config &config);
    void Shadow_Bind(material_ref material);
    void Bind_Shadow_Sampler(texture_ref texture);
    void Unbind_Shadow_Sampler();
    material_ref Submodel_Material(TSubModel const &node) const;
    bool Shadow_Ranked_Out(material_ref material) const;
    void Draw_Sun_And_Moon(scene_environment &environment);
    void Draw_Glare_And_Halo(TSubModel &submodel);
    // The glare sprite, hidden where the lamp's last halo drew no sample.
    void Draw_Glare(TSubModel &submodel);
    // A text node's glyphs for its model's display text, one a character from the first, each
    // moving the pen by its own matrix; a character without a glyph draws nothing and keeps the pen.
    void Draw_Glyphs(TSubModel &text_node);
};

// Log lines and checks of start-up that need no GL.
namespace opengl33 {

// "** GL ERROR ** " for errors, the id as at least four hex digits and the severity word.
std::string debug_message_text(std::uint32_t type, std::uint32_t id, std::uint32_t severity, char const *message);
// The largest n with 2^n <= the driver's sample limit, or the setting when it fits.
int capped_multisampling(int setting, int max_samples);
// "shadowtune" against GL_MAX_TEXTURE_SIZE.
int capped_shadow_map_size(unsigned setting, int max_texture_size);
// "1280 (GL_INVALID_ENUM)"; an unknown code keeps an empty name.
std::string gl_error_text(std::uint32_t code);
// The once-a-second draw-range rule.
float adapted_draw_range(float factor, float fps, float targetfps, float fpsaverage, float fpsdeviation,
                         float factor_max);
// The colour read from the pick target, decoded against the list sizes.
struct pick_result {
    int control = 0;  // 1-based, 0 none
    int surface = -1; // 0-based, -1 none
    glm::vec2 position{0.f};
};
pick_result decode_control_pick(std::array<std::uint8_t, 4> const &pixel, std::size_t controls,
                                std::size_t surfaces);
// The depth accepted as a surface: above 0 with clip control, and also below 1 without.
std::optional<float> pointer_depth(float depth, bool clip_control);
// The start-up hint when the GL renderer text names a software rasteriser (llvmpipe, softpipe, swrast) and
// multisampling or anisotropic filtering (above 1) is on: what they cost (both together most of the frame)
// and the lines that turn them off. Empty otherwise.
std::string software_rasteriser_hint(std::string_view gl_renderer, int multisampling, float anisotropy);
// Timing and statistics texts.
struct timing_inputs {
    float colour = 0.f;
    float shadows = 0.f;
    float swap = 0.f;
    float gui = 0.f;
    std::size_t sections = 0;
    bool shadows_enabled = true;
    bool gles = false;
    std::int64_t gpu_time = 0; // ns
};
std::string timing_text(timing_inputs const &inputs);
std::string statistics_text(std::uint64_t triangles, std::array<draw_statistics, 4> const &statistics);

} // namespace opengl33

// Makes a glm::ivec2 readable as the log writes it.
std::string ivec2_text(glm::ivec2 value);
