// The GL layer's hooks into the settings reader, the textures and the materials.
#include "gl/core_hooks.h"

#include "core/logs.h"
#include "core/settings_hooks.h"
#include "gl/capabilities.h"
#include "gl/program.h"
#include "gl/vao.h"
#include "resources/gl_layer_hooks.h"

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
    registered_gl_layer_hooks() = {
        .direct_state_access = [] { return capabilities().direct_state_access; },
        .anisotropic_filtering = [] { return capabilities().anisotropic_filtering; },
        .texture_declarations = [](program const &shader) -> texture_declaration_map const & {
            return shader.texture_declarations;
        },
        .param_declarations = [](program const &shader) -> param_declaration_map const & {
            return shader.param_declarations;
        },
    };
}

} // namespace gl
