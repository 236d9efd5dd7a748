// The GL layer's hook into the settings reader.
#include "gl/core_hooks.h"

#include "core/logs.h"
#include "core/settings_hooks.h"
#include "gl/vao.h"

namespace gl {
namespace {

// Vertex array objects cannot be shared between the contexts of several windows.
void stop_vertex_array_objects() {
    if (vao::use_vao) {
        vao::use_vao = false;
        write_log("using multiple windows, disabling vao!", log_types::generic);
    }
}

} // namespace

void register_core_hooks() {
    registered_settings_hooks().extra_window = stop_vertex_array_objects;
}

} // namespace gl
