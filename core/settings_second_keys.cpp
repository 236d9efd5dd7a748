// The settings keys of the second group, compared after the first group's keys.
#include "core/settings_keys.h"

#include <algorithm>

#include "core/settings_hooks.h"

namespace settings_keys {
namespace {

void read_uart(sim_settings &settings, cParser &parser, std::string &) {
    auto &uart = settings.uart;
    uart.enable = true;
    request(parser, 3, false);
    parser.pop_string(uart.port).pop_int(uart.baud).pop_float(uart.updatetime);
}

void read_uarttune(sim_settings &settings, cParser &parser, std::string &) {
    request(parser, settings.uart.tune.size(), true);
    for (auto &value : settings.uart.tune) {
        parser.pop_float(value);
    }
}

void read_uartfeature(sim_settings &settings, cParser &parser, std::string &) {
    request(parser, settings.uart.features.size(), true);
    for (auto &feature : settings.uart.features) {
        parser.pop_bool(feature);
    }
}

template <auto member>
void uart_value(sim_settings &settings, cParser &parser, std::string &) {
    read_one<std::remove_reference_t<decltype(settings.uart.*member)>, true>(parser, settings.uart.*member);
}

// Frames per second, kept as a period; 0 or less means no limit.
template <auto member>
void frame_period(sim_settings &settings, cParser &parser, std::string &) {
    float rate = 0.f;
    if (!request(parser, 1, true)) {
        return;
    }
    parser.pop_float(rate);
    settings.*member = rate > 0.f ? 1.f / rate : 0.f;
}

void read_python_viewport(sim_settings &settings, cParser &parser, std::string &) {
    python_viewport_config viewport;
    request(parser, 8, false);
    parser.pop_string(viewport.surface)
        .pop_string(viewport.monitor)
        .pop_int(viewport.width)
        .pop_int(viewport.height)
        .pop_float(viewport.offset.x)
        .pop_float(viewport.offset.y)
        .pop_float(viewport.scale.x)
        .pop_float(viewport.scale.y);
    settings.python_viewport.push_back(std::move(viewport));
}

// A window besides the main one is told at once: the GL layer stops using vertex array objects.
void read_extraviewport(sim_settings &settings, cParser &parser, std::string &) {
    extraviewport_config viewport;
    request(parser, 16, false);
    parser.pop_string(viewport.name).pop_int(viewport.width).pop_int(viewport.height).pop_float(viewport.draw_range);
    for (auto &value : viewport.screen) {
        parser.pop_float(value);
    }
    if (viewport.name != "MAIN") {
        notify_extra_window();
    }
    settings.extraviewport.push_back(std::move(viewport));
}

void read_headtrack(sim_settings &settings, cParser &parser, std::string &) {
    auto &config = settings.headtrack;
    request(parser, 14, true);
    parser.pop_string(config.joy)
        .pop_bool(config.magic_window)
        .pop_int(config.move_axes.x)
        .pop_int(config.move_axes.y)
        .pop_int(config.move_axes.z)
        .pop_float(config.move_mul.x)
        .pop_float(config.move_mul.y)
        .pop_float(config.move_mul.z)
        .pop_int(config.rot_axes.x)
        .pop_int(config.rot_axes.y)
        .pop_int(config.rot_axes.z)
        .pop_float(config.rot_mul.x)
        .pop_float(config.rot_mul.y)
        .pop_float(config.rot_mul.z);
}

// While GLES is in use the value token is made ready but not taken; the next key drops it.
void read_compresstex(sim_settings &settings, cParser &parser, std::string &) {
    request(parser, 1, true);
    if (!settings.gfx_usegles) {
        parser.pop_bool(settings.compresstex);
    }
}

std::pair<std::string, std::string> read_peer(cParser &parser) {
    std::pair<std::string, std::string> peer;
    request(parser, 2, true);
    parser.pop_string(peer.first).pop_string(peer.second);
    return peer;
}

void read_network_server(sim_settings &settings, cParser &parser, std::string &) {
    settings.network_server.push_back(read_peer(parser));
}

void read_network_client(sim_settings &settings, cParser &parser, std::string &) {
    settings.network_client = read_peer(parser);
}

// "cmd_/c_start" runs as "cmd /c start".
void read_execonexit(sim_settings &settings, cParser &parser, std::string &) {
    read_one<std::string, true>(parser, settings.execonexit);
    std::replace(settings.execonexit.begin(), settings.execonexit.end(), '_', ' ');
}

// The camera's frame size: each side 1 .. 8192 pixels.
void read_extcam_res(sim_settings &settings, cParser &parser, std::string &) {
    request(parser, 2, true);
    auto &size = settings.extcam_res;
    parser.pop_int(size.x).pop_int(size.y);
    size.x = std::clamp(size.x, 1, 8192);
    size.y = std::clamp(size.y, 1, 8192);
}

using s = sim_settings;

constexpr entry second_group_table[] = {
    {"screenshotsdir", value<&s::screenshotsdir>},
    {"uart", read_uart},
    {"uarttune", read_uarttune},
    {"uarttachoscale", uart_value<&uart_config::tachoscale>},
    {"uartfeature", read_uartfeature},
    {"uartdebug", uart_value<&uart_config::debug>},
    {"uartmainpercentage", uart_value<&uart_config::mainpercentage>},
    {"loadinglog", value<&s::loadinglog>},
    {"ddsupperorigin", value<&s::ddsupperorigin>},
    {"captureonstart", value<&s::captureonstart>},
    {"gui.defaultwindows", value<&s::gui_defaultwindows>},
    {"gui.showtranscripts", value<&s::gui_showtranscripts>},
    {"gui.trainingdefault", value<&s::gui_trainingdefault>},
    {"gfx.angleplatform", value<&s::gfx_angleplatform>},
    {"gfx.gldebug", value<&s::gfx_gldebug>},
    {"ui.fontsize", value<&s::ui_fontsize>},
    {"ui.scale", value<&s::ui_scale>},
    {"python.enabled", value<&s::python_enabled>},
    {"python.fpslimit", frame_period<&s::python_fpslimit>},
    {"python.mipmaps", value<&s::python_mipmaps>},
    {"python.displaywindows", value<&s::python_displaywindows>},
    {"python.threadedupload", value<&s::python_threadedupload>},
    {"python.vsync", value<&s::python_vsync>},
    {"python.sharectx", value<&s::python_sharectx>},
    {"python.uploadmain", value<&s::python_uploadmain>},
    {"python.viewport", read_python_viewport},
    {"extraviewport", read_extraviewport},
    {"map.highlightdistance", value<&s::map_highlightdistance>},
    {"headtrack", read_headtrack},
    {"vr.enabled", value<&s::vr_enabled>},
    {"vr.backend", value<&s::vr_backend>},
    {"compresstex", read_compresstex},
    {"fpslimit", frame_period<&s::fpslimit>},
    {"randomseed", value<&s::randomseed>},
    {"network.server", read_network_server},
    {"network.client", read_network_client},
    {"execonexit", read_execonexit},
    {"map.manualswitchcontrol", value<&s::map_manualswitchcontrol>},
    {"prepend_scn", value<&s::prepend_scn>},
    {"crashdamage", value<&s::crashdamage>},
    // one token each, as written: the command line is split into words when it is started
    {"extcam.cmd", as_written<&s::extcam_cmd>},
    {"extcam.rec", as_written<&s::extcam_rec>},
    {"extcam.res", read_extcam_res},
};

} // namespace

std::span<entry const> second_group() {
    return second_group_table;
}

} // namespace settings_keys
