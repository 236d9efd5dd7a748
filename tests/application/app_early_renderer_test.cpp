// A renderer made by a static initialiser, which may run before the renderers' own registrations.
#include <memory>

#include "gfx/gfx_renderer.h"
#include "gfx/renderer_registry.h"

namespace {

std::unique_ptr<gfx_renderer> const early_renderer = renderer_registry::make_renderer("null");

} // namespace

std::unique_ptr<gfx_renderer> const &renderer_made_before_main() { return early_renderer; }
