// gl::register_core_hooks: the GL layer's hook into the settings reader.
#pragma once

namespace gl {

// An extra viewport's window switches vertex array objects off (once, with a log line).
void register_core_hooks();

} // namespace gl
