// The "gfx." renderer keys, tried before every other settings key; their values are lower-cased.
#include "core/settings_keys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace settings_keys {
namespace {

// Updates per second, kept as the interval between updates; 0 never updates.
void read_reflection_rate(sim_settings &settings, cParser &parser, std::string &) {
    double rate = 0.0;
    if (!request(parser, 1, true)) {
        return;
    }
    parser.pop_double(rate);
    settings.reflection_interval = rate == 0.0 ? std::numeric_limits<double>::infinity() : 1.0 / std::abs(rate);
}

// Given as a negative angle; a positive value is negated.
void read_shadow_angle(sim_settings &settings, cParser &parser, std::string &) {
    float &angle = settings.gfx_shadow_angle_min;
    read_one<float, true>(parser, angle);
    if (angle > 0.f) {
        angle = -angle;
    }
    angle = std::clamp(angle, -1.f, -0.2f);
}

struct format_name {
    std::string_view word;
    unsigned format;
};

constexpr format_name motionblur_formats[] = {{"rg16f", 0x822F}, {"rg32f", 0x8230}};
constexpr format_name colour_formats[] = {
    {"rgb8", 0x8051}, {"rgb16f", 0x881B}, {"rgb32f", 0x8815}, {"r11f_g11f_b10f", 0x8C3A}};
constexpr format_name depth_formats[] = {{"z16", 0x81A5}, {"z24", 0x81A6}, {"z32", 0x81A7}, {"z32f", 0x8CAC}};

// An unknown word leaves the format as it was.
template <auto member, auto const &names>
void format(sim_settings &settings, cParser &parser, std::string &) {
    std::string word;
    read_one<std::string, true>(parser, word);
    auto const found = std::find_if(std::begin(names), std::end(names),
                                    [&word](format_name const &name) { return name.word == word; });
    if (found != std::end(names)) {
        settings.*member = found->format;
    }
}

using s = sim_settings;

constexpr entry gfx_table[] = {
    {"gfx.shadows.cab.range", value<&s::gfx_shadows_cab_range>},
    {"gfx.smoke", value<&s::gfx_smoke>},
    {"gfx.smoke.fidelity", clamped<&s::gfx_smoke_fidelity, 1, 4>},
    {"gfx.resource.sweep", value<&s::gfx_resource_sweep>},
    {"gfx.resource.move", value<&s::gfx_resource_move>},
    {"gfx.reflections.framerate", read_reflection_rate},
    {"gfx.reflections.fidelity", clamped<&s::gfx_reflections_fidelity, 0, 2>},
    {"gfx.framebuffer.width", value<&s::gfx_framebuffer_width>},
    {"gfx.framebuffer.height", value<&s::gfx_framebuffer_height>},
    {"gfx.shadowmap.enabled", value<&s::gfx_shadowmap_enabled>},
    {"gfx.envmap.enabled", value<&s::gfx_envmap_enabled>},
    {"gfx.postfx.motionblur.enabled", value<&s::gfx_postfx_motionblur_enabled>},
    {"gfx.postfx.motionblur.shutter", value<&s::gfx_postfx_motionblur_shutter>},
    {"gfx.postfx.motionblur.format", format<&s::gfx_postfx_motionblur_format, motionblur_formats>},
    {"gfx.postfx.chromaticaberration.enabled", value<&s::gfx_postfx_chromaticaberration_enabled>},
    {"gfx.format.color", format<&s::gfx_format_color, colour_formats>},
    {"gfx.format.depth", format<&s::gfx_format_depth, depth_formats>},
    {"gfx.skiprendering", value<&s::gfx_skiprendering>},
    {"gfx.skippipeline", value<&s::gfx_skippipeline>},
    {"gfx.extraeffects", value<&s::gfx_extraeffects>},
    {"gfx.usegles", value<&s::gfx_usegles>},
    {"gfx.shadergamma", value<&s::gfx_shadergamma>},
    {"gfx.drawrange.factor.max", value<&s::gfx_drawrange_factor_max>},
    {"gfx.shadow.angle.min", read_shadow_angle},
    {"gfx.shadow.rank.cutoff", clamped<&s::gfx_shadow_rank_cutoff, 1, 3>},
    {"gfx.bloom.layers", clamped<&s::gfx_bloom_layers, 1, 16>},
    {"gfx.bloom.threshold", value<&s::gfx_bloom_threshold>},
    {"gfx.bloom.knee", value<&s::gfx_bloom_knee>},
    {"gfx.bloom.mix", value<&s::gfx_bloom_mix>},
};

} // namespace

std::span<entry const> gfx_group() {
    return gfx_table;
}

} // namespace settings_keys
