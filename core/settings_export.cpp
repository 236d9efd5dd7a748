// The settings in force written as settings-file text, for the program log.
#include "core/settings.h"

#include <cmath>
#include <locale>
#include <ostream>
#include <sstream>
#include <string_view>

namespace {

// One entry per line. Numbers take the stream's default form (six significant digits) in
// the C locale, whatever locale the caller's stream has.
class entry_writer {
public:
    entry_writer() { output_.imbue(std::locale::classic()); }

    template <typename number_type>
    void number(std::string_view key, number_type value) {
        output_ << key << ' ' << value << '\n';
    }

    void flag(std::string_view key, bool value) { output_ << key << ' ' << (value ? "yes" : "no") << '\n'; }

    // Empty texts are left out; a text with a blank is quoted (not escaped).
    void text(std::string_view key, std::string const &value) {
        if (value.empty()) {
            return;
        }
        if (value.find(' ') != std::string::npos) {
            output_ << key << " \"" << value << "\"\n";
        } else {
            output_ << key << ' ' << value << '\n';
        }
    }

    // Several values on one line; bools among them are written 1 or 0.
    template <typename... value_types>
    void values(std::string_view key, value_types const &...items) {
        output_ << key;
        ((output_ << ' ' << items), ...);
        output_ << '\n';
    }

    template <typename range_type>
    void sequence(std::string_view key, range_type const &items) {
        output_ << key;
        for (auto const &item : items) {
            output_ << ' ' << item;
        }
        output_ << '\n';
    }

    void indexed_rows(std::string_view key, auto const &rows) {
        for (std::size_t row = 0; row < rows.size(); ++row) {
            output_ << key << ' ' << row;
            for (double coefficient : rows[row]) {
                output_ << ' ' << coefficient;
            }
            output_ << '\n';
        }
    }

    std::string str() const { return output_.str(); }

private:
    std::ostringstream output_;
};

void write_view_and_sound(sim_settings const &s, entry_writer &w) {
    w.text("sceneryfile", s.sceneryfile);
    w.text("humanctrlvehicle", s.humanctrlvehicle);
    w.number("fieldofview", s.fieldofview);
    w.number("width", s.width);
    w.number("height", s.height);
    w.number("targetfps", s.targetfps);
    w.number("basedrawrange", s.basedrawrange);
    w.flag("fullscreen", s.fullscreen);
    w.text("fullscreenmonitor", s.fullscreenmonitor);
    w.flag("fullscreenwindowed", s.fullscreenwindowed);
    w.flag("vsync", s.vsync);
    if (free_fly) {
        auto const &position = s.free_camera_positions[0];
        w.values("freefly yes", position.x, position.y, position.z);
    } else {
        w.flag("freefly", false);
    }
    w.flag("wireframe", s.wireframe);
    w.flag("debugmode", debug_mode);
    w.flag("soundenabled", s.soundenabled);
    w.text("sound.openal.renderer", s.sound_openal_renderer);
    w.number("sound.volume", s.sound_volume);
    w.number("sound.volume.radio", s.sound_volume_radio);
    w.number("sound.volume.vehicle", s.sound_volume_vehicle);
    w.number("sound.volume.positional", s.sound_volume_positional);
    w.number("sound.volume.ambient", s.sound_volume_ambient);
    w.flag("physicslog", physics_log);
    w.flag("fullphysics", s.fullphysics);
    w.number("debuglog", s.debuglog);
    w.flag("multiplelogs", s.multiplelogs);
    w.number("logs.filter", s.logs_filter);
    w.values("mousescale", s.mousescale.x, s.mousescale.y);
}

void write_world(sim_settings const &s, entry_writer &w) {
    w.flag("mousecontrol", s.mousecontrol);
    w.flag("enabletraction", s.enabletraction);
    w.flag("loadtraction", s.loadtraction);
    w.number("friction", s.friction);
    w.flag("livetraction", s.livetraction);
    w.text("skyenabled", s.skyenabled);
    w.text("defaultext", s.defaultext);
    w.flag("newaircouplers", s.newaircouplers);
    w.number("anisotropicfiltering", s.anisotropicfiltering);
    w.flag("usevbo", s.usevbo);
    w.number("feedbackmode", s.feedbackmode);
    w.number("feedbackport", s.feedbackport);
    w.number("multiplayer", s.multiplayer);
    w.flag("isolatedtrainnumber", s.isolatedtrainnumber);
    w.number("maxtexturesize", s.maxtexturesize);
    w.number("maxcabtexturesize", s.maxcabtexturesize);
    w.number("movelight", s.movelight);
    w.number("dynamiclights", s.dynamiclights);
    // neither the unset value (NaN) nor midnight is written
    if (std::isnormal(s.scenario_time_override)) {
        w.number("scenario.time.override", s.scenario_time_override);
    }
    w.number("scenario.time.offset", s.scenario_time_offset);
    w.flag("scenario.time.current", s.scenario_time_current);
    w.number("scenario.weather.temperature", s.scenario_weather_temperature);
    w.flag("ai.trainman", s.ai_trainman);
    w.flag("scalespeculars", s.scalespeculars);
    w.text("gfxrenderer", s.gfxrenderer);
    w.flag("shadows", s.shadows);
    w.values("shadowtune", s.shadow_map_size, 0, s.shadow_range, 0);
}

void write_renderer_and_simulation(sim_settings const &s, entry_writer &w) {
    w.number("gfx.shadows.cab.range", s.gfx_shadows_cab_range);
    w.flag("gfx.smoke", s.gfx_smoke);
    w.number("gfx.smoke.fidelity", s.gfx_smoke_fidelity);
    w.flag("smoothtraction", s.smoothtraction);
    w.number("splinefidelity", s.splinefidelity);
    w.flag("rendercab", s.rendercab);
    w.flag("createswitchtrackbeds", s.createswitchtrackbeds);
    w.flag("gfx.resource.sweep", s.gfx_resource_sweep);
    w.flag("gfx.resource.move", s.gfx_resource_move);
    w.number("gfx.reflections.framerate",
             s.reflection_interval == 0.0 ? HUGE_VAL : 1.0 / s.reflection_interval);
    w.number("gfx.reflections.fidelity", s.gfx_reflections_fidelity);
    w.number("timespeed", s.time_speed);
    w.number("multisampling", s.multisampling);
    w.number("latitude", s.latitude);
    w.number("convertmodels", s.convertmodels);
    w.flag("file.binary.terrain", s.file_binary_terrain);
    w.flag("inactivepause", s.inactivepause);
    w.number("slowmotion", s.slowmotion);
    w.flag("hideconsole", s.hideconsole);
    w.flag("rollfix", s.rollfix);
    w.number("fpsaverage", s.fpsaverage);
    w.number("fpsdeviation", s.fpsdeviation);
}

void write_devices(sim_settings const &s, entry_writer &w) {
    w.indexed_rows("calibrate5din", s.input_calibration);
    w.indexed_rows("calibrate5dout", s.output_calibration);
    w.sequence("calibrateoutmaxvalues", s.calibrateoutmaxvalues);
    w.number("calibrateoutdebuginfo", s.calibrateoutdebuginfo);
    for (std::size_t channel = 0; channel < s.pwm.size(); ++channel) {
        w.values("pwm", channel, s.pwm[channel]);
    }
    w.number("brakestep", s.brakestep);
    w.flag("joinduplicatedevents", s.joinduplicatedevents);
    w.number("hiddenevents", s.hiddenevents);
    w.flag("pause", (s.pause_flags & 1) != 0);
    w.text("lang", s.lang);
    w.number("python.updatetime", s.python_updatetime);
    w.values("uitextcolor", s.uitextcolor.r * 255.f, s.uitextcolor.g * 255.f, s.uitextcolor.b * 255.f);
    w.number("ui.bg.opacity", s.ui_bg_opacity);
    w.flag("input.gamepad", s.input_gamepad);
    if (s.uart.enable) {
        w.values("uart", s.uart.port, s.uart.baud, s.uart.updatetime);
    }
    w.sequence("uarttune", s.uart.tune);
    w.number("uarttachoscale", s.uart.tachoscale);
    w.sequence("uartfeature", s.uart.features);
    w.flag("uartdebug", s.uart.debug);
    w.text("extcam.cmd", s.extcam_cmd);
    w.text("extcam.rec", s.extcam_rec);
    w.values("extcam.res", s.extcam_res.x, s.extcam_res.y);
}

void write_pipeline_and_network(sim_settings const &s, entry_writer &w) {
    w.flag("compresstex", s.compresstex);
    w.number("gfx.framebuffer.width", s.gfx_framebuffer_width);
    w.number("gfx.framebuffer.height", s.gfx_framebuffer_height);
    w.flag("gfx.shadowmap.enabled", s.gfx_shadowmap_enabled);
    w.number("randomseed", s.randomseed);
    w.flag("gfx.envmap.enabled", s.gfx_envmap_enabled);
    w.flag("gfx.postfx.motionblur.enabled", s.gfx_postfx_motionblur_enabled);
    w.number("gfx.postfx.motionblur.shutter", s.gfx_postfx_motionblur_shutter);
    w.flag("gfx.postfx.chromaticaberration.enabled", s.gfx_postfx_chromaticaberration_enabled);
    w.flag("gfx.skiprendering", s.gfx_skiprendering);
    w.flag("gfx.skippipeline", s.gfx_skippipeline);
    w.flag("gfx.extraeffects", s.gfx_extraeffects);
    w.flag("gfx.shadergamma", s.gfx_shadergamma);
    w.number("gfx.shadow.angle.min", s.gfx_shadow_angle_min);
    w.number("gfx.shadow.rank.cutoff", s.gfx_shadow_rank_cutoff);
    w.flag("python.enabled", s.python_enabled);
    w.flag("python.threadedupload", s.python_threadedupload);
    w.flag("python.uploadmain", s.python_uploadmain);
    w.flag("python.mipmaps", s.python_mipmaps);
    for (auto const &server : s.network_server) {
        w.values("network.server", server.first, server.second);
    }
    if (s.network_client) {
        w.values("network.client", s.network_client->first, s.network_client->second);
    }
    w.text("execonexit", s.execonexit);
}

} // namespace

void sim_settings::export_as_text(std::ostream &output) const {
    entry_writer writer;
    write_view_and_sound(*this, writer);
    write_world(*this, writer);
    write_renderer_and_simulation(*this, writer);
    write_devices(*this, writer);
    write_pipeline_and_network(*this, writer);
    output << writer.str();
}
