// The renderer's table of materials: fetch, file search and variant reloads.
#include "resources/material_cache.h"

#include <algorithm>

#include "core/logs.h"
#include "core/parser.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "gfx/gfx_renderer.h"
#include "resources/shader_exception.h"
#include "resources/texture.h"

namespace {

// Turns material names into handles, which are indices into one vector, and refreshes entries when
// the season or weather changes. A fetch normalises the name, looks among the known ones, then
// builds a material from a ".mat" file or, failing that, from a bare texture; add() finalizes and
// stores it. Handle 0 is both the default material and the answer for failure. Variant reloads
// work on the entries in place, so handles stay valid.
constexpr int gl_srgb_alpha = 0x8C42;

} // namespace

// The entry made here takes index 0, so the handle returned for a failure can still be passed to
// material().
material_cache::material_cache(gfx_renderer &owner) : renderer(owner) {
    material_names.max_load_factor(1.f);
    material_names.rehash(8);
    materials.emplace_back(&renderer);
}

// Expects a name normalised as in fetch(); nothing is lower-cased here. The first candidate that
// has an entry decides, even if that entry holds 0.
material_ref material_cache::find_by_name(std::string const &name) const {
    auto const &directory = global_settings().textures_directory;
    for (auto const &candidate : {directory + name, name, "textures/" + name}) {
        auto const entry = material_names.find(candidate);
        if (entry != material_names.end()) {
            return entry->second;
        }
    }
    return 0;
}

std::pair<std::string, std::string> material_cache::find_material_file(std::string const &name) const {
    auto const lower = to_lower_copy(name);
    auto const &directory = global_settings().textures_directory;
    return find_existing_file({directory + lower, lower, "textures/" + lower}, {".mat"});
}

material_ref material_cache::fetch(std::string const &name, bool load_now) {
    auto normalised = name.substr(0, name.find('|'));
    auto const generated = starts_with(normalised, "make:") || starts_with(normalised, "internal_src:");
    if (generated) {
        normalised.erase(0, normalised.find(':') + 1);
    } else {
        replace_backslashes(normalised);
        erase_extension(normalised);
        // File names are found case-insensitively, so they are remembered lower-cased.
        normalised = to_lower_copy(normalised);
    }
    erase_leading_slashes(normalised);

    // 0 stands for an unknown name and for one that failed before, so both go on to the search
    // below.
    if (auto const known = find_by_name(normalised); known != 0) {
        return known;
    }
    opengl_material material(&renderer);
    auto const file = generated ? std::pair<std::string, std::string>{} : find_material_file(normalised);
    if (file.first.empty()) {
        auto const texture = renderer.Lookup_Texture(name, load_now, gl_srgb_alpha);
        if (texture != 0) {
            material.name = renderer.Texture_Data(texture).name;
            // The text takes the original name, with the prefix and the part from '|' on that
            // normalising cut off.
            cParser text("texture1: \"" + name + "\"", cParser::source_kind::text);
            material.deserialize(text, load_now);
        }
    } else {
        cParser input(file.first + file.second);
        if (material.deserialize(input, load_now)) {
            material.name = file.first;
        }
    }
    if (material.name.empty()) {
        material_names.emplace(normalised, 0);
        return 0;
    }
    return add(std::move(material), normalised, load_now);
}

material_ref material_cache::add(opengl_material &&material, std::string const &normalised_name, bool load_now) {
    // Finalizing comes before the handle is taken, so a shader error leaves no half-built entry in
    // the vector.
    try {
        material.finalize(load_now);
    } catch (gl::shader_exception const &error) {
        report_error(std::string("invalid shader: ") + error.what(), log_types::generic);
        material_names.emplace(material.name, 0);
        material_names.emplace(normalised_name, 0);
        return 0;
    }
    auto const handle = static_cast<material_ref>(materials.size());
    // The key is the material's own name: one read from "textures/foo.mat" is stored as
    // "textures/foo", and a later fetch of "foo" reaches it through the third candidate of
    // find_by_name().
    material_names.emplace(material.name, handle);
    // Growth may move the elements, so a reference from material() must not be kept across a
    // fetch; the handle may.
    materials.push_back(std::move(material));
    return handle;
}

void material_cache::reload_season_variants() {
    for (auto &material : materials) {
        if (material.update_on_season_change) {
            material.reload();
        }
    }
}

void material_cache::reload_weather_variants() {
    for (auto &material : materials) {
        if (material.update_on_weather_change) {
            material.reload();
        }
    }
}

void material_variant_watch::check(material_cache &cache, sim_settings const &settings) {
    if (!settings.update_item_materials) {
        return;
    }
    // An empty kept value means nothing was recorded yet: the first call, "" to "summer", only
    // stores, and a later "winter" reloads. While the setting is off nothing is stored, so a
    // change made meanwhile is noticed once it is on again.
    auto const season_changed = settings.season != season && !season.empty();
    auto const weather_changed = settings.weather != weather && !weather.empty();
    season = settings.season;
    weather = settings.weather;
    if (season_changed) {
        cache.reload_season_variants();
    }
    if (weather_changed) {
        cache.reload_weather_variants();
    }
}
