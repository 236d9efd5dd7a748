// The audio device stand-in: there is no device to open in this build yet, and the bank decodes no file.
#include "audio/openal_renderer.h"

#include <utility>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/utilities.h"

bool openal_renderer::init() {
    write_log("sound: no audio device in this build");
    return false;
}

buffer_handle openal_renderer::fetch_buffer(std::string const &name) {
    if (name.empty()) {
        report_error("Bad file: failed to locate audio file \"\"", log_types::file);
        return 0;
    }
    if (!is_path_inside_data_tree(name)) {
        resolve_file_path(name, path_origin::content); // reports the refusal
        return 0;
    }
    auto path = normalise_path_separators(name);
    auto key = to_lower_copy(path);
    if (auto const found = index_.find(key); found != index_.end()) {
        return found->second;
    }
    buffer_handle const handle = buffers_.size();
    buffers_.push_back({std::move(path)});
    index_.emplace(std::move(key), handle);
    return handle;
}

openal_renderer &global_audio() {
    static openal_renderer device;
    return device;
}
