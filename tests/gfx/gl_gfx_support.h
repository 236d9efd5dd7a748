// Shared pieces of the renderer GL tests: a temporary shader tree and counted or replaced GL entry points.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glad/gl.h>

#include "core/settings.h"
#include "tests/core/test_support.h"

namespace gfx_test {

// A square target of the side with every effect that would blur a pixel test off: no
// multisampling, bloom, motion blur, chromatic aberration, shadow map or environment map.
inline void use_plain_square_target(int side) {
    auto &settings = global_settings();
    settings.multisampling = 0;
    settings.gfx_bloom_layers = 0;
    settings.gfx_postfx_motionblur_enabled = false;
    settings.gfx_postfx_chromaticaberration_enabled = false;
    settings.gfx_shadowmap_enabled = false;
    settings.gfx_envmap_enabled = false;
    settings.width = settings.height = side;
    settings.framebuffer_width = settings.framebuffer_height = side;
    settings.gfx_framebuffer_width = settings.gfx_framebuffer_height = side;
}

namespace fs = std::filesystem;

// A scratch working directory whose "shaders/" and "textures/" link every shipped file one by one, so a
// test can replace or add single files.
class shader_tree {
public:
    shader_tree() : working(scratch.path()) {
        link_entries(fs::path(ZQ_SOURCE_DIR) / "shaders", scratch.path() / "shaders");
        link_entries(fs::path(ZQ_SOURCE_DIR) / "content" / "textures", scratch.path() / "textures");
    }
    // Adds textures/<name> (a material or picture) to the scratch tree only.
    void write_texture_file(std::string const &name, std::string_view text) const {
        fs::remove(scratch.path() / "textures" / name);
        scratch.write("textures/" + name, text);
        clear_file_resolver_cache();
    }
    // Replaces or adds shaders/<name>.
    void write_shader(std::string const &name, std::string_view text) const {
        fs::remove(scratch.path() / "shaders" / name);
        scratch.write("shaders/" + name, text);
        clear_file_resolver_cache();
    }
    void remove_shader(std::string const &name) const {
        fs::remove(scratch.path() / "shaders" / name);
        clear_file_resolver_cache();
    }
    void add_fixture(std::string const &name) const {
        write_shader(name, test_support::read_file(fs::path(ZQ_TEST_DIR) / "fixtures" / "shaders" / name));
    }
    fs::path const &path() const { return scratch.path(); }

private:
    // Real directories with a link per file, so that a test's own files never reach the source tree.
    static void link_entries(fs::path const &source, fs::path const &target) {
        fs::create_directories(target);
        for (auto const &entry : fs::recursive_directory_iterator(source)) {
            auto const relative = entry.path().lexically_relative(source);
            if (entry.is_directory()) {
                fs::create_directories(target / relative);
            } else {
                fs::create_directories((target / relative).parent_path());
                fs::create_symlink(entry.path(), target / relative);
            }
        }
    }

    test_support::scratch_directory scratch;
    test_support::working_directory working;
};

template <auto &slot, typename function>
struct counted_base;

template <auto &slot, typename result, typename... arguments>
struct counted_base<slot, result (*)(arguments...)> {
    static inline result (*real)(arguments...) = nullptr;
    static inline int calls = 0;
    static result call(arguments... values) {
        ++calls;
        return real(values...);
    }
};

// Counts the calls of one glad entry point while it lives, and restores the pointer after.
template <auto &slot>
struct counted : counted_base<slot, std::remove_reference_t<decltype(slot)>> {
    using base = counted_base<slot, std::remove_reference_t<decltype(slot)>>;
    counted() {
        base::real = slot;
        base::calls = 0;
        slot = &base::call;
    }
    ~counted() { slot = base::real; }
    counted(counted const &) = delete;
    counted &operator=(counted const &) = delete;
    int count() const { return base::calls; }
    void reset() const { base::calls = 0; }
};

// Replaces one glad entry point while it lives.
template <auto &slot>
struct replaced {
    using function = std::remove_reference_t<decltype(slot)>;
    explicit replaced(function replacement) : real(slot) { slot = replacement; }
    ~replaced() { slot = real; }
    replaced(replaced const &) = delete;
    replaced &operator=(replaced const &) = delete;
    function real;
};

// The pairs start-up links, and the material programs over the shared vertex stage.
inline std::vector<std::pair<std::string, std::string>> const shipped_programs = {
    {"traction.vert", "traction.frag"},    {"freespot.vert", "freespot.frag"},
    {"simpleuv.vert", "shadowmap.frag"},   {"simpleuv.vert", "alphashadowmap.frag"},
    {"vertexonly.vert", "pick.frag"},      {"simpleuv.vert", "pick_surface.frag"},
    {"simpleuv.vert", "billboard.frag"},   {"sun.vert", "sun.frag"},
    {"moon.vert", "moon.frag"},            {"hiddenarea.vert", "hiddenarea.frag"},
    {"quad.vert", "copy.frag"},            {"quad.vert", "gles_depthpointer.frag"},
    {"vertex.vert", "mat_default_0.frag"}, {"vertex.vert", "mat_default_1.frag"},
    {"vertex.vert", "mat_default_2.frag"}, {"vertex.vert", "mat_invalid.frag"},
    {"quad.vert", "postfx_motionblur.frag"}, {"quad.vert", "postfx_tonemapping.frag"},
    {"quad.vert", "postfx_chromaticaberration.frag"}, {"quad.vert", "postfx_eyeadaptation.frag"},
    {"quad.vert", "bloom/prefilter.frag"}, {"quad.vert", "bloom/downsample.frag"},
    {"quad.vert", "bloom/upsample.frag"},  {"quad.vert", "bloom/gauss_lat.frag"},
    {"quad.vert", "bloom/gauss_lon.frag"}, {"quad.vert", "bloom/mix.frag"},
};

} // namespace gfx_test
