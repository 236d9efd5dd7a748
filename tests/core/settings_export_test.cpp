// Settings export: the golden default text and the conditional and quoted lines.
#include "core/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <locale>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

std::string exported(sim_settings const &settings) {
    std::ostringstream text;
    settings.export_as_text(text);
    return text.str();
}

std::vector<std::string> lines_of(std::string const &text) {
    std::vector<std::string> lines;
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool has_line(std::string const &text, std::string const &line) {
    auto const lines = lines_of(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool has_key(std::string const &text, std::string const &key) {
    for (auto const &line : lines_of(text)) {
        if (line.substr(0, line.find(' ')) == key) {
            return true;
        }
    }
    return false;
}

// The day of the year in "movelight" depends on the date of the run.
std::string masked(std::string const &text) {
    std::string result;
    for (auto const &line : lines_of(text)) {
        result += line.rfind("movelight ", 0) == 0 ? "movelight (day of year)" : line;
        result += '\n';
    }
    return result;
}

class settings_export : public ::testing::Test {
protected:
    void SetUp() override {
        debug_mode = false;
        free_fly = false;
        physics_log = false;
    }
};

TEST_F(settings_export, default_text_matches_the_golden_file) {
    std::string const text = exported(sim_settings{});
    std::string const golden =
        test_support::read_file(std::string(ZQ_TEST_DIR) + "/fixtures/settings/default_export.txt");
    EXPECT_EQ(masked(text), golden);

    auto const lines = lines_of(text);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "humanctrlvehicle ZQ41-424");
    EXPECT_EQ(lines[1], "fieldofview 45");
    EXPECT_EQ(lines[2], "width 0");
    EXPECT_EQ(lines[3], "height 0");
    for (char const *line : {"freefly no", "mousescale 1.5 0.2", "shadowtune 2048 0 250 0",
                             "gfx.reflections.framerate 0.00333333", "uitextcolor 225 225 225"}) {
        EXPECT_TRUE(has_line(text, line)) << line;
    }
}

TEST_F(settings_export, leaves_out_the_keys_that_are_not_exported) {
    sim_settings s;
    // give the texts values, so that an export of them could not hide behind emptiness
    s.gfx_angleplatform = "opengl";
    s.vr_backend = "openvr";
    s.prepend_scn = "x";
    s.screenshotsdir = "shots";
    s.motiontelemetry.enable = true;
    s.headtrack.joy = "joy";
    s.extraviewport.push_back({});
    s.python_viewport.push_back({});
    s.fpslimit = 0.5f;
    std::string const text = exported(s);
    for (char const *key :
         {"heightbase", "deltaoverride", "convertindexrange", "brakespeed", "uartmainpercentage", "loadinglog",
          "ddsupperorigin", "captureonstart", "crashdamage", "gui.defaultwindows", "gui.showtranscripts",
          "gui.trainingdefault", "gfx.angleplatform", "gfx.gldebug", "ui.fontsize", "ui.scale",
          "python.displaywindows", "python.sharectx", "python.vsync", "python.fpslimit", "python.viewport",
          "extraviewport", "map.highlightdistance", "map.manualswitchcontrol", "headtrack", "vr.enabled",
          "vr.backend", "fpslimit", "prepend_scn", "motiontelemetry", "screenshotsdir",
          "gfx.postfx.motionblur.format", "gfx.format.color", "gfx.format.depth", "gfx.usegles",
          "gfx.drawrange.factor.max", "gfx.bloom.layers", "gfx.bloom.threshold", "gfx.bloom.knee",
          "gfx.bloom.mix", "calibratein", "calibrateout", "uart", "network.server", "network.client",
          "scenario.time.override", "execonexit", "sceneryfile", "fullscreenmonitor"}) {
        EXPECT_FALSE(has_key(text, key)) << key;
    }
}

TEST_F(settings_export, conditional_and_formatted_lines) {
    sim_settings s;
    s.fullscreenmonitor = "DELL U2412M";
    s.pause_flags = 1 | 4;
    s.timespeed = 2.0;
    s.time_speed = 5.0;
    s.uart.enable = true;
    s.uart.port = "com1";
    s.uart.baud = 9600;
    s.uart.updatetime = 0.05f;
    s.uart.features = {true, false, true, false};
    s.network_server = {{"tcp", "0.0.0.0:7000"}, {"udp", "0.0.0.0:7001"}};
    s.network_client = {{"tcp", "10.0.0.2:7000"}};
    s.scenario_time_override = 7.5f;
    s.execonexit = "notepad readme.txt";
    s.reflection_interval = std::numeric_limits<double>::infinity();
    free_fly = true;
    s.free_camera_positions[0] = {10.0, -2.5, 30.0};
    std::string const text = exported(s);

    for (char const *line : {"fullscreenmonitor \"DELL U2412M\"", "pause yes", "timespeed 5",
                             "uart com1 9600 0.05", "uartfeature 1 0 1 0", "network.server tcp 0.0.0.0:7000",
                             "network.server udp 0.0.0.0:7001", "network.client tcp 10.0.0.2:7000",
                             "scenario.time.override 7.5", "execonexit \"notepad readme.txt\"",
                             "freefly yes 10 -2.5 30", "gfx.reflections.framerate 0", "calibrate5dout 6 0 1 0 0 0 0",
                             "pwm 6 6", "extcam.res 800 600"}) {
        EXPECT_TRUE(has_line(text, line)) << line;
    }
    EXPECT_FALSE(has_line(text, "freefly no"));
}

TEST_F(settings_export, time_override_of_midnight_is_not_written) {
    sim_settings s;
    s.scenario_time_override = 0.f;
    EXPECT_FALSE(has_key(exported(s), "scenario.time.override"));
}

struct decimal_comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
    char do_thousands_sep() const override { return '.'; }
};

TEST_F(settings_export, numbers_ignore_the_locale_of_the_stream_and_the_process) {
    std::locale const comma(std::locale::classic(), new decimal_comma);
    std::locale const previous = std::locale::global(comma);
    sim_settings s;
    s.randomseed = 1234567;
    std::ostringstream output;
    output.imbue(comma);
    s.export_as_text(output);
    std::locale::global(previous);

    EXPECT_TRUE(has_line(output.str(), "mousescale 1.5 0.2"));
    EXPECT_TRUE(has_line(output.str(), "randomseed 1234567"));
}

} // namespace
