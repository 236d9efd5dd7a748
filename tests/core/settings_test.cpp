// Settings reader: the entry loop, key conversions and clamps, pinned quirks, scenario mode, files.
#include "core/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/logs.h"
#include "core/parser.h"
#include "core/settings_hooks.h"
#include "core/timer.h"
#include "test_support.h"

namespace {

int today() {
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_yday + 1;
}

std::size_t log_lines_equal_to(std::string const &line) {
    auto const lines = log_recent_lines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Stands in for the subsystems' hooks: what the reader handed them, in order.
std::vector<std::string> &hook_calls() {
    static std::vector<std::string> calls;
    return calls;
}

settings_hooks const recording_hooks{
    .season_day = [](int day) { hook_calls().push_back("season " + std::to_string(day)); },
    .feedback_mode =
        [](int mode, int port) { hook_calls().push_back("feedback " + std::to_string(mode) + " " + std::to_string(port)); },
    .extra_window = [] { hook_calls().push_back("extra window"); },
};

using calls = std::vector<std::string>;

class settings_reader : public ::testing::Test {
protected:
    void SetUp() override {
        global_log_sink().set_working_directory(scratch_.path().string());
        global_log_sink().set_console([](std::string_view) {});
        registered_settings_hooks() = recording_hooks;
        reset();
    }
    void TearDown() override {
        registered_settings_hooks() = {};
        hook_calls().clear();
    }

    // Everything an entry can touch outside the object it is read into.
    static void reset() {
        global_settings() = sim_settings{};
        debug_mode = false;
        free_fly = false;
        physics_log = false;
        timer_set_delta_override(frame_clock::no_override);
        hook_calls().clear();
    }

    static sim_settings const &parsed(std::string const &text, sim_settings::origin from = sim_settings::origin::file) {
        cParser parser(text, cParser::source_kind::text);
        global_settings().parse(parser, from);
        return global_settings();
    }

    static std::string exported(sim_settings const &settings) {
        std::ostringstream text;
        settings.export_as_text(text);
        return text.str();
    }

    test_support::scratch_directory scratch_;
};

struct row {
    char const *text;
    std::function<void(sim_settings const &)> check;
};

void run_rows(std::vector<row> const &rows, std::function<void()> const &reset,
              std::function<sim_settings const &(std::string const &)> const &parse) {
    for (auto const &r : rows) {
        SCOPED_TRACE(r.text);
        reset();
        r.check(parse(r.text));
    }
}

TEST_F(settings_reader, entry_loop_and_after_parse_steps) {
    std::string const defaults = exported(sim_settings{});
    std::vector<row> const rows{
        {"", [&](sim_settings const &s) { EXPECT_EQ(exported(s), defaults); }},
        {"endconfig", [&](sim_settings const &s) { EXPECT_EQ(exported(s), defaults); }},
        {"FIELDOFVIEW 90", [](sim_settings const &s) { EXPECT_EQ(s.fieldofview, 75.f); }},
        {"foo 1 2 fieldofview 30", [](sim_settings const &s) { EXPECT_EQ(s.fieldofview, 30.f); }},
        {"fieldofview;30", [](sim_settings const &s) { EXPECT_EQ(s.fieldofview, 30.f); }},
        {"endconfig fieldofview 30", [](sim_settings const &s) { EXPECT_EQ(s.fieldofview, 45.f); }},
        {"loadtraction no enabletraction yes livetraction yes",
         [](sim_settings const &s) {
             EXPECT_FALSE(s.enabletraction);
             EXPECT_FALSE(s.livetraction);
         }},
        {"vr.enabled yes vsync yes gfx.skippipeline yes",
         [](sim_settings const &s) {
             EXPECT_FALSE(s.vsync);
             EXPECT_FALSE(s.gfx_skippipeline);
         }},
        {"pause yes", [](sim_settings const &s) { EXPECT_EQ(s.feedback_pause_state, 290); }},
        {"fieldofview", [](sim_settings const &s) { EXPECT_EQ(s.fieldofview, 45.f); }},
    };
    run_rows(rows, reset, [](std::string const &text) -> sim_settings const & { return parsed(text); });
}

TEST_F(settings_reader, hands_feedback_mode_and_port_to_the_console_after_every_parse) {
    parsed("");
    EXPECT_EQ(hook_calls(), calls{"feedback 1 0"});
    parsed("feedbackmode 3 feedbackport 7");
    EXPECT_EQ(hook_calls(), (calls{"feedback 1 0", "feedback 3 7"}));
}

TEST_F(settings_reader, without_hooks_the_entries_still_read) {
    registered_settings_hooks() = {};
    auto const &s = parsed("movelight 200 feedbackmode 3 extraviewport Left 800 600 1 0 0 0 1 0 0 0 1 0 0 0 1");
    EXPECT_EQ(s.movelight, 200.f);
    EXPECT_EQ(s.feedbackmode, 3);
    EXPECT_EQ(s.extraviewport.size(), 1u);
    EXPECT_TRUE(hook_calls().empty());
}

TEST_F(settings_reader, general_keys) {
    std::vector<row> const rows{
        {"fieldofview 5", [](sim_settings const &s) { EXPECT_EQ(s.fieldofview, 10.f); }},
        {"fieldofview 100", [](sim_settings const &s) { EXPECT_EQ(s.fieldofview, 75.f); }},
        {"sound.volume 3", [](sim_settings const &s) { EXPECT_EQ(s.sound_volume, 2.f); }},
        {"sound.volume.radio -1", [](sim_settings const &s) { EXPECT_EQ(s.sound_volume_radio, 0.f); }},
        {"ui.bg.opacity 2", [](sim_settings const &s) { EXPECT_EQ(s.ui_bg_opacity, 1.f); }},
        {"scenario.time.override 7:30", [](sim_settings const &s) { EXPECT_FLOAT_EQ(s.scenario_time_override, 7.5f); }},
        {"scenario.time.override 25",
         [](sim_settings const &s) { EXPECT_FLOAT_EQ(s.scenario_time_override, 23.983334f); }},
        {"scenario.time.override 6.25", [](sim_settings const &s) { EXPECT_FLOAT_EQ(s.scenario_time_override, 6.25f); }},
        {"scenario.weather.temperature 60",
         [](sim_settings const &s) { EXPECT_EQ(s.scenario_weather_temperature, 45.f); }},
        {"scenario.weather.temperature -30",
         [](sim_settings const &s) { EXPECT_EQ(s.scenario_weather_temperature, -15.f); }},
        {"debugmode yes scenario.weather.temperature 60",
         [](sim_settings const &s) { EXPECT_EQ(s.scenario_weather_temperature, 60.f); }},
        {"scenario.weather.temperature 60 debugmode yes",
         [](sim_settings const &s) { EXPECT_EQ(s.scenario_weather_temperature, 45.f); }},
        {"debuglog yes", [](sim_settings const &s) { EXPECT_EQ(s.debuglog, 3); }},
        {"debuglog no", [](sim_settings const &s) { EXPECT_EQ(s.debuglog, 0); }},
        {"debuglog 2", [](sim_settings const &s) { EXPECT_EQ(s.debuglog, 2); }},
        {"pause yes", [](sim_settings const &s) { EXPECT_EQ(s.pause_flags, 1); }},
        {"pause no", [](sim_settings const &s) { EXPECT_EQ(s.pause_flags, 0); }},
        {"network.server TCP 127.0.0.1:7000 network.server udp 10.0.0.1:7001",
         [](sim_settings const &s) {
             using peer = std::pair<std::string, std::string>;
             EXPECT_EQ(s.network_server, (std::vector<peer>{{"tcp", "127.0.0.1:7000"}, {"udp", "10.0.0.1:7001"}}));
         }},
        {"network.client tcp a:1 network.client tcp b:2",
         [](sim_settings const &s) {
             ASSERT_TRUE(s.network_client);
             EXPECT_EQ(s.network_client->second, "b:2");
         }},
        {"execonexit notepad_readme.txt", [](sim_settings const &s) { EXPECT_EQ(s.execonexit, "notepad readme.txt"); }},
        {"extcam.cmd \"sh -c \\\"Cam 1 | tee x\\\"\" extcam.rec Rec_{RECORD}.raw",
         [](sim_settings const &s) {
             EXPECT_EQ(s.extcam_cmd, "sh -c \"Cam 1 | tee x\"");
             EXPECT_EQ(s.extcam_rec, "Rec_{RECORD}.raw");
         }},
        {"extcam.res 64 48", [](sim_settings const &s) { EXPECT_EQ(s.extcam_res, glm::ivec2(64, 48)); }},
        {"extcam.res 0 9000", [](sim_settings const &s) { EXPECT_EQ(s.extcam_res, glm::ivec2(1, 8192)); }},
        {"freefly yes 10 20 30",
         [](sim_settings const &s) {
             EXPECT_TRUE(free_fly);
             EXPECT_EQ(s.free_camera_positions[0], glm::dvec3(10, 20, 30));
         }},
        {"fpslimit 30", [](sim_settings const &s) { EXPECT_FLOAT_EQ(s.fpslimit, 1.f / 30.f); }},
        {"fpslimit 0", [](sim_settings const &s) { EXPECT_EQ(s.fpslimit, 0.f); }},
        {"python.fpslimit -5", [](sim_settings const &s) { EXPECT_EQ(s.python_fpslimit, 0.f); }},
        {"timespeed 3",
         [](sim_settings const &s) {
             EXPECT_EQ(s.timespeed, 3.0);
             EXPECT_EQ(s.time_speed, 3.0);
         }},
        {"uitextcolor 255 0 -10",
         [](sim_settings const &s) { EXPECT_EQ(s.uitextcolor, glm::vec4(1.f, 0.f, 0.f, 1.f)); }},
        {"humanctrlvehicle EU07-424", [](sim_settings const &s) { EXPECT_EQ(s.humanctrlvehicle, "eu07-424"); }},
        {"sceneryfile Td.SCN", [](sim_settings const &s) { EXPECT_EQ(s.sceneryfile, "td.scn"); }},
        {"physicslog yes", [](sim_settings const &) { EXPECT_TRUE(physics_log); }},
        {"logs.filter 12", [](sim_settings const &s) { EXPECT_EQ(s.logs_filter, 12u); }},
        {"python.viewport Screen1 window 640 480 0 0 1 0.5",
         [](sim_settings const &s) {
             ASSERT_EQ(s.python_viewport.size(), 1u);
             EXPECT_EQ(s.python_viewport[0].surface, "Screen1");
             EXPECT_EQ(s.python_viewport[0].height, 480);
             EXPECT_EQ(s.python_viewport[0].scale, glm::vec2(1.f, 0.5f));
         }},
        {"motiontelemetry TCP Host 9000 0.02 yes no yes 1.5",
         [](sim_settings const &s) {
             auto const &m = s.motiontelemetry;
             EXPECT_TRUE(m.enable);
             EXPECT_EQ(m.proto, "tcp");
             EXPECT_EQ(m.address, "host");
             EXPECT_EQ(m.port, "9000");
             EXPECT_FLOAT_EQ(m.updatetime, 0.02f);
             EXPECT_TRUE(m.includegravity);
             EXPECT_FALSE(m.fwdposbased);
             EXPECT_TRUE(m.latposbased);
             EXPECT_EQ(m.axlemult, 1.5f);
         }},
        // a value missing at the end of the input keeps the old contents
        {"lang", [](sim_settings const &s) { EXPECT_EQ(s.lang, "pl"); }},
        {"debuglog", [](sim_settings const &s) { EXPECT_EQ(s.debuglog, 3); }},
        {"freefly yes 1", [](sim_settings const &s) { EXPECT_EQ(s.free_camera_positions[0], glm::dvec3(1, 0, 0)); }},
    };
    run_rows(rows, reset, [](std::string const &text) -> sim_settings const & { return parsed(text); });
}

TEST_F(settings_reader, pause_no_keeps_bits_set_before) {
    global_settings().pause_flags = 4;
    EXPECT_EQ(parsed("pause no").pause_flags, 4);
    EXPECT_EQ(parsed("pause yes").pause_flags, 5);
}

TEST_F(settings_reader, movelight_names_the_season_at_once) {
    auto const &s = parsed("movelight 200");
    EXPECT_EQ(s.movelight, 200.f);
    EXPECT_EQ(hook_calls(), (calls{"season 200", "feedback 1 0"}));

    reset();
    parsed("movelight 20.9 movelight 0"); // whole days, each entry at once
    EXPECT_EQ(global_settings().movelight, static_cast<float>(today()));
    EXPECT_EQ(hook_calls(), (calls{"season 20", "season " + std::to_string(today()), "feedback 1 0"}));

    // beyond int the day saturates (float(INT_MAX) is already one past it)
    std::string const most = std::to_string(std::numeric_limits<int>::max());
    std::string const least = std::to_string(std::numeric_limits<int>::min());
    for (auto const &[text, day] : std::vector<std::pair<std::string, std::string>>{
             {"movelight 1e30", most}, {"movelight -1e30", least}, {"movelight 3e9", most}, {"movelight 2147483647", most}}) {
        reset();
        parsed(text);
        EXPECT_EQ(hook_calls(), (calls{"season " + day, "feedback 1 0"})) << text;
    }
}

TEST_F(settings_reader, every_heightbase_restarts_the_draw_range_factor) {
    global_settings().draw_range_factor = 2.5f;
    auto const &s = parsed("heightbase 1.5");
    EXPECT_EQ(s.heightbase, 1.5f);
    EXPECT_EQ(s.draw_range_factor, 1.5f);
    EXPECT_EQ(parsed("heightbase 0.8 heightbase 1.2").draw_range_factor, 1.2f);
}

TEST_F(settings_reader, deltaoverride_sets_a_bounded_step_at_once) {
    parsed("deltaoverride 50");
    EXPECT_DOUBLE_EQ(timer_delta(), 0.02);
    parsed("deltaoverride 0.5");
    EXPECT_DOUBLE_EQ(timer_delta(), 1.0);

    timer_set_delta_override(0.25);
    parsed("deltaoverride 0");
    parsed("deltaoverride -3");
    EXPECT_DOUBLE_EQ(timer_delta(), 0.25);
}

TEST_F(settings_reader, renderer_and_device_keys) {
    std::vector<row> const rows{
        {"maxtexturesize 5000", [](sim_settings const &s) { EXPECT_EQ(s.maxtexturesize, 4096); }},
        {"maxtexturesize 10000", [](sim_settings const &s) { EXPECT_EQ(s.maxtexturesize, 8192); }},
        {"maxtexturesize 10", [](sim_settings const &s) { EXPECT_EQ(s.maxtexturesize, 64); }},
        {"maxtexturesize 64", [](sim_settings const &s) { EXPECT_EQ(s.maxtexturesize, 64); }},
        {"maxcabtexturesize 100", [](sim_settings const &s) { EXPECT_EQ(s.maxcabtexturesize, 512); }},
        {"maxcabtexturesize 3000", [](sim_settings const &s) { EXPECT_EQ(s.maxcabtexturesize, 2048); }},
        {"shadowtune 3000 0 100 0",
         [](sim_settings const &s) {
             EXPECT_EQ(s.shadow_map_size, 2048u);
             EXPECT_EQ(s.shadow_range, 100.f);
         }},
        {"shadowtune 4096 0 100 0",
         [](sim_settings const &s) {
             EXPECT_EQ(s.shadow_map_size, 4096u);
             EXPECT_EQ(s.shadow_range, 150.f);
         }},
        {"shadowtune 1024 0 40 0",
         [](sim_settings const &s) {
             EXPECT_EQ(s.shadow_map_size, 1024u);
             EXPECT_EQ(s.shadow_range, 75.f);
         }},
        {"gfxrenderer full",
         [](sim_settings const &s) {
             EXPECT_EQ(s.gfxrenderer, "default");
             EXPECT_FALSE(s.legacy_renderer);
             EXPECT_FALSE(s.simple_renderer);
         }},
        {"gfxrenderer Simple",
         [](sim_settings const &s) {
             EXPECT_EQ(s.gfxrenderer, "simple");
             EXPECT_TRUE(s.legacy_renderer);
             EXPECT_TRUE(s.simple_renderer);
         }},
        {"gfxrenderer legacy",
         [](sim_settings const &s) {
             EXPECT_TRUE(s.legacy_renderer);
             EXPECT_FALSE(s.simple_renderer);
         }},
        {"gfx.shadow.angle.min 0.5", [](sim_settings const &s) { EXPECT_EQ(s.gfx_shadow_angle_min, -0.5f); }},
        {"gfx.shadow.angle.min 0.1", [](sim_settings const &s) { EXPECT_EQ(s.gfx_shadow_angle_min, -0.2f); }},
        {"gfx.shadow.angle.min -3", [](sim_settings const &s) { EXPECT_EQ(s.gfx_shadow_angle_min, -1.f); }},
        {"gfx.bloom.layers 0", [](sim_settings const &s) { EXPECT_EQ(s.gfx_bloom_layers, 1); }},
        {"gfx.bloom.layers 40", [](sim_settings const &s) { EXPECT_EQ(s.gfx_bloom_layers, 16); }},
        {"gfx.shadow.rank.cutoff 9", [](sim_settings const &s) { EXPECT_EQ(s.gfx_shadow_rank_cutoff, 3); }},
        {"gfx.reflections.fidelity -1", [](sim_settings const &s) { EXPECT_EQ(s.gfx_reflections_fidelity, 0); }},
        {"gfx.smoke.fidelity 9", [](sim_settings const &s) { EXPECT_EQ(s.gfx_smoke_fidelity, 4.f); }},
        {"GFX.SMOKE NO", [](sim_settings const &s) { EXPECT_FALSE(s.gfx_smoke); }},
        {"gfx.reflections.framerate -2", [](sim_settings const &s) { EXPECT_EQ(s.reflection_interval, 0.5); }},
        {"gfx.reflections.framerate 0",
         [](sim_settings const &s) { EXPECT_EQ(s.reflection_interval, std::numeric_limits<double>::infinity()); }},
        {"splinefidelity 0", [](sim_settings const &s) { EXPECT_EQ(s.splinefidelity, 1.f); }},
        {"anisotropicfiltering 0.5", [](sim_settings const &s) { EXPECT_EQ(s.anisotropicfiltering, 1.f); }},
        {"multisampling 7", [](sim_settings const &s) { EXPECT_EQ(s.multisampling, 3); }},
        {"calibrateout 9 1 2 3 4",
         [](sim_settings const &s) { EXPECT_EQ(s.output_calibration[6], (calibration_row{1, 2, 3, 4, 0, 0})); }},
        {"calibratein -1 1 2 3 4",
         [](sim_settings const &s) { EXPECT_EQ(s.input_calibration[5], (calibration_row{1, 2, 3, 4, 0, 0})); }},
        {"calibrate5din 2 1 2 3 4 5 6",
         [](sim_settings const &s) { EXPECT_EQ(s.input_calibration[2], (calibration_row{1, 2, 3, 4, 5, 6})); }},
        {"calibrateoutmaxvalues 1 2 3 4 5 6 7",
         [](sim_settings const &s) { EXPECT_EQ(s.calibrateoutmaxvalues[6], 7.0); }},
        {"gfx.usegles yes compresstex no fieldofview 30",
         [](sim_settings const &s) {
             EXPECT_TRUE(s.compresstex);
             EXPECT_EQ(s.fieldofview, 30.f);
         }},
        {"compresstex no", [](sim_settings const &s) { EXPECT_FALSE(s.compresstex); }},
        {"pwm 9 5 pwm -1 5",
         [](sim_settings const &s) { EXPECT_EQ(s.pwm, (std::array<int, 7>{0, 1, 2, 3, 4, 5, 6})); }},
        {"pwm 3 10", [](sim_settings const &s) { EXPECT_EQ(s.pwm[3], 10); }},
        {"headtrack Joy yes 1 2 3 0.1 0.2 0.3 4 5 6 0.4 0.5 0.6 vsync yes",
         [](sim_settings const &s) {
             EXPECT_TRUE(s.vsync);
             EXPECT_EQ(s.headtrack.joy, "joy");
             EXPECT_TRUE(s.headtrack.magic_window);
             EXPECT_EQ(s.headtrack.move_axes, glm::ivec3(1, 2, 3));
             EXPECT_EQ(s.headtrack.rot_axes, glm::ivec3(4, 5, 6));
             EXPECT_EQ(s.headtrack.rot_mul, glm::vec3(0.4f, 0.5f, 0.6f));
         }},
        {"defaultext tga", [](sim_settings const &s) { EXPECT_EQ(s.defaultext, ".tga"); }},
        {"defaultext .png", [](sim_settings const &s) { EXPECT_EQ(s.defaultext, ".png"); }},
        {"defaultext PNG", [](sim_settings const &s) { EXPECT_EQ(s.defaultext, ".png"); }},
        {"skyenabled yes", [](sim_settings const &s) { EXPECT_EQ(s.skyenabled, "1"); }},
        {"skyenabled 1", [](sim_settings const &s) { EXPECT_EQ(s.skyenabled, "0"); }},
        {"gfx.format.color rgb8", [](sim_settings const &s) { EXPECT_EQ(s.gfx_format_color, 0x8051u); }},
        {"gfx.format.color r11f_g11f_b10f", [](sim_settings const &s) { EXPECT_EQ(s.gfx_format_color, 0x8C3Au); }},
        {"gfx.format.depth Z16", [](sim_settings const &s) { EXPECT_EQ(s.gfx_format_depth, 0x81A5u); }},
        {"gfx.format.depth z24", [](sim_settings const &s) { EXPECT_EQ(s.gfx_format_depth, 0x81A6u); }},
        {"gfx.postfx.motionblur.format rg32f",
         [](sim_settings const &s) { EXPECT_EQ(s.gfx_postfx_motionblur_format, 0x8230u); }},
        {"gfx.format.color bogus gfx.format.depth rgb8",
         [](sim_settings const &s) {
             EXPECT_EQ(s.gfx_format_color, 0x881Bu);
             EXPECT_EQ(s.gfx_format_depth, 0x8CACu);
         }},
        {"uart COM1 9600 0.05",
         [](sim_settings const &s) {
             EXPECT_TRUE(s.uart.enable);
             EXPECT_EQ(s.uart.port, "COM1");
             EXPECT_EQ(s.uart.baud, 9600);
             EXPECT_FLOAT_EQ(s.uart.updatetime, 0.05f);
         }},
        {"uartfeature yes no 0 TRUE",
         [](sim_settings const &s) { EXPECT_EQ(s.uart.features, (std::array<bool, 4>{true, false, false, true})); }},
    };
    run_rows(rows, reset, [](std::string const &text) -> sim_settings const & { return parsed(text); });
}

TEST_F(settings_reader, extra_viewports_other_than_main_are_handed_to_the_gl_layer) {
    std::string const screen = " 1 0 0 0 1 0 0 0 1 0 0 0 1";

    auto const &s = parsed("extraviewport MAIN 800 600" + screen);
    ASSERT_EQ(s.extraviewport.size(), 1u);
    EXPECT_EQ(s.extraviewport[0].name, "MAIN");
    EXPECT_EQ(s.extraviewport[0].draw_range, 1.f);
    EXPECT_EQ(s.extraviewport[0].screen[11], 1.f);
    EXPECT_EQ(hook_calls(), calls{"feedback 1 0"});

    reset();
    parsed("extraviewport MAIN 800 600" + screen + " extraviewport Left 800 600" + screen +
           " extraviewport Right 800 600" + screen + " vsync yes");
    EXPECT_EQ(global_settings().extraviewport.size(), 3u);
    EXPECT_TRUE(global_settings().vsync);
    // one call per window besides the main one, at once
    EXPECT_EQ(hook_calls(), (calls{"extra window", "extra window", "feedback 1 0"}));
}

// Four keys read their value into the key text, which the second group then matches.
TEST_F(settings_reader, pinned_quirks) {
    std::vector<row> const rows{
        {"pause uart com1 9600 0.05",
         [](sim_settings const &s) {
             EXPECT_TRUE(s.uart.enable);
             EXPECT_EQ(s.uart.port, "com1");
             EXPECT_EQ(s.uart.baud, 9600);
         }},
        {"pause endconfig fieldofview 30", [](sim_settings const &s) { EXPECT_EQ(s.fieldofview, 45.f); }},
        {"debuglog uart com1 9600 0.05",
         [](sim_settings const &s) {
             EXPECT_EQ(s.debuglog, 0);
             EXPECT_TRUE(s.uart.enable);
         }},
        {"skyenabled randomseed 77", [](sim_settings const &s) { EXPECT_EQ(s.randomseed, 77u); }},
        {"lang PL", [](sim_settings const &s) { EXPECT_EQ(s.lang, "PL"); }},
        {"ai.trainman YES", [](sim_settings const &s) { EXPECT_FALSE(s.ai_trainman); }},
        {"scenario.time.current Yes", [](sim_settings const &s) { EXPECT_FALSE(s.scenario_time_current); }},
        {"file.binary.terrain TRUE", [](sim_settings const &s) { EXPECT_FALSE(s.file_binary_terrain); }},
        {"freefly no wireframe yes", [](sim_settings const &s) { EXPECT_FALSE(s.wireframe); }},
        {"uitextcolor 255", [](sim_settings const &s) {
             // the old components are divided again, as is the old alpha before it becomes 1
             EXPECT_FLOAT_EQ(s.uitextcolor.g, 225.f / 255.f / 255.f);
             EXPECT_EQ(s.uitextcolor.a, 1.f);
         }},
    };
    run_rows(rows, reset, [](std::string const &text) -> sim_settings const & { return parsed(text); });
}

struct refused_case {
    char const *entry;
    std::function<bool(sim_settings const &)> was_set;
};

// The keys that run commands, open devices, connect to peers or choose where files go.
std::vector<refused_case> refused_cases() {
    std::string const viewport = "extraviewport Left 800 600 1 0 0 0 1 0 0 0 1 0 0 0 1";
    return {
        {"execonexit calc", [](sim_settings const &s) { return !s.execonexit.empty(); }},
        {"extcam.cmd x", [](sim_settings const &s) { return !s.extcam_cmd.empty(); }},
        {"extcam.rec x", [](sim_settings const &s) { return !s.extcam_rec.empty(); }},
        {"uart com1 9600 0.05", [](sim_settings const &s) { return s.uart.enable; }},
        {"motiontelemetry udp h 9 0.1 yes yes yes 1", [](sim_settings const &s) { return s.motiontelemetry.enable; }},
        {"network.server tcp 0.0.0.0:1", [](sim_settings const &s) { return !s.network_server.empty(); }},
        {"network.client tcp 1.2.3.4:1", [](sim_settings const &s) { return s.network_client.has_value(); }},
        {"screenshotsdir /tmp", [](sim_settings const &s) { return !s.screenshotsdir.empty(); }},
        {"feedbackmode 4", [](sim_settings const &s) { return s.feedbackmode == 4; }},
        {"feedbackport 4", [](sim_settings const &s) { return s.feedbackport == 4; }},
        {"extraviewport Left 800 600 1 0 0 0 1 0 0 0 1 0 0 0 1",
         [](sim_settings const &s) {
             return !s.extraviewport.empty() &&
                    std::find(hook_calls().begin(), hook_calls().end(), "extra window") != hook_calls().end();
         }},
    };
}

TEST_F(settings_reader, scenario_blocks_skip_refused_keys_with_their_values) {
    for (auto const &c : refused_cases()) {
        SCOPED_TRACE(c.entry);
        std::string const entry = c.entry;
        std::string const key = entry.substr(0, entry.find(' '));
        std::string const message = "Bad scenario: setting \"" + key + "\" is not allowed in a scenario";

        reset();
        std::size_t const before = log_lines_equal_to(message);
        auto const &s = parsed(entry + " fieldofview 30", sim_settings::origin::scenario);
        EXPECT_EQ(s.fieldofview, 30.f);
        EXPECT_EQ(log_lines_equal_to(message), before + 1);
        if (c.was_set) {
            EXPECT_FALSE(c.was_set(s));

            reset();
            EXPECT_TRUE(c.was_set(parsed(entry + " fieldofview 30")));
            EXPECT_EQ(global_settings().fieldofview, 30.f);
        }
    }
}

TEST_F(settings_reader, scenario_blocks_refuse_a_key_reached_through_a_value) {
    std::string const message = "Bad scenario: setting \"execonexit\" is not allowed in a scenario";
    std::size_t const before = log_lines_equal_to(message);
    auto const &s = parsed("pause execonexit calc fieldofview 30", sim_settings::origin::scenario);
    EXPECT_TRUE(s.execonexit.empty());
    EXPECT_EQ(s.fieldofview, 30.f);
    EXPECT_EQ(log_lines_equal_to(message), before + 1);
}

TEST_F(settings_reader, scenario_blocks_set_other_keys_and_run_the_after_parse_steps) {
    auto const &s = parsed("timespeed 2 pause yes endconfig fieldofview 30", sim_settings::origin::scenario);
    EXPECT_EQ(s.time_speed, 2.0);
    EXPECT_EQ(s.feedback_pause_state, 290);
    EXPECT_EQ(s.fieldofview, 45.f);
}

TEST_F(settings_reader, user_settings_file) {
    global_settings().load_file(std::string(ZQ_SOURCE_DIR) + "/content/zq41.ini");
    auto const &s = global_settings();
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 720);
    EXPECT_TRUE(s.vsync);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.lang, "en");
    EXPECT_EQ(s.screenshotsdir, "screenshots");
    EXPECT_TRUE(s.soundenabled);
    EXPECT_TRUE(s.python_enabled);
    EXPECT_TRUE(s.inactivepause);
    EXPECT_FALSE(s.vr_enabled);
    EXPECT_EQ(s.vr_backend, "openvr");
    EXPECT_EQ(s.debuglog, 3);
    EXPECT_EQ(s.randomseed, 0u);
}

TEST_F(settings_reader, light_test_profile) {
    global_settings().load_file(std::string(ZQ_SOURCE_DIR) + "/content/ci/zq41.ini");
    auto const &s = global_settings();
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    EXPECT_FALSE(s.vsync);
    EXPECT_EQ(s.multisampling, 0);
    EXPECT_FLOAT_EQ(s.fpslimit, 1.f / 30.f);
    EXPECT_FALSE(s.soundenabled);
    EXPECT_FALSE(s.python_enabled);
    EXPECT_FALSE(s.inactivepause);
    EXPECT_EQ(s.lang, "en");
    EXPECT_EQ(s.debuglog, 1);
    EXPECT_EQ(s.screenshotsdir, "screenshots");
    EXPECT_EQ(s.randomseed, 1234u);
}

TEST_F(settings_reader, file_with_pinned_quirks) {
    auto &s = global_settings();
    s.movelight = 0.f;
    s.load_file(std::string(ZQ_TEST_DIR) + "/fixtures/settings/quirks.ini");

    EXPECT_EQ(s.movelight, static_cast<float>(today()));
    // today's season before the file is read
    EXPECT_EQ(hook_calls(), (calls{"season " + std::to_string(today()), "feedback 1 0"}));
    EXPECT_EQ(s.humanctrlvehicle, "sm42-6d");
    EXPECT_EQ(s.width, 1024);
    EXPECT_EQ(s.fieldofview, 60.f);
    EXPECT_EQ(s.execonexit, "cmd /c start notes.txt");
    EXPECT_TRUE(s.uart.enable);
    EXPECT_EQ(s.uart.port, "com3");
    EXPECT_EQ(s.debuglog, 0);
    EXPECT_TRUE(s.uart.debug);
    EXPECT_FALSE(s.wireframe);
    EXPECT_FALSE(s.ai_trainman);
    EXPECT_EQ(s.lang, "PL");
    EXPECT_TRUE(s.compresstex);
    EXPECT_EQ(s.skyenabled, "0");
    EXPECT_FALSE(s.enabletraction);
    // after "endconfig"
    EXPECT_EQ(s.height, 0);
}

TEST_F(settings_reader, missing_file_leaves_the_defaults) {
    test_support::working_directory here(scratch_.path());
    std::string const defaults = exported(sim_settings{});
    global_settings().load_file("zq41.ini");
    EXPECT_EQ(exported(global_settings()), defaults);
    EXPECT_EQ(hook_calls(), (calls{"season " + std::to_string(today()), "feedback 1 0"}));
}

} // namespace
