// The renderer registry and the global renderer.
#include "gfx/renderer_registry.h"

#include <cstdint>

#include "core/logs.h"
#include "gfx/builtin_renderers.h"
#include "gfx/gfx_renderer.h"

std::size_t renderer_registry::name_hash::operator()(std::string const &name) const noexcept {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char const byte : name) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}

namespace {

// The built-in renderers are in the table from its creation: a static initialiser that runs
// before their registration objects (initialisation order between files is the link order)
// still finds them.
renderer_registry::table make_table() {
    renderer_registry::table factories(8);
    factories.emplace("null", make_null_renderer);
    factories.emplace("modern", make_opengl33_renderer);
    factories.emplace("legacy", make_opengl_renderer);
    return factories;
}

} // namespace

renderer_registry::table &renderer_registry::instance() {
    static table factories = make_table();
    return factories;
}

bool renderer_registry::add(std::string const &name, factory make) {
    instance().insert_or_assign(name, std::move(make));
    return true;
}

std::unique_ptr<gfx_renderer> renderer_registry::make_renderer(std::string const &name) {
    auto const &factories = instance();
    auto const found = factories.find(name);
    if (found == factories.end() || !found->second) {
        report_error("renderer \"" + name + "\" not found!");
        return nullptr;
    }
    return found->second();
}

std::unique_ptr<gfx_renderer> &global_renderer() {
    static std::unique_ptr<gfx_renderer> renderer;
    return renderer;
}
