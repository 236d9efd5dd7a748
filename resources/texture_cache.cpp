// Texture cache: name canonicalisation, directory-major file search, binding and the sweep.
#include "resources/texture_cache.h"

#include <glad/gl.h>

#include <chrono>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "resources/texture.h"

namespace {

// Textures live in one growing list, and a texture_ref is an index into it. fetch reduces a
// request to a canonical name, looks it up with find_by_name, then searches the disk with
// locate_file and appends an entry under the path found. Entry 0 stands for no texture and takes
// refs outside the list. Uses are stamped with sweep_clock, which moves on only when sweep_unused
// runs; that method walks the list a window at a time and releases the GL objects of idle entries,
// while their refs stay valid.
std::int64_t steady_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Cuts the name at the first bar, then splits the traits off at the last colon: "Grass.dds:rs|old"
// becomes "Grass.dds:rs", then traits "rs" and name "Grass.dds", which goes on to lose its
// extension and upper case.
canonical_texture_name canonicalise_texture_name(std::string name) {
    canonical_texture_name result;
    if (auto const bar = name.find('|'); bar != std::string::npos) {
        name.erase(bar);
    }
    // Both flags are read before the prefix is erased. These names return early, so their case and
    // any later colons survive, and a non-empty source_type tells fetch to skip the file search.
    auto const generated = name.starts_with("make:");
    auto const internal = name.starts_with("internal_src:");
    if (generated || internal) {
        name.erase(0, name.find(':') + 1);
        erase_leading_slashes(name);
        result.source_type = generated ? "make:" : "internalsrc:";
        result.name = std::move(name);
        return result;
    }
    // The traits must go before erase_extension runs, since they follow the extension.
    if (auto const colon = name.rfind(':'); colon != std::string::npos) {
        result.traits = name.substr(colon + 1);
        name.erase(colon);
    }
    erase_extension(name);
    erase_leading_slashes(name);
    name = to_lower_copy(name);
    if (name.starts_with('#') || name.find("/#") != std::string::npos) {
        result.traits += '#';
    }
    result.name = std::move(name);
    return result;
}

texture_cache::texture_cache(clock_function clock_source)
    : clock(clock_source ? std::move(clock_source) : clock_function(steady_now)) {
    // Pushed first so that it takes index 0, the value of none; real textures therefore start at
    // 1.
    entries.push_back({std::make_unique<opengl_texture>(), 0});
    sweep_clock = clock();
}

texture_cache::~texture_cache() { delete_all(); }

std::size_t texture_cache::checked_index(texture_ref texture) const {
    return texture < entries.size() ? texture : 0;
}

// Tries the same three spellings as locate_file, because fetch indexes a file under the path
// found: "tr/grass" also hits an entry stored as "textures/tr/grass".
texture_ref texture_cache::find_by_name(std::string const &name) const {
    auto const &settings = global_settings();
    for (auto const &candidate : {settings.textures_directory + name, name, "textures/" + name}) {
        if (auto const found = name_index.find(candidate); found != name_index.end()) {
            return found->second;
        }
    }
    return none;
}

std::pair<std::string, std::string> texture_cache::locate_file(std::string const &name) const {
    // names come from content: a refused one is simply not found
    if (!is_path_inside_data_tree(name)) {
        resolve_file_path(name, path_origin::content);
        return {};
    }
    auto const &settings = global_settings();
    std::vector<std::string> const candidates{settings.textures_directory + name, name, "textures/" + name};
    // A separate first search lets the configured extension win in all three places before another
    // extension is tried in any.
    auto found = find_existing_file(candidates, {settings.defaultext});
    if (found.first.empty()) {
        found = find_existing_file(candidates, {".dds", ".tga", ".ktx", ".png", ".bmp", ".jpg", ".tex"});
    }
    return found;
}

texture_ref texture_cache::fetch(std::string name, bool load_now, std::int32_t format_hint) {
    auto canonical = canonicalise_texture_name(std::move(name));
    // Traits, load_now and format_hint have no effect on a name already known; the first request
    // decides them.
    if (auto const known = find_by_name(canonical.name); known != none) {
        return known;
    }
    std::string path = canonical.name;
    std::string source_type = canonical.source_type;
    if (source_type.empty()) {
        std::tie(path, source_type) = locate_file(canonical.name);
        // A miss adds no entry, so the next request for the name searches the disk and reports
        // again.
        if (path.empty()) {
            report_error("Bad file: failed to locate texture file \"" + canonical.name + "\"", log_types::file);
            return none;
        }
    }
    auto texture = std::make_unique<opengl_texture>();
    texture->traits = canonical.traits;
    texture->name = path;
    texture->source_type = source_type;
    texture->format_hint = format_hint;
    // Taken before push_back, so it equals the position the new entry gets.
    auto const index = static_cast<texture_ref>(entries.size());
    // Stays valid after the move and when the list grows, since the object itself is on the heap.
    auto *created = texture.get();
    entries.push_back({std::move(texture), 0});
    name_index.emplace(path, index);
    write_log_str("Created texture object for \"" + path + "\"", log_types::texture);
    if (load_now) {
        created->read_file();
    }
    return index;
}

void texture_cache::bind_to_unit(int unit, texture_ref texture) {
    if (unit < 0 || unit >= texture_unit_count) {
        return;
    }
    auto const index = checked_index(texture);
    if (index == 0) {
        opengl_texture::unbind_unit(unit);
        return;
    }
    entries[index].last_use = sweep_clock;
    auto &object = *entries[index].texture;
    if (!object.is_created && !object.make_gl_object(false)) {
        return;
    }
    object.bind_to_unit(unit);
}

opengl_texture *texture_cache::touch(texture_ref texture) {
    auto const index = checked_index(texture);
    if (index != 0) {
        // entry 0 holds no GL object, so it never takes part in the sweep
        entries[index].last_use = sweep_clock;
    }
    return entries[index].texture.get();
}

opengl_texture *texture_cache::texture(texture_ref texture) const {
    return entries[checked_index(texture)].texture.get();
}

std::int64_t texture_cache::last_use(texture_ref texture) const { return entries[checked_index(texture)].last_use; }

// With 130 entries and a window of 60, successive calls cover 0-59, 60-119 and 120-129, then start
// over, so one call's work stays bounded.
void texture_cache::sweep_unused() {
    sweep_clock = clock();
    auto const end = std::min(entries.size(), sweep_cursor + sweep_window);
    auto released = false;
    for (auto index = sweep_cursor; index < end; ++index) {
        auto &record = entries[index];
        // A stamp of 0 means unused since creation or since the last release, so an entry is
        // released at most once per period of use.
        if (record.last_use != 0 && sweep_clock - record.last_use > idle_limit) {
            record.texture->release_gl_object();
            record.last_use = 0;
            released = true;
        }
    }
    sweep_cursor = sweep_cursor + sweep_window < entries.size() ? sweep_cursor + sweep_window : 0;
    if (released) {
        opengl_texture::bound_units.fill(-1);
    }
}

void texture_cache::delete_all() {
    for (auto &record : entries) {
        if (record.texture) {
            record.texture->delete_gl_name();
        }
        // The GL name goes first, while the object that holds it still exists.
        record.texture.reset();
    }
    entries.clear();
    name_index.clear();
}

std::string texture_cache::memory_report() const {
    std::size_t created = 0;
    std::uint64_t vram = 0;
    std::uint64_t total = 0;
    for (auto const &record : entries) {
        if (!record.texture) {
            continue;
        }
        total += record.texture->size_kb;
        if (record.texture->is_created) {
            ++created;
            vram += record.texture->size_kb;
        }
    }
    // The placeholder is not counted; the empty test keeps size() - 1 from wrapping after
    // delete_all.
    auto const count = entries.empty() ? 0 : entries.size() - 1;
    auto const megabytes = [](std::uint64_t kb) { return to_string_fixed(static_cast<float>(kb) / 1024.f, 2); };
    return "textures: " + std::to_string(created) + " (" + megabytes(vram) + " mb) in vram, " +
           std::to_string(count) + " (" + megabytes(total) + " mb) total";
}
