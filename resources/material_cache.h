// The renderer's table of materials: name lookup, file search, variant reloads and their change detection.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "resources/material.h"
#include "resources/resource_refs.h"

class gfx_renderer;
struct sim_settings;

class material_cache {
public:
    // Handle 0, the default material, exists from the start.
    explicit material_cache(gfx_renderer &owner);

    // 0 when no material can be made.
    material_ref fetch(std::string const &name, bool load_now);
    // 0 when none exists or the entry holds 0.
    material_ref find_by_name(std::string const &name) const;
    // {path without extension, extension}; two empty texts when no candidate opens.
    std::pair<std::string, std::string> find_material_file(std::string const &name) const;
    void reload_season_variants();
    void reload_weather_variants();

    // No range check: handles come from this cache.
    opengl_material &material(material_ref handle) { return materials[static_cast<std::size_t>(handle)]; }
    opengl_material const &material(material_ref handle) const {
        return materials[static_cast<std::size_t>(handle)];
    }

    std::vector<opengl_material> materials;
    std::unordered_map<std::string, material_ref> material_names;

private:
    material_ref add(opengl_material &&material, std::string const &normalised_name, bool load_now);

    gfx_renderer &renderer;
};

// Both drawing renderers call this from Tick: it compares the settings' season and weather
// with the pair kept from the previous call and reloads the variants that changed.
class material_variant_watch {
public:
    void check(material_cache &cache, sim_settings const &settings);

private:
    std::string season;
    std::string weather;
};
