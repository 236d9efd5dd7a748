// The modern renderer's registration as "modern".
#include "opengl33renderer/opengl33_renderer.h"

#include "gfx/builtin_renderers.h"
#include "gfx/renderer_registry.h"

std::unique_ptr<gfx_renderer> make_opengl33_renderer() { return std::make_unique<opengl33_renderer>(); }

namespace {

[[maybe_unused]] bool const registered = renderer_registry::add("modern", make_opengl33_renderer);

} // namespace
