// The settings object: user settings from "zq41.ini" plus runtime values the subsystems share.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "core/camera_state.h"

class cParser;

// Sun light written by the environment every frame and read by the renderers.
struct daylight_state {
    glm::vec4 ambient{0.f, 0.f, 0.f, 1.f};
    glm::vec4 diffuse{1.f, 1.f, 1.f, 1.f};
    glm::vec4 specular{1.f, 1.f, 1.f, 1.f};
    glm::vec3 position{0.f};
    glm::vec3 direction{0.f};
    bool is_directional = true;
    float elevation = 0.f;
    bool enabled = false; // the modern renderer switches it on at start-up
};

struct extraviewport_config {
    std::string name; // "MAIN" names the main window
    int width = 0;
    int height = 0;
    float draw_range = 1.f;
    // bottom-left, bottom-right, top-left corners of the screen, then the eye
    std::array<float, 12> screen{};
};

struct python_viewport_config {
    std::string surface;
    std::string monitor;
    int width = 0;
    int height = 0;
    glm::vec2 offset{0.f};
    glm::vec2 scale{0.f};
};

struct headtrack_config {
    std::string joy; // head tracking runs when not empty
    bool magic_window = false;
    glm::ivec3 move_axes{0};
    glm::vec3 move_mul{0.f};
    glm::ivec3 rot_axes{0};
    glm::vec3 rot_mul{0.f};
};

struct motiontelemetry_config {
    bool enable = false;
    std::string proto;
    std::string address;
    std::string port;
    float updatetime = 0.f; // seconds between packets
    bool includegravity = false;
    bool fwdposbased = false;
    bool latposbased = false;
    float axlemult = 0.f;
};

// The serial cab desk.
struct uart_config {
    bool enable = false;
    std::string port;
    int baud = 0;
    float updatetime = 0.f;
    std::array<float, 18> tune{0.f,      65535.f, 0.f,  65535.f, 10.f,     65535.f,
                               10.f,     65535.f, 10.f, 65535.f, 10.f,     65535.f,
                               100000.f, 65535.f, 10000.f, 65535.f, 150.f, 65535.f};
    float tachoscale = 1.f;
    std::array<bool, 4> features{true, true, true, true};
    bool debug = false;
    bool mainpercentage = false;
};

using calibration_row = std::array<double, 6>;

struct sim_settings {
    enum class origin { file, scenario };

    sim_settings();

    // Reads the settings file; a missing file leaves the defaults.
    void load_file(std::string const &file_name);
    // Reads entries up to "endconfig" or the end of input, then the after-parse steps.
    // A scenario's "config" block passes origin::scenario, which refuses the keys that
    // run commands, open devices, connect to peers or choose where files go.
    void parse(cParser &parser, origin from = origin::file);
    // True when key is one of the "gfx." keys; its values are then consumed.
    bool parse_gfx_entry(cParser &parser, std::string const &key);
    void export_as_text(std::ostream &output) const;
    // A server or client line is configured: the peers of the run step in lockstep.
    bool networked() const { return !network_server.empty() || network_client.has_value(); }

    bool shift_pressed = false;
    bool ctrl_pressed = false;
    bool alt_pressed = false;
    std::mt19937 simulation_random_engine{5489u};
    std::mt19937 cosmetic_random_engine{5489u};
    bool seed_ready = false;
    std::int64_t starting_timestamp = 0;
    unsigned randomseed = 0;
    camera_state camera;
    camera_state debug_camera;
    std::array<glm::dvec3, 10> free_camera_positions{};
    std::array<glm::dvec3, 10> free_camera_angles{};
    int camera_preset_index = -1;
    int view_shake_value = 0;
    daylight_state daylight;
    double light_level = 1.0;
    // The object whose animation of shared models is in force; set before animating or drawing it.
    void const *current_animation_owner = nullptr;
    std::string last_gl_error;
    float view_scale = 1.f;
    bool mouse_control_active = true; // cursor visible, picking on
    bool editor_active = false;        // the scenery editor runs: the colour pass resolves the pointer
    int pause_flags = 0;
    float scenario_weather_temperature = 15.f;
    std::string scenery_directory = "scenery/";
    std::string textures_directory = "textures/";
    std::string data_directory;
    int current_max_texture_size = 4096;
    bool update_item_materials = true;
    bool loadtraction = true;
    bool smoothtraction = true;
    bool createswitchtrackbeds = true;
    std::string tga_extension = ".tga";
    std::string dds_extension = ".dds";
    std::string defaultext = ".dds";
    std::string sceneryfile;
    std::string humanctrlvehicle = "ZQ41-424";
    int convertmodels = 0;
    int convertindexrange = 1000;
    bool file_binary_terrain = true;
    int debuglog = 3;
    bool multiplelogs = false;
    unsigned logs_filter = 0;
    bool log_includes = false;
    bool enabletraction = true;
    float friction = 1.f;
    float weather_friction = 1.f;
    bool livetraction = true;
    float overcast = 0.1f;
    float light_override = 0.f; // the environment's lamp override; dark-only lamps of mode 4 yield to 1..4
    glm::vec3 fog_colour{0.6f, 0.7f, 0.8f};
    float fog_end = 7500.f; // metres
    std::string season;
    std::string weather = "cloudy:";
    std::string period;
    bool fullphysics = true;
    bool newaircouplers = true;
    float movelight = 0.f; // day of year; the constructor puts today's here
    bool force_daylight = false;
    double time_speed = 1.0; // in force; the frame clock reads it
    double timespeed = 1.0;  // as configured
    double latitude = 52.0;
    float scenario_time_override = std::numeric_limits<float>::quiet_NaN(); // hours; NaN = none
    float scenario_time_offset = 0.f;
    bool scenario_time_current = false;
    bool inactivepause = true;
    int slowmotion = -1;
    bool hideconsole = false;
    bool rollfix = true;
    bool joinduplicatedevents = false;
    int hiddenevents = 1;
    bool ai_trainman = true;
    int python_updatetime = 200;
    int feedback_pause_state = 0;
    glm::vec4 uitextcolor{225.f / 255.f, 225.f / 255.f, 225.f / 255.f, 1.f};
    float ui_bg_opacity = 0.65f;
    std::string lang = "pl";
    int width = 0;
    int height = 0;
    glm::vec2 cursor_position{0.f}; // window coordinates, origin top-left
    int framebuffer_width = 0;
    int framebuffer_height = 0;
    float heightbase = 1.f;
    float draw_range_factor = 1.f; // adapted once a second by the renderer's tick
    float targetfps = 0.f;
    bool fullscreen = false;
    bool vsync = false;
    bool wireframe = false;
    float basedrawrange = 2500.f;
    int dynamiclights = 7;
    bool scalespeculars = true;
    std::string gfxrenderer = "default";
    bool legacy_renderer = false;
    bool simple_renderer = false;
    bool shadows = true;
    int gfx_shadows_cab_range = 0;
    unsigned shadow_map_size = 2048;
    float shadow_range = 250.f;
    double reflection_interval = 300.0; // seconds between reflection updates
    int gfx_reflections_fidelity = 0;
    float reflection_range_instances = 750.f;
    float reflection_range_vehicles = 250.f;
    bool usevbo = true;
    float anisotropicfiltering = 8.f;
    float fieldofview = 45.f;
    int maxtexturesize = 4096;
    int maxcabtexturesize = 4096;
    int multisampling = 2;
    float splinefidelity = 1.f;
    bool gfx_smoke = true;
    float gfx_smoke_fidelity = 1.f;
    bool gfx_resource_sweep = true;
    bool gfx_resource_move = false;
    bool compresstex = true;
    std::string skyenabled = "1";
    float fpsaverage = 0.f;
    float fpsdeviation = 5.f;
    bool soundenabled = true;
    float sound_volume = 1.f;
    float sound_volume_radio = 0.75f;
    float sound_volume_vehicle = 1.f;
    float sound_volume_positional = 1.f;
    float sound_volume_ambient = 1.f;
    int sound_maxsources = 30;
    std::string sound_openal_renderer;
    glm::vec2 mousescale{1.5f, 0.2f};
    int feedbackmode = 1;
    int feedbackport = 0;
    bool input_gamepad = true;
    bool mousecontrol = true;
    double brakestep = 1.0;
    double brakespeed = 3.0;
    std::array<calibration_row, 6> input_calibration{};
    std::array<calibration_row, 7> output_calibration{
        calibration_row{0, 1, 0, 0, 0, 0}, calibration_row{0, 1, 0, 0, 0, 0},
        calibration_row{0, 1, 0, 0, 0, 0}, calibration_row{0, 1, 0, 0, 0, 0},
        calibration_row{0, 1, 0, 0, 0, 0}, calibration_row{0, 1, 0, 0, 0, 0},
        calibration_row{0, 1, 0, 0, 0, 0}};
    std::array<double, 7> calibrateoutmaxvalues{};
    int calibrateoutdebuginfo = -1;
    std::array<int, 7> pwm{0, 1, 2, 3, 4, 5, 6};
    uart_config uart;
    int multiplayer = 0;
    bool isolatedtrainnumber = false;
    std::string application_name = "ZQ41";
    std::string version_text;
    motiontelemetry_config motiontelemetry;
    std::string screenshotsdir;
    bool loadinglog = true;
    bool ddsupperorigin = false;
    bool captureonstart = true;
    bool rendercab = true;
    bool crashdamage = true;
    bool gui_defaultwindows = true;
    bool gui_showtranscripts = true;
    bool gui_trainingdefault = false;
    std::string extcam_cmd;
    std::string extcam_rec;
    glm::ivec2 extcam_res{800, 600};
    float fpslimit = 0.f; // period in seconds; 0 = no limit
    std::string fullscreenmonitor;
    bool fullscreenwindowed = false;
    bool python_enabled = true;
    bool python_mipmaps = true;
    bool python_displaywindows = false;
    bool python_threadedupload = true;
    bool python_vsync = true;
    bool python_sharectx = true;
    bool python_uploadmain = true;
    float python_fpslimit = 0.01f; // period in seconds; 0 = no limit
    bool gfx_skiprendering = false;
    int gfx_framebuffer_width = -1;
    int gfx_framebuffer_height = -1;
    int gfx_bloom_layers = 7;
    float gfx_bloom_threshold = 0.8f;
    float gfx_bloom_knee = 0.5f;
    float gfx_bloom_mix = 0.05f;
    bool gfx_shadowmap_enabled = true;
    bool gfx_envmap_enabled = true;
    bool gfx_postfx_motionblur_enabled = true;
    float gfx_postfx_motionblur_shutter = 0.01f;
    // OpenGL internal-format enumerators
    unsigned gfx_postfx_motionblur_format = 0x822F; // GL_RG16F
    unsigned gfx_format_color = 0x881B;             // GL_RGB16F
    unsigned gfx_format_depth = 0x8CAC;             // GL_DEPTH_COMPONENT32F
    bool gfx_postfx_chromaticaberration_enabled = true;
    bool gfx_skippipeline = false;
    bool gfx_extraeffects = true;
    bool gfx_shadergamma = false;
    bool gfx_usegles = false;
    std::string gfx_angleplatform;
    bool gfx_gldebug = false;
    bool vr_enabled = false;
    std::string vr_backend;
    float gfx_drawrange_factor_max = 3.f;
    float gfx_shadow_angle_min = -0.2f;
    int gfx_shadow_rank_cutoff = 3;
    float ui_fontsize = 13.f;
    float ui_scale = 1.f;
    float map_highlightdistance = 3000.f;
    std::string execonexit;
    std::string prepend_scn;
    std::vector<extraviewport_config> extraviewport;
    std::vector<python_viewport_config> python_viewport;
    headtrack_config headtrack;
    glm::vec3 head_offset{0.f};
    glm::mat3 head_rotation{1.f};
    bool map_manualswitchcontrol = false;
    // (back-end name, address)
    std::vector<std::pair<std::string, std::string>> network_server;
    std::optional<std::pair<std::string, std::string>> network_client;
    float network_desync = 0.f;
    // scenery text of trainsets edited in the launcher, by ordinal in the scenario
    std::unordered_map<int, std::string> trainset_overrides;
    float sky_saturation = 1.65f;
    float sky_hue_correction = 0.5f;
};

sim_settings &global_settings();

extern bool debug_mode;
extern bool free_fly;
extern bool physics_log;
