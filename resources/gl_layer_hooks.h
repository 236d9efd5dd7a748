// gl_layer_hooks: what textures and materials ask of the GL layer, which registers the answers at start-up.
#pragma once

#include <map>
#include <string>

#include "resources/shader_declarations.h"

namespace gl {
class program;
}

using texture_declaration_map = std::map<std::string, gl::texture_declaration>;
using param_declaration_map = std::map<std::string, gl::param_declaration>;

struct gl_layer_hooks {
    bool (*direct_state_access)() = nullptr;
    bool (*anisotropic_filtering)() = nullptr;
    texture_declaration_map const &(*texture_declarations)(gl::program const &program) = nullptr;
    param_declaration_map const &(*param_declarations)(gl::program const &program) = nullptr;
};

gl_layer_hooks &registered_gl_layer_hooks();

// Each runs its hook; while nothing is registered the driver offers no extension and programs declare nothing.
bool gl_direct_state_access();
bool gl_anisotropic_filtering();
texture_declaration_map const &program_texture_declarations(gl::program const &program);
param_declaration_map const &program_param_declarations(gl::program const &program);
