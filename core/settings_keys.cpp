// The settings keys of the first group: every key outside the "gfx." table and the second group.
#include "core/settings_keys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>

#include "core/settings_hooks.h"
#include "core/timer.h"
#include "core/utilities.h"

namespace settings_keys {
namespace {

// Starts at lowest and doubles while the candidate is neither above value nor above 8192.
int round_down_to_power_of_two(std::int64_t value, int lowest) {
    int result = lowest;
    for (std::int64_t candidate = lowest; candidate <= value && candidate <= 8192; candidate *= 2) {
        result = static_cast<int>(candidate);
    }
    return result;
}

// float(INT_MAX) rounds up to 2^31, beyond int: the limits are compared in double
int saturated_day(float day) {
    return saturated_int(day);
}

// "7:30" gives 7.5 hours; a plain number is taken as hours.
float read_time_of_day(std::string const &text) {
    std::istringstream input(text);
    input.imbue(std::locale::classic());
    float hours = 0.f;
    float minutes = 0.f;
    input >> hours;
    if (text.find(':') != std::string::npos) {
        input.ignore(1);
        input >> minutes;
    }
    double const value = static_cast<double>(hours) + static_cast<double>(minutes) / 60.0;
    return static_cast<float>(std::clamp(value, 0.0, 23.983334));
}

void read_time_override(sim_settings &settings, cParser &parser, std::string &) {
    std::string text;
    read_one<std::string, false>(parser, text);
    if (!text.empty()) {
        settings.scenario_time_override = read_time_of_day(text);
    }
}

// The renderer adapts the draw-range factor from here on; vehicles read it when they load.
void read_heightbase(sim_settings &settings, cParser &parser, std::string &) {
    read_one<float, true>(parser, settings.heightbase);
    settings.draw_range_factor = settings.heightbase;
}

void read_movelight(sim_settings &settings, cParser &parser, std::string &) {
    read_one<float, true>(parser, settings.movelight);
    if (settings.movelight == 0.f) {
        settings.movelight = static_cast<float>(today_day_of_year());
    }
    notify_season_day(saturated_day(settings.movelight));
}

void read_temperature(sim_settings &settings, cParser &parser, std::string &) {
    read_one<float, true>(parser, settings.scenario_weather_temperature);
    if (!debug_mode) {
        settings.scenario_weather_temperature = std::clamp(settings.scenario_weather_temperature, -15.f, 45.f);
    }
}

void read_timespeed(sim_settings &settings, cParser &parser, std::string &) {
    read_one<double, true>(parser, settings.timespeed);
    settings.time_speed = settings.timespeed;
}

// Steps per second; a tiny rate is bounded to a one-second step.
void read_delta_override(sim_settings &, cParser &parser, std::string &) {
    float rate = 0.f;
    read_one<float, true>(parser, rate);
    if (rate > 0.f) {
        timer_set_delta_override(std::min(1.0 / static_cast<double>(rate), 1.0));
    }
}

// The value goes into key, so that a value spelling a second-group key is read as that key.
bool value_into_key(cParser &parser, std::string &key) {
    key.clear();
    read_one<std::string, true>(parser, key);
    return !key.empty();
}

void read_pause(sim_settings &settings, cParser &parser, std::string &key) {
    if (value_into_key(parser, key) && key == "yes") {
        settings.pause_flags |= 1;
    }
}

void read_debuglog(sim_settings &settings, cParser &parser, std::string &key) {
    if (!value_into_key(parser, key)) {
        return;
    }
    if (key == "yes") {
        settings.debuglog = 3;
    } else if (key == "no") {
        settings.debuglog = 0;
    } else {
        settings.debuglog = parse_int_or_default(key, 3);
    }
}

void read_skyenabled(sim_settings &settings, cParser &parser, std::string &key) {
    if (value_into_key(parser, key)) {
        settings.skyenabled = key == "yes" ? "1" : "0";
    }
}

void read_defaultext(sim_settings &settings, cParser &parser, std::string &key) {
    if (!value_into_key(parser, key)) {
        return;
    }
    if (key == "tga") {
        settings.defaultext = ".tga";
    } else if (key.front() == '.') {
        settings.defaultext = key;
    } else {
        settings.defaultext = "." + key;
    }
}

void read_freefly(sim_settings &settings, cParser &parser, std::string &) {
    auto &position = settings.free_camera_positions[0];
    request(parser, 4, true);
    parser.pop_bool(free_fly).pop_double(position.x).pop_double(position.y).pop_double(position.z);
}

// Components from 0 to 255; the old alpha is divided as well before it becomes 1.
void read_uitextcolor(sim_settings &settings, cParser &parser, std::string &) {
    auto &colour = settings.uitextcolor;
    request(parser, 3, true);
    parser.pop_float(colour.r).pop_float(colour.g).pop_float(colour.b);
    colour.r = std::max(colour.r, 0.f);
    colour.g = std::max(colour.g, 0.f);
    colour.b = std::max(colour.b, 0.f);
    colour /= 255.f;
    colour.a = 1.f;
}

void read_gfxrenderer(sim_settings &settings, cParser &parser, std::string &) {
    read_one<std::string, true>(parser, settings.gfxrenderer);
    if (settings.gfxrenderer == "full") {
        settings.gfxrenderer = "default";
    }
    settings.simple_renderer = settings.gfxrenderer == "simple";
    settings.legacy_renderer = settings.gfxrenderer != "default";
}

// Size and range; the second and fourth numbers are dropped.
void read_shadowtune(sim_settings &settings, cParser &parser, std::string &) {
    float dropped = 0.f;
    unsigned size = settings.shadow_map_size;
    request(parser, 4, true);
    parser.pop_uint(size).pop_float(dropped).pop_float(settings.shadow_range).pop_float(dropped);
    settings.shadow_map_size = static_cast<unsigned>(round_down_to_power_of_two(size, 512));
    float const lowest_range =
        settings.shadow_map_size <= 2048 ? 75.f : 75.f * static_cast<float>(settings.shadow_map_size) / 2048.f;
    settings.shadow_range = std::max(settings.shadow_range, lowest_range);
}

void read_anisotropy(sim_settings &settings, cParser &parser, std::string &) {
    read_one<float, true>(parser, settings.anisotropicfiltering);
    settings.anisotropicfiltering = std::max(settings.anisotropicfiltering, 1.f);
}

template <auto member, int lowest>
void texture_size(sim_settings &settings, cParser &parser, std::string &) {
    read_one<int, true>(parser, settings.*member);
    settings.*member = round_down_to_power_of_two(settings.*member, lowest);
}

// A row number above the last row (a negative one too) selects the last row.
template <std::size_t rows>
void read_calibration(std::array<calibration_row, rows> &table, cParser &parser, std::size_t coefficients) {
    int row = 0;
    request(parser, 1 + coefficients, true);
    parser.pop_int(row);
    auto &target = table[std::min<std::size_t>(static_cast<unsigned>(row), rows - 1)];
    for (std::size_t index = 0; index < coefficients; ++index) {
        parser.pop_double(target[index]);
    }
    for (std::size_t index = coefficients; index < target.size(); ++index) {
        target[index] = 0.0;
    }
}

template <auto member, std::size_t coefficients>
void calibration(sim_settings &settings, cParser &parser, std::string &) {
    read_calibration(settings.*member, parser, coefficients);
}

void read_calibration_maxima(sim_settings &settings, cParser &parser, std::string &) {
    request(parser, settings.calibrateoutmaxvalues.size(), true);
    for (auto &maximum : settings.calibrateoutmaxvalues) {
        parser.pop_double(maximum);
    }
}

// A channel outside the table consumes its values and changes nothing.
void read_pwm(sim_settings &settings, cParser &parser, std::string &) {
    int channel = -1;
    int value = 0;
    request(parser, 2, true);
    parser.pop_int(channel).pop_int(value);
    if (channel >= 0 && static_cast<std::size_t>(channel) < settings.pwm.size()) {
        settings.pwm[static_cast<std::size_t>(channel)] = value;
    }
}

void read_mousescale(sim_settings &settings, cParser &parser, std::string &) {
    request(parser, 2, true);
    parser.pop_float(settings.mousescale.x).pop_float(settings.mousescale.y);
}

void read_motiontelemetry(sim_settings &settings, cParser &parser, std::string &) {
    auto &config = settings.motiontelemetry;
    config.enable = true;
    request(parser, 8, true);
    parser.pop_string(config.proto)
        .pop_string(config.address)
        .pop_string(config.port)
        .pop_float(config.updatetime)
        .pop_bool(config.includegravity)
        .pop_bool(config.fwdposbased)
        .pop_bool(config.latposbased)
        .pop_float(config.axlemult);
}

using s = sim_settings;

constexpr entry first_group_table[] = {
    // scenario, time and start
    {"sceneryfile", value<&s::sceneryfile>},
    {"humanctrlvehicle", value<&s::humanctrlvehicle>},
    {"movelight", read_movelight},
    {"scenario.time.override", read_time_override},
    {"scenario.time.offset", value<&s::scenario_time_offset>},
    {"scenario.time.current", as_written<&s::scenario_time_current>},
    {"scenario.weather.temperature", read_temperature},
    {"latitude", value<&s::latitude>},
    {"timespeed", read_timespeed},
    {"deltaoverride", read_delta_override},
    {"pause", read_pause},
    {"lang", as_written<&s::lang>},
    // simulation, physics and events
    {"fullphysics", value<&s::fullphysics>},
    {"newaircouplers", value<&s::newaircouplers>},
    {"loadtraction", value<&s::loadtraction>},
    {"enabletraction", value<&s::enabletraction>},
    {"livetraction", value<&s::livetraction>},
    {"friction", value<&s::friction>},
    {"joinduplicatedevents", value<&s::joinduplicatedevents>},
    {"hiddenevents", value<&s::hiddenevents>},
    {"ai.trainman", as_written<&s::ai_trainman>},
    {"physicslog", outside_flag<&physics_log>},
    {"isolatedtrainnumber", as_written<&s::isolatedtrainnumber>},
    {"multiplayer", value<&s::multiplayer>},
    {"inactivepause", value<&s::inactivepause>},
    {"file.binary.terrain", as_written<&s::file_binary_terrain>},
    {"convertmodels", value<&s::convertmodels>},
    {"convertindexrange", value<&s::convertindexrange>},
    {"rollfix", value<&s::rollfix>},
    {"slowmotion", value<&s::slowmotion>},
    // window, view and GUI
    {"width", value<&s::width>},
    {"height", value<&s::height>},
    {"fullscreen", value<&s::fullscreen>},
    {"fullscreenmonitor", as_written<&s::fullscreenmonitor>},
    {"fullscreenwindowed", value<&s::fullscreenwindowed>},
    {"vsync", value<&s::vsync>},
    {"fieldofview", clamped<&s::fieldofview, 10, 75>},
    {"heightbase", read_heightbase},
    {"targetfps", value<&s::targetfps>},
    {"fpsaverage", value<&s::fpsaverage>},
    {"fpsdeviation", value<&s::fpsdeviation>},
    {"basedrawrange", value<&s::basedrawrange>},
    {"freefly", read_freefly},
    {"wireframe", value<&s::wireframe>},
    {"debugmode", outside_flag<&debug_mode>},
    {"hideconsole", value<&s::hideconsole>},
    {"uitextcolor", read_uitextcolor},
    {"ui.bg.opacity", clamped<&s::ui_bg_opacity, 0, 1>},
    // logging
    {"debuglog", read_debuglog},
    {"multiplelogs", value<&s::multiplelogs>},
    {"logs.filter", value<&s::logs_filter>},
    // sound
    {"soundenabled", value<&s::soundenabled>},
    {"sound.openal.renderer", as_written<&s::sound_openal_renderer>},
    {"sound.volume", clamped<&s::sound_volume, 0, 2>},
    {"sound.volume.radio", clamped<&s::sound_volume_radio, 0, 1>},
    {"sound.volume.vehicle", clamped<&s::sound_volume_vehicle, 0, 1>},
    {"sound.volume.positional", clamped<&s::sound_volume_positional, 0, 1>},
    {"sound.volume.ambient", clamped<&s::sound_volume_ambient, 0, 1>},
    {"sound.maxsources", value<&s::sound_maxsources>},
    {"python.updatetime", value<&s::python_updatetime>},
    // renderer, textures and display
    {"gfxrenderer", read_gfxrenderer},
    {"shadows", value<&s::shadows>},
    {"shadowtune", read_shadowtune},
    {"dynamiclights", value<&s::dynamiclights>},
    {"scalespeculars", value<&s::scalespeculars>},
    {"usevbo", value<&s::usevbo>},
    {"smoothtraction", value<&s::smoothtraction>},
    {"splinefidelity", clamped<&s::splinefidelity, 1, 4>},
    {"createswitchtrackbeds", value<&s::createswitchtrackbeds>},
    {"rendercab", value<&s::rendercab>},
    {"anisotropicfiltering", read_anisotropy},
    {"maxtexturesize", texture_size<&s::maxtexturesize, 64>},
    {"maxcabtexturesize", texture_size<&s::maxcabtexturesize, 512>},
    {"multisampling", clamped<&s::multisampling, 0, 3>},
    {"defaultext", read_defaultext},
    {"skyenabled", read_skyenabled},
    // input devices and hardware links
    {"mousescale", read_mousescale},
    {"mousecontrol", value<&s::mousecontrol>},
    {"input.gamepad", value<&s::input_gamepad>},
    {"brakestep", value<&s::brakestep>},
    {"brakespeed", value<&s::brakespeed>},
    {"feedbackmode", value<&s::feedbackmode>},
    {"feedbackport", value<&s::feedbackport>},
    {"calibratein", calibration<&s::input_calibration, 4>},
    {"calibrate5din", calibration<&s::input_calibration, 6>},
    {"calibrateout", calibration<&s::output_calibration, 4>},
    {"calibrate5dout", calibration<&s::output_calibration, 6>},
    {"calibrateoutmaxvalues", read_calibration_maxima},
    {"calibrateoutdebuginfo", value<&s::calibrateoutdebuginfo>},
    {"pwm", read_pwm},
    {"motiontelemetry", read_motiontelemetry},
};

} // namespace

std::span<entry const> first_group() {
    return first_group_table;
}

} // namespace settings_keys
