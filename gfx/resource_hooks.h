// gfx::register_resource_hooks: the matrix stacks as the resources see them.
#pragma once

namespace gfx {

// Animated sub-models read and replace the current stack's top.
void register_resource_hooks();

} // namespace gfx
