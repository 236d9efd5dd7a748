// The fixed-function OpenGL 2.1 renderer, registered as "legacy": whole frames with shadows, reflections, sky and
// translucent scenery, colour-index picking and the world point under the pointer.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gfx/gfx_renderer.h"
#include "gfx/precipitation_mesh.h"
#include "gfx/view_volume.h"
#include "resources/material_cache.h"
#include "resources/texture_cache.h"

class TAnimModel;
class TDynamicObject;
class TMemCell;
class TModel3d;
class TSubModel;
class TTrack;
class TTraction;
class scene_environment;

namespace scene {
class world_region;
class region_section;
class section_cell;
class shape_node;
class lines_node;
} // namespace scene

namespace simulation {
struct headlight_entry;
}

namespace gfx {
class bank_registry;
}

class opengl_renderer : public gfx_renderer {
public:
    enum rendermode : int {
        none = 0,
        color = 1,
        shadows = 2,
        cabshadows = 3,
        reflections = 4,
        pickcontrols = 5,
        pickscenery = 6
    };

    struct draw_counters {
        std::uint32_t vehicles = 0;
        std::uint32_t models = 0;
        std::uint32_t submodels = 0;
        std::uint32_t paths = 0;
        std::uint32_t traction = 0;
        std::uint32_t shapes = 0;
        std::uint32_t lines = 0;
        std::uint32_t particles = 0;
        std::uint32_t drawcalls = 0;
    };

    struct renderpass_config {
        rendermode draw_mode = none;
        glm::dvec3 camera{0.0}; // what everything is drawn relative to
        glm::dvec3 viewer{0.0}; // the colour pass's camera: the distance origin of the shadow modes
        glm::mat4 projection{1.f};
        glm::mat4 modelview{1.f}; // the camera's rotation
        gfx::view_volume volume;
        float draw_range = 0.f; // metres
        draw_counters counters;
    };

    struct light_record {
        glm::vec4 ambient{0.f, 0.f, 0.f, 1.f};
        glm::vec4 diffuse{1.f, 1.f, 1.f, 1.f};
        glm::vec4 specular{1.f, 1.f, 1.f, 1.f};
        glm::vec3 position{0.f};
        glm::vec3 direction{0.f};
        bool directional = true;
        std::int32_t id = -1; // GL light name

        // Under the model-view in force.
        void apply_position() const;
        // 1 sends the stored colours; other levels scale their RGB, clamped to 0.05..1.
        void apply_colours(float intensity = 1.f) const;
    };

    // What a sub-model walk reads at every node.
    struct walk_state {
        std::uint32_t pass_mask = 0;
        TModel3d *model = nullptr;
        double distance = 0.0; // squared
        material_ref const *skins = nullptr; // four, or none
        TDynamicObject *vehicle = nullptr;
    };

    opengl_renderer();
    ~opengl_renderer() override;

    bool Startup(GLFWwindow *window) override;
    bool Register_Viewport(extraviewport_config const &config) override;
    void Shutdown_Vr() override {}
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
    std::shared_ptr<gl::program> Lookup_Material_Program(std::string const &) override { return {}; }
    texture_ref Lookup_Texture(std::string const &name, bool load_now, int format_hint) override;
    void Use_Texture_On_Unit(int unit, texture_ref texture) override;
    void Use_Texture(texture_ref texture) override { Use_Texture_On_Unit(diffuse_unit, texture); }
    opengl_texture &Texture_Data(texture_ref texture) override;
    opengl_texture const &Texture_Data(texture_ref texture) const override;
    void Queue_Control_Pick(control_pick_callback callback) override;
    void Queue_Node_Pick(node_pick_callback callback) override;
    TSubModel const *Last_Picked_Control() const override { return last_picked_control; }
    scene::basic_node *Last_Picked_Node() const override { return last_picked_node; }
    glm::dvec3 Pointer_World_Position() const override { return pointer_offset; }
    void Tick(double real_delta) override;
    void Resolve_Control_Pick() override;
    void Resolve_Node_Pick() override;
    glm::dvec3 Resolve_Pointer_Position() override;
    bool Debug_Ui_Visible(std::optional<bool>) override { return false; }
    std::string const &Timing_Text() const override { return timing_text; }
    std::string const &Statistics_Text() const override { return statistics_text; }
    void Forget_Node(scene::basic_node const *node) override;
    void Update_Lights(std::vector<simulation::headlight_entry> const &scene_lights);

    // The frame's passes.
    void Render_Pass(rendermode mode);
    void Setup_Pass(renderpass_config &config, rendermode mode, float znear = 0.f, float zfar = 1.f,
                    bool ignore_debug = false);
    void Setup_Shadow_Map(std::uint32_t texture, glm::mat4 const &matrix);

    // State every pass starts from.
    void Setup_Matrices();
    void Setup_Drawing(bool alpha);
    void Setup_Units(bool diffuse, bool shadows, bool reflections);
    void Switch_Units(bool diffuse, bool shadows, bool reflections);
    // Texturing on the diffuse unit alone, for the smoke and the rain layer.
    void Diffuse_Unit_Only();

    // The environment helpers.
    void Update_Sky_Dome();
    void Draw_Sky_Dome();
    void Update_Precipitation();
    void Draw_Precipitation(int unit);
    void Update_Smoke(renderpass_config const &pass);
    std::size_t Draw_Smoke(int unit); // quads drawn

    // One pass of the scene.
    void Render_Region(scene::world_region &region);
    void Render_Sections();
    void Render_Cells();
    void Render_Shape(scene::shape_node &shape, bool ignore_range);
    void Render_Paths(std::vector<TTrack *> const &tracks);
    void Render_Instance(TAnimModel &instance);
    void Render_Memcell(TMemCell &memcell);
    // The range and size tests of a model at the squared distance.
    bool Instance_Shown(TAnimModel &instance, double distance) const;
    // Visible and inside the pass's view volume.
    bool Instance_In_View(TAnimModel &instance) const;
    // Animates the instance and draws its opaque or translucent half; false when it has no model.
    bool Draw_Instance(TAnimModel &instance, double distance, bool translucent);
    bool Render_Vehicle(TDynamicObject *vehicle);
    bool Render_Model(TModel3d *model, std::uint32_t const *owner_flags, material_ref const *skins, double distance,
                      glm::dvec3 const &offset, glm::vec3 const &angles);
    void Render_Submodel(TSubModel *submodel);

    // The translucent half of the scene, and the cab.
    void Render_Alpha_Cells();
    void Render_Traction(TTraction &traction);
    void Render_Lines(scene::lines_node &lines);
    void Render_Alpha_Instance(TAnimModel &instance);
    bool Render_Alpha_Model(TModel3d *model, std::uint32_t const *owner_flags, material_ref const *skins,
                            double distance, glm::dvec3 const &offset, glm::vec3 const &angles);
    void Render_Alpha_Submodel(TSubModel *submodel);
    bool Render_Alpha_Vehicle(TDynamicObject *vehicle);
    bool Render_Cab(TDynamicObject *vehicle, float light_level, bool translucent);
    bool Render_Player_Consist(bool skip);
    bool Redraw_Vehicle(TDynamicObject *vehicle, double distance, bool place, bool interior);

    // The sky and the rain or snow layer.
    bool Render_Environment(scene_environment &environment);
    void Render_Precipitation();

    // Sun intensity for the drawing that follows (1 restores it).
    void Set_Sun_Level(float level);
    // Squared distance of a node as the range tests take it.
    double Node_Distance(glm::dvec3 const &position) const;
    material_ref Submodel_Material(TSubModel const &submodel) const;
    bool Shadow_Ranked_Out(material_ref material) const;

    // Start-up results.
    int reflection_unit = 0;
    int shadow_unit = 1;
    int helper_unit = 2;
    int diffuse_unit = 3;
    bool framebuffers = false;
    int shadow_map_size = 2048;
    struct framebuffer_record {
        std::uint32_t framebuffer = 0;
        std::uint32_t texture = 0;      // colour, depth or cube texture
        std::uint32_t renderbuffer = 0; // depth
    };
    framebuffer_record pick_target;
    framebuffer_record shadow_target;
    framebuffer_record cab_shadow_target;
    framebuffer_record reflection_target;
    bool reflection_needs_update = false;
    gfx::geometry_ref billboard;
    texture_ref glare_texture = 0;
    texture_ref sun_texture = 0;
    texture_ref moon_texture = 0;
    texture_ref reflection_texture = 0;
    texture_ref smoke_texture = 0;
    material_ref invalid_material = 0;

    // Lighting.
    light_record sun;
    std::vector<light_record> lights;
    glm::vec4 light_model_ambient{0.f, 0.f, 0.f, 1.f};
    float specular_factor = 1.f; // the two shading factors; no high-contrast option
    float shading_factor = 1.f;
    float fog_range = 0.f; // the fog end of the last lit set-up; 0 without fog
    bool vehicle_lighting = false;

    // Pass state.
    renderpass_config current_pass;
    renderpass_config colour_pass; // the last colour pass: pointer position and statistics
    renderpass_config shadow_pass;
    renderpass_config cab_shadow_pass;
    glm::mat4 shadow_matrix{1.f};     // camera-relative world to shadow-map texture space
    glm::mat4 cab_shadow_matrix{1.f};
    glm::vec3 sun_direction{0.f, -1.f, 0.f}; // quantised
    int cube_face = 0;                       // 0..5: +X, -X, +Y, -Y, +Z, -Z
    double reflection_time = 0.0;            // of the last cube-map update
    glm::dvec3 reflection_position{0.0};
    std::function<double()> clock;           // seconds; the real-time total unless a test sets one
    double elapsed = 0.0;                    // since the last once-a-second step
    draw_counters &counters() { return current_pass.counters; }
    glm::vec4 shadow_colour{1.f};
    bool diffuse_enabled = true;
    bool shadows_enabled = false;
    bool reflections_enabled = false;
    std::uint32_t frame_stamp = 0;
    walk_state walk;
    std::vector<scene::region_section *> sections;
    std::vector<std::pair<double, scene::section_cell *>> cells;
    std::vector<TSubModel const *> picked_controls;
    std::vector<scene::basic_node *> picked_nodes;
    // Vehicles drawn in this frame; compared only, never followed.
    std::unordered_set<TDynamicObject const *> drawn_vehicles;
    bool memcell_view = false; // the editor's view of memory cells
    bool pointer_requested = false;

    // Helper buffers (0 = not made).
    struct sky_buffers {
        std::uint32_t indices = 0;
        std::uint32_t vertices = 0;
        std::uint32_t colours = 0;
        std::size_t index_count = 0;
    } sky;
    struct precipitation_buffers {
        std::vector<glm::vec3> vertices;
        std::vector<glm::vec2> coordinates;
        std::vector<std::uint16_t> indices;
        std::uint32_t vertex_buffer = 0;
        std::uint32_t coordinate_buffer = 0;
        std::uint32_t index_buffer = 0;
        gfx::precipitation_texture picture;
    } precipitation;
    struct smoke_vertex {
        glm::vec3 position{0.f};
        std::array<std::uint8_t, 4> colour{};
        glm::vec2 texture{0.f};
        std::uint32_t padding = 0;
    };
    struct smoke_buffers {
        std::vector<smoke_vertex> vertices;
        std::uint32_t buffer = 0;
        std::size_t capacity = 0; // vertices
    } smoke;

    std::unique_ptr<gfx::bank_registry> banks;
    std::unique_ptr<material_cache> materials;
    std::unique_ptr<texture_cache> textures;

private:
    bool Check_Capabilities();
    void Setup_State();
    void Setup_Lights();
    void Load_Common_Textures();
    void Setup_Framebuffers();
    bool Make_Pick_Target();
    bool Make_Depth_Target(framebuffer_record &target, int size);
    bool Make_Reflection_Target();
    void Bind_Framebuffer(std::uint32_t framebuffer);
    void Attach_Cube_Face(int face);
    void Render_Colour_Pass();
    void Render_Shadow_Pass(bool cab);
    void Render_Reflection_Face();
    void Render_Pick_Pass(rendermode mode);
    void Render_Colour_Shadows();
    void Render_Colour_Reflections();
    void Set_Cab_Environment_Colour(TDynamicObject const *vehicle);
    void Render_Cab_After_World();
    void Leave_Vehicle(TDynamicObject &vehicle);
    void Render_Alpha_Node(TSubModel &submodel);
    void Draw_Alpha_Mesh(TSubModel &submodel);
    void Draw_Alpha_Glare(TSubModel &submodel);
    void Draw_Text_Children(TSubModel &submodel);
    void Draw_Sun_And_Moon(scene_environment &environment);
    void Draw_Clouds(scene_environment &environment);
    int Read_Pick(rendermode mode);
    void Answer_Control_Picks(TSubModel const *picked);
    void Answer_Node_Picks(scene::basic_node *picked);
    void Update_Texts();
    void Tick_Once_A_Second();
    void Release_Framebuffers();
    void Release_Helper_Buffers();
    void Basic_Configuration(char const *reason);
    void Draw_Track_Chunks(TTrack &track, std::vector<gfx::geometry_ref> const &chunks, material_ref material);
    void Draw_Pick_Track(TTrack &track);
    void Draw_Mesh(TSubModel &submodel);
    void Draw_Lit_Mesh(TSubModel &submodel);
    void Draw_Lit_Chunk(TSubModel &submodel, bool rescale);
    void Draw_Glare(TSubModel &submodel);
    void Draw_Point_Cloud(TSubModel &submodel);
    void Draw_Vehicle_Models(TDynamicObject &vehicle, double distance);
    void Next_Pick_Colour(scene::basic_node *node);

    GLFWwindow *window = nullptr;
    float frames_per_second = 0.f;
    std::string timing_text;
    std::string statistics_text;
    TSubModel const *last_picked_control = nullptr;
    scene::basic_node *last_picked_node = nullptr;
    glm::dvec3 pointer_offset{0.0};
    std::deque<control_pick_callback> control_pick_requests;
    std::deque<node_pick_callback> node_pick_requests;
    material_variant_watch variant_watch;
    bool started = false;
};
