// Draw submission of the modern renderer: 2,000 small chunks with material binds against one draw of the same
// triangles and against the driver's bare loop of 2,000 draws with a block upload each.
#include <array>
#include <chrono>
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
#include "core/file_resolver.h"
#include "core/settings.h"
#include "gfx/transform_stacks.h"
#include "gl/buffer.h"
#include "gl/framebuffer.h"
#include "gl/program.h"
#include "gl/ubo.h"
#include "gl/vao.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "resources/material.h"

namespace {

namespace fs = std::filesystem;

constexpr int side = 256;
// With 100 chunks to a bank this makes 20 banks. At 12 triangles of 3 vertices each chunk has 36
// vertices, 72,000 over all chunks.
constexpr int chunk_count = 2000;
constexpr int chunks_per_bank = 100;
constexpr int triangles_per_chunk = 12;

// The corners are (0, 0), (0.01, 0.01) and (0.02, 0), shifted along x by up to 0.0049 according to
// the index. The 12 triangles of one chunk coincide. The baseline buffer is filled from this same
// function, so it holds the same vertices as the renderer's chunks.
gfx::vertex_list chunk_vertices(int index) {
    gfx::vertex_list vertices(triangles_per_chunk * 3);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        auto const corner = static_cast<float>(i % 3);
        vertices[i].position = {0.01f * corner + 0.0001f * static_cast<float>(index % 50), 0.01f * (corner == 1.f ? 1.f : 0.f), 0.f};
        vertices[i].normal = {0.f, 0.f, 1.f};
        vertices[i].texture = {corner * 0.5f, corner * 0.25f};
    }
    return vertices;
}

// One started renderer on a hidden window, in a scratch directory that links the shaders and textures.
struct frame_scene {
    frame_scene() {
        directory = fs::temp_directory_path() / ("zq41-bench-frame-" + std::to_string(::getpid()));
        fs::create_directories(directory);
        fs::create_directory_symlink(fs::path(ZQ_SOURCE_DIR) / "shaders", directory / "shaders");
        fs::create_directory_symlink(fs::path(ZQ_SOURCE_DIR) / "content" / "textures", directory / "textures");
        // The renderer starts only after this change, so that relative paths to shaders and
        // textures lead to the links made above.
        fs::current_path(directory);
        clear_file_resolver_cache();
        auto &settings = global_settings();
        settings.debuglog = 0;
        settings.multisampling = 0;
        settings.gfx_bloom_layers = 1;
        settings.framebuffer_width = side;
        settings.framebuffer_height = side;
        window = open_bench_window(side);
        renderer = std::make_unique<opengl33_renderer>();
        if (!renderer->Startup(window)) {
            std::abort();
        }
        // Two materials are enough to make every chunk switch, since draw_chunks alternates
        // between them.
        materials[0] = renderer->Lookup_Material("demo/brick", true);
        materials[1] = renderer->Lookup_Material("demo/glass", true);
        gfx::geometry_ref bank;
        for (int i = 0; i < chunk_count; ++i) {
            // The remainder is zero at index 0, so a bank exists before the first chunk is added,
            // and a new one follows after every 100 chunks.
            if (i % chunks_per_bank == 0) {
                bank = renderer->Make_Geometry_Bank();
            }
            chunks.push_back(renderer->Add_Geometry(chunk_vertices(i), bank, GL_TRIANGLES));
        }
        // The buffer and the vertex array need a current GL context, so they are made after the
        // window and the renderer.
        make_baseline();
    }
    // Objects that hold GL names go first, while their context still exists; the window and GLFW
    // follow. The scratch directory is left before it is removed.
    ~frame_scene() {
        baseline_array.reset();
        baseline_buffer.reset();
        renderer.reset();
        glfwDestroyWindow(window);
        glfwTerminate();
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(directory, ignored);
    }

    // All chunks lie end to end in one buffer, in index order. One draw can therefore cover
    // everything, and the bare loop can address a single chunk by its offset.
    void make_baseline() {
        gfx::vertex_list all;
        for (int i = 0; i < chunk_count; ++i) {
            auto const part = chunk_vertices(i);
            all.insert(all.end(), part.begin(), part.end());
        }
        baseline_vertices = static_cast<int>(all.size());
        baseline_buffer = std::make_unique<gl::buffer>();
        baseline_buffer->allocate(gl::buffer::array_buffer, all.size() * sizeof(gfx::mesh_vertex), GL_STATIC_DRAW);
        baseline_buffer->upload(gl::buffer::array_buffer, all.data(), 0, all.size() * sizeof(gfx::mesh_vertex));
        baseline_array = std::make_unique<gl::vao>();
        // The offsets are the running sums of the float sizes: 3 floats end at byte 12, 3 more at
        // 24, 2 more at 32, and the last 4 at 48, which is the stride. They must follow any change
        // to the layout of gfx::mesh_vertex.
        std::size_t const offsets[] = {0, 12, 24, 32};
        int const sizes[] = {3, 3, 2, 4};
        for (std::uint32_t attribute = 0; attribute < 4; ++attribute) {
            baseline_array->setup_attrib(*baseline_buffer, attribute, sizes[attribute], GL_FLOAT, 48, offsets[attribute]);
        }
    }

    // Each row calls this inside its timed body, so the bind and the clear weigh equally on all of
    // them.
    void bind_target() {
        renderer->viewports.front()->msaa_fb->bind();
        glViewport(0, 0, side, side);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Each chunk gets a material bind, its own translation and a draw. The push and pop around it
    // return the matrix stack to its former state, so the translations do not add up from chunk to
    // chunk.
    void draw_chunks() {
        auto &stacks = gfx::global_transform_stacks();
        stacks.mode = gfx::transform_stacks::modelview;
        for (int i = 0; i < chunk_count; ++i) {
            renderer->Use_Material(materials[static_cast<std::size_t>(i % 2)], nullptr, nullptr);
            stacks.push();
            stacks.translate(0.001f * static_cast<float>(i % 40), 0.f, 0.f);
            renderer->Draw_Geometry(chunks[static_cast<std::size_t>(i)]);
            stacks.pop();
        }
    }

    fs::path directory;
    GLFWwindow *window = nullptr;
    std::unique_ptr<opengl33_renderer> renderer;
    std::array<material_ref, 2> materials{};
    std::vector<gfx::geometry_ref> chunks;
    std::unique_ptr<gl::buffer> baseline_buffer;
    std::unique_ptr<gl::vao> baseline_array;
    int baseline_vertices = 0;
};

// Mean wall time of one iteration of each baseline, for the ratios the chunk row reports.
double single_draw_ms = 0.0;
// Both times are zero until their row has run, and submit_chunks leaves out a ratio whose divisor
// is zero.
double bare_loop_ms = 0.0;

// The loop is timed with a clock of its own because the mean is needed as a value inside the
// process, for the later row to divide by. When the library repeats a row with more iterations,
// the last call's result stands. Without any iteration the result is zero, which reads as not run.
template <typename Body>
double timed_iterations(benchmark::State &state, Body &&body) {
    auto const begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
    }
    auto const elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin);
    return state.iterations() > 0 ? elapsed.count() / static_cast<double>(state.iterations()) : 0.0;
}

// The scene is built by the first row that asks for it and destroyed after main returns, as a
// function-local static.
frame_scene &scene() {
    static frame_scene instance;
    return instance;
}

void submit_chunks(benchmark::State &state) {
    auto &frame = scene();
    frame.bind_target();
    frame.draw_chunks(); // the warm-up frame uploads every chunk
    glFinish();
    auto const ms = timed_iterations(state, [&frame] {
        frame.bind_target();
        frame.draw_chunks();
        // GL may return before the work is done, so the iteration ends only when everything
        // submitted has completed.
        glFinish();
    });
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * chunk_count);
    if (single_draw_ms > 0.0) {
        state.counters["over_single_draw"] = ms / single_draw_ms;
    }
    if (bare_loop_ms > 0.0) {
        state.counters["over_bare_loop"] = ms / bare_loop_ms;
    }
}

void single_draw_baseline(benchmark::State &state) {
    auto &frame = scene();
    // The program of the first material serves all triangles here, so this row has no material
    // switches.
    auto const &program = *frame.renderer->Material_Data(frame.materials[0]).shader;
    single_draw_ms = timed_iterations(state, [&frame, &program] {
        frame.bind_target();
        // The model block is uploaded once per frame, against once per chunk in the bare loop.
        frame.renderer->model_ubo->upload_range(&frame.renderer->model_ubs, 0, sizeof(frame.renderer->model_ubs));
        program.bind();
        frame.baseline_array->bind();
        glDrawArrays(GL_TRIANGLES, 0, frame.baseline_vertices);
        glFinish();
    });
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * chunk_count);
}

// What the driver itself costs for the chunks' pattern: the same 2,000 draws from the one buffer,
// each after its own 256-byte model-block upload, with no renderer in between.
void bare_loop_baseline(benchmark::State &state) {
    auto &frame = scene();
    auto const &program = *frame.renderer->Material_Data(frame.materials[0]).shader;
    // The loop changes a copy, which leaves the renderer's own model block as it was for the other
    // rows.
    auto block = frame.renderer->model_ubs;
    int const vertices_per_chunk = triangles_per_chunk * 3;
    bare_loop_ms = timed_iterations(state, [&] {
        frame.bind_target();
        program.bind();
        frame.baseline_array->bind();
        for (int i = 0; i < chunk_count; ++i) {
            // Column 3, row 0 of the matrix is the x translation, set to the same step that
            // draw_chunks uses: chunk 45 gives 45 % 40 = 5 and so 0.005.
            block.modelview[3][0] = 0.001f * static_cast<float>(i % 40);
            frame.renderer->model_ubo->upload_range(&block, 0, sizeof(block));
            // Chunk i starts at vertex i * 36, so chunk 3 covers the vertices 108 to 143.
            glDrawArrays(GL_TRIANGLES, i * vertices_per_chunk, vertices_per_chunk);
        }
        glFinish();
    });
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * chunk_count);
}

} // namespace

// The baselines run first, so the chunk row can report its ratios to both.
BENCHMARK(single_draw_baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(bare_loop_baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(submit_chunks)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
