// gl::register_core_hooks: the GL layer's hooks into the settings reader, the textures and the materials.
#pragma once

namespace gl {

// An extra viewport's window switches vertex array objects off (once, with a log line); textures
// learn the driver's extensions and materials read their programs' declarations.
void register_core_hooks();

} // namespace gl
