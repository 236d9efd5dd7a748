// The model cache: keys, lookup, file location, loading and remembered failures.
#include "resources/model_cache.h"

#include <exception>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "resources/model3d.h"

namespace {

// Puts the textures directory back however the load ends.
class textures_directory_scope {
public:
    // Holds a copy of the text, since fetch() overwrites the setting itself. Scopes of nested
    // loads end in reverse order, so each puts back what its caller had set.
    textures_directory_scope() : saved(global_settings().textures_directory) {}
    ~textures_directory_scope() { global_settings().textures_directory = saved; }
    // A copy would write the saved directory back a second time, whenever it happened to end.
    textures_directory_scope(textures_directory_scope const &) = delete;
    textures_directory_scope &operator=(textures_directory_scope const &) = delete;

private:
    std::string saved;
};

} // namespace

// Entry 0 holds no model. Failures are indexed as 0, so looking one up yields null by the same
// path as a hit.
model_cache::model_cache() : entries(1) {
    index.max_load_factor(1.f);
    index.rehash(8);
}

model_cache::~model_cache() = default;

model_cache &model_cache::instance() {
    static model_cache cache;
    return cache;
}

// Entry 0 must survive, as failures recorded later point to it. The cache gives up its share of
// the models, so pointers handed out earlier must no longer be used.
void model_cache::clear() {
    entries.resize(1);
    index.clear();
}

TModel3d *model_cache::find_or_load(std::string const &name, bool dynamic, bool log_errors, int u) {
    return instance().fetch(name, dynamic, log_errors, u);
}

TModel3d *model_cache::fetch(std::string const &name, bool dynamic, bool log_errors, int u) {
    textures_directory_scope const restore;
    auto &settings = global_settings();
    if (!dynamic && contains_char(name, '/')) {
        // the model's textures are looked up beside it first
        settings.textures_directory = path_directory(settings.textures_directory + name);
    }

    // "Dir/Box.t3d" with u = 2 gives the key "dir/box^^2", with u = 0 just "dir/box". Each u thus
    // has its own model, read from the same file. The dynamic flag is not in the key: the first
    // load decides it.
    auto base = name;
    erase_extension(base);
    base = to_lower_copy(base);
    auto const suffix = u != 0 ? "^^" + to_string_int(u) : std::string();
    auto const key = base + suffix;

    // A remembered failure ends here with null, without another search or message.
    if (auto const known = index.find(key); known != index.end()) {
        return entries[known->second].model.get();
    }
    // load() stores under the path where the file was found, which may start with "models/"
    // although the caller's name does not.
    if (auto const known = index.find("models/" + key); known != index.end()) {
        return entries[known->second].model.get();
    }

    if (!is_path_inside_data_tree(base)) {
        resolve_file_path(base, path_origin::content); // reports the refusal
        index[key] = 0;
        return nullptr;
    }
    auto const located = locate(base);
    if (located.empty()) {
        // The flag silences only a file that was not found; load() reports a broken one
        // regardless.
        if (log_errors) {
            report_error("Bad file: failed to locate 3d model file \"" + base + "\"", log_types::file);
        }
        index[key] = 0;
        return nullptr;
    }
    return load(located, suffix, dynamic);
}

// The extension is the outer loop, so "models/box.e3d" is chosen before "box.t3d".
std::string model_cache::locate(std::string const &base) {
    for (char const *extension : {".e3d", ".t3d"}) {
        for (char const *prefix : {"", "models/"}) {
            auto const path = prefix + base;
            if (file_exists(path + extension)) {
                return path;
            }
        }
    }
    return {};
}

TModel3d *model_cache::load(std::string const &located, std::string const &suffix, bool dynamic) {
    entries.push_back({std::make_shared<TModel3d>(), std::string()});
    auto &added = entries.back();
    bool loaded = false;
    try {
        loaded = added.model->ReadModelFile(located, dynamic);
    } catch (std::exception const &error) {
        // only the binary reader raises, on a malformed file
        report_error("Bad model: " + std::string(error.what()) + " in \"" + located + ".e3d\"", log_types::model);
    }
    if (!loaded) {
        // Dropping the failed entry keeps the next model's index equal to its position.
        entries.pop_back();
        index[located + suffix] = 0;
        return nullptr;
    }
    added.path = located;
    index[located + suffix] = static_cast<unsigned>(entries.size() - 1);
    // The model is held by a shared pointer, so its address stays the same when the entries vector
    // grows.
    return added.model.get();
}
