// The renderer that draws nothing, and its registration as "null".
#include "gfx/null_renderer.h"

#include <stdexcept>

#include "gfx/builtin_renderers.h"
#include "gfx/renderer_registry.h"

std::unique_ptr<gfx_renderer> make_null_renderer() { return std::make_unique<null_renderer>(); }

namespace {

[[maybe_unused]] bool const registered = renderer_registry::add("null", make_null_renderer);

} // namespace

texture_ref null_renderer::Lookup_Texture(std::string const &, bool, int) { throw std::runtime_error("not impl"); }

opengl_texture *null_renderer::Texture_Data(texture_ref) { throw std::runtime_error("not impl"); }

material_ref null_renderer::Lookup_Material(std::string const &name, bool) {
    material_names.push_back(name);
    return static_cast<material_ref>(material_names.size());
}

opengl_material const *null_renderer::Material_Data(material_ref) const { return nullptr; }

std::shared_ptr<gl::program> null_renderer::Lookup_Material_Program(std::string const &) {
    throw std::runtime_error("not impl");
}
