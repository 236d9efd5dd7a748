// The legacy renderer's registration as "legacy".
#include "gfx/legacy/opengl_renderer.h"

#include "gfx/builtin_renderers.h"
#include "gfx/renderer_registry.h"

std::unique_ptr<gfx_renderer> make_opengl_renderer() { return std::make_unique<opengl_renderer>(); }

namespace {

[[maybe_unused]] bool const registered = renderer_registry::add("legacy", make_opengl_renderer);

} // namespace
