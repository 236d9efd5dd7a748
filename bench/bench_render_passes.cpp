// The demo world's main-viewport colour pass (three shadow cascades and the colour drawing) against one draw of its triangles.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "bench/bench_gl_window.h"
#include "bench/bench_world.h"
#include "core/file_resolver.h"
#include "core/settings.h"
#include "gfx/geometry_bank.h"
#include "gfx/transform_stacks.h"
#include "gl/buffer.h"
#include "gl/framebuffer.h"
#include "gl/ubo.h"
#include "gl/vao.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "scene/world_region.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"
#include "simulation/world_teardown.h"

namespace {

namespace fs = std::filesystem;

constexpr int side = 256;

// The demo loaded into a started renderer, in a scratch copy of content/ (the load writes its region cache).
struct demo_scene {
    demo_scene() {
        directory = fs::temp_directory_path() / ("zq41-bench-passes-" + std::to_string(::getpid()));
        fs::create_directories(directory);
        for (auto const &entry : fs::directory_iterator(fs::path(ZQ_SOURCE_DIR) / "content")) {
            auto const name = entry.path().filename();
            if (!entry.is_directory() || name == "ci" || name == "screenshots") {
                continue;
            }
            if (name == "scenery") {
                fs::copy(entry.path(), directory / name, fs::copy_options::recursive);
            } else {
                fs::create_directory_symlink(entry.path(), directory / name);
            }
        }
        fs::current_path(directory);
        clear_file_resolver_cache();
        auto &settings = global_settings();
        settings.debuglog = 0;
        settings.multisampling = 0;
        settings.gfx_bloom_layers = 1;
        settings.gfx_bloom_mix = 0.f;
        settings.gfx_postfx_motionblur_enabled = false;
        settings.gfx_postfx_chromaticaberration_enabled = false;
        settings.gfx_skippipeline = true;
        settings.gfx_shadowmap_enabled = true;
        settings.shadow_map_size = 512;
        settings.shadow_range = 100.f;
        settings.gfx_envmap_enabled = false;
        settings.gfx_smoke = false;
        settings.width = settings.height = side;
        settings.framebuffer_width = settings.framebuffer_height = side;
        settings.gfx_framebuffer_width = settings.gfx_framebuffer_height = side;
        window = open_bench_window(side);
        global_renderer() = std::make_unique<opengl33_renderer>();
        renderer = static_cast<opengl33_renderer *>(global_renderer().get());
        if (!renderer->Startup(window)) {
            std::abort();
        }
        bench::load_scenery("demo.scn");
        if (simulation::region == nullptr) {
            std::abort();
        }
        global_environment().init();
        global_environment().update();
        // preset 2, which frames the train, the station tracks and the sky
        settings.camera.position = settings.free_camera_positions[2];
        auto const &angles = settings.free_camera_angles[2];
        settings.camera.pitch = angles.x;
        settings.camera.yaw = angles.y;
        settings.camera.roll = angles.z;
        simulation::is_ready = true;
        // one warm-up frame uploads everything
        renderer->Render_Frame();
        glFinish();
    }
    ~demo_scene() {
        simulation::is_ready = false;
        baseline_array.reset();
        baseline_buffer.reset();
        delete simulation::region;
        simulation::region = nullptr;
        simulation::destroy_world_state();
        global_renderer().reset();
        glfwDestroyWindow(window);
        glfwTerminate();
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(directory, ignored);
    }

    void measured_pass() {
        renderer->Draw_Viewport_Pass(*renderer->viewports.front(), rendermode::color);
        glFinish();
    }

    // T triangles of the demo's own section geometry in one buffer.
    void make_baseline(std::uint64_t triangles) {
        gfx::vertex_list source;
        for (auto const &section : simulation::region->sections) {
            if (!section) {
                continue;
            }
            for (auto const &shape : section->shapes) {
                auto const &vertices = renderer->Geometry_Vertices(shape.geometry);
                source.insert(source.end(), vertices.begin(), vertices.end());
            }
        }
        if (source.size() < 3) {
            std::abort();
        }
        gfx::vertex_list all(static_cast<std::size_t>(triangles) * 3);
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i] = source[i % (source.size() - source.size() % 3)];
        }
        baseline_vertices = static_cast<int>(all.size());
        baseline_buffer = std::make_unique<gl::buffer>();
        baseline_buffer->allocate(gl::buffer::array_buffer, all.size() * sizeof(gfx::mesh_vertex), GL_STATIC_DRAW);
        baseline_buffer->upload(gl::buffer::array_buffer, all.data(), 0, all.size() * sizeof(gfx::mesh_vertex));
        baseline_array = std::make_unique<gl::vao>();
        std::size_t const offsets[] = {0, 12, 24, 32};
        int const sizes[] = {3, 3, 2, 4};
        for (std::uint32_t attribute = 0; attribute < 4; ++attribute) {
            baseline_array->setup_attrib(*baseline_buffer, attribute, sizes[attribute], GL_FLOAT, 48, offsets[attribute]);
        }
        baseline_material = renderer->Lookup_Material("demo/brick", true);
    }

    void baseline_pass() {
        gl::framebuffer::unbind();
        glViewport(0, 0, side, side);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer->Use_Material(baseline_material, nullptr, nullptr);
        auto &stacks = gfx::global_transform_stacks();
        stacks.mode = gfx::transform_stacks::modelview;
        stacks.load_identity();
        renderer->model_ubo->upload_range(&renderer->model_ubs, 0, sizeof(renderer->model_ubs));
        baseline_array->bind();
        glDrawArrays(GL_TRIANGLES, 0, baseline_vertices);
        gl::vao::unbind();
        glFinish();
    }

    fs::path directory;
    GLFWwindow *window = nullptr;
    opengl33_renderer *renderer = nullptr; // owned by global_renderer()
    std::unique_ptr<gl::buffer> baseline_buffer;
    std::unique_ptr<gl::vao> baseline_array;
    material_ref baseline_material = 0;
    int baseline_vertices = 0;
};

demo_scene &scene() {
    static demo_scene instance;
    return instance;
}

std::uint64_t frame_triangles = 0;

void colour_pass_with_cascades(benchmark::State &state) {
    auto &demo = scene();
    auto const before = demo.renderer->banks->primitive_count;
    demo.measured_pass();
    frame_triangles = demo.renderer->banks->primitive_count - before;
    for (auto _ : state) {
        demo.measured_pass();
    }
    std::uint32_t drawcalls = 0;
    for (auto const &statistics : demo.renderer->frame_statistics) {
        drawcalls += statistics.drawcalls;
    }
    state.counters["triangles"] = static_cast<double>(frame_triangles);
    state.counters["drawcalls"] = static_cast<double>(drawcalls);
}

void bare_triangles_baseline(benchmark::State &state) {
    auto &demo = scene();
    demo.make_baseline(std::max<std::uint64_t>(frame_triangles, 1));
    for (auto _ : state) {
        demo.baseline_pass();
    }
    state.counters["triangles"] = static_cast<double>(frame_triangles);
}

} // namespace

BENCHMARK(colour_pass_with_cascades)->Unit(benchmark::kMillisecond);
BENCHMARK(bare_triangles_baseline)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
