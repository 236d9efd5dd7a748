// The demo world's main-viewport colour pass (three shadow cascades and the colour drawing) against one draw of its triangles.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_inverse.hpp>

#include "bench/bench_capture.h"
#include "bench/bench_gl_window.h"
#include "bench/bench_timing.h"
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

// Used for the window, the render sizes and the baseline's viewport alike, so that both passes
// cover the same 256 x 256 pixels.
constexpr int side = 256;

// Records the vertices of every triangle draw of the colour drawing into the window, read back from
// the bound vertex array's buffers; other passes and line draws pass through untouched.
namespace capture {

// The hooks replace plain GL function pointers, which carry no user data, so their context lives
// in these globals. capture_colour_triangles fills them before it installs the hooks.
opengl33_renderer const *renderer = nullptr;
glm::mat4 view_inverse{1.f};
gfx::vertex_list triangles;
// The real entry points. The hooks must forward through these, because glDrawArrays itself leads
// back to the hook while it is installed.
PFNGLDRAWARRAYSPROC draw_arrays = nullptr;
PFNGLDRAWRANGEELEMENTSBASEVERTEXPROC draw_elements = nullptr;

bool recorded_here(GLenum mode) {
    GLint framebuffer = -1;
    // Framebuffer 0 is the window; draws into any other target, such as a shadow map, fail this
    // test.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    return renderer->current_mode == rendermode::color && framebuffer == 0 &&
           (mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP);
}

std::vector<std::uint8_t> read_buffer(GLint name) {
    GLint previous = 0;
    // Goes through the copy-read binding and restores it afterwards, so the array and element
    // bindings of the draw being intercepted are left alone.
    glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &previous);
    glBindBuffer(GL_COPY_READ_BUFFER, static_cast<GLuint>(name));
    GLint64 size = 0;
    glGetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, size, bytes.data());
    glBindBuffer(GL_COPY_READ_BUFFER, static_cast<GLuint>(previous));
    return bytes;
}

// The mesh vertices of attribute 0's buffer, from its first byte on; empty when it has none.
std::vector<gfx::mesh_vertex> bound_vertices() {
    GLint enabled = 0;
    GLint name = 0;
    GLint stride = 0;
    void *pointer = nullptr;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &name);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    // Only a buffer laid out as whole mesh_vertex records can be read back. For anything else the
    // empty list makes the hook skip recording, while the draw still goes ahead.
    if (enabled == 0 || name == 0 || stride != static_cast<GLint>(sizeof(gfx::mesh_vertex))) {
        return {};
    }
    auto const bytes = read_buffer(name);
    // With a buffer bound, the attribute pointer is a byte offset into it and not an address.
    auto const start = reinterpret_cast<std::uintptr_t>(pointer);
    // The min keeps the unsigned subtraction from wrapping when the offset lies past the end. With
    // 48-byte vertices, a 480-byte buffer and offset 96 give 384 / 48 = 8 vertices, while offset
    // 600 gives none.
    std::vector<gfx::mesh_vertex> vertices((bytes.size() - std::min<std::size_t>(start, bytes.size())) /
                                           sizeof(gfx::mesh_vertex));
    if (!vertices.empty()) {
        std::memcpy(vertices.data(), bytes.data() + start, vertices.size() * sizeof(gfx::mesh_vertex));
    }
    return vertices;
}

void record(GLenum mode, std::vector<gfx::mesh_vertex> const &vertices, std::vector<std::int64_t> const &order) {
    // The model-view already contains the view rotation; multiplying by its inverse cancels that
    // and leaves camera-relative positions, so draws with different model-views can share one
    // list.
    auto const to_camera = view_inverse * renderer->model_ubs.modelview;
    // The inverse transpose keeps normals perpendicular to their surfaces under non-uniform
    // scaling.
    auto const normals = glm::inverseTranspose(glm::mat3(to_camera));
    auto const moved = [&](std::int64_t index) {
        // at() throws for an index outside the buffer instead of reading past it.
        auto vertex = vertices.at(static_cast<std::size_t>(index));
        vertex.position = glm::vec3(to_camera * glm::vec4(vertex.position, 1.f));
        vertex.normal = normals * vertex.normal;
        return vertex;
    };
    bench::append_triangles(mode, order, moved, triangles);
}

// Has the same signature and calling convention as the pointer it replaces.
void GLAD_API_PTR recorded_draw_arrays(GLenum mode, GLint first, GLsizei count) {
    if (recorded_here(mode)) {
        auto const vertices = bound_vertices();
        if (!vertices.empty()) {
            std::vector<std::int64_t> order(static_cast<std::size_t>(count));
            for (std::size_t i = 0; i < order.size(); ++i) {
                // An array draw has no indices, so the order is written out: first = 4 and count =
                // 3 give 4, 5, 6.
                order[i] = first + static_cast<std::int64_t>(i);
            }
            record(mode, vertices, order);
        }
    }
    // The draw is issued whether or not it was recorded, so the captured frame comes out as usual.
    draw_arrays(mode, first, count);
}

void GLAD_API_PTR recorded_draw_elements(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                                         void const *indices, GLint base_vertex) {
    // Only 32-bit indices are decoded; draws with other index types are passed on unrecorded.
    if (recorded_here(mode) && type == GL_UNSIGNED_INT) {
        auto const vertices = bound_vertices();
        GLint element_buffer = 0;
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element_buffer);
        if (!vertices.empty() && element_buffer != 0) {
            // With an element buffer bound, indices is a byte offset into it, which is why it is
            // handed on as a number.
            auto const bytes = read_buffer(element_buffer);
            record(mode, vertices,
                   bench::index_order(bytes, reinterpret_cast<std::uintptr_t>(indices), count, base_vertex));
        }
    }
    draw_elements(mode, start, end, count, type, indices, base_vertex);
}

} // namespace capture

// The demo loaded into a started renderer, in a scratch copy of content/ (the load writes its region cache).
struct demo_scene {
    demo_scene() {
        // The process id keeps two simultaneous runs out of each other's directory.
        directory = fs::temp_directory_path() / ("zq41-bench-passes-" + std::to_string(::getpid()));
        bench::copy_demo_content(ZQ_SOURCE_DIR, directory, true);
        fs::current_path(directory);
        clear_file_resolver_cache();
        auto &settings = global_settings();
        settings.debuglog = 0;
        settings.multisampling = 0;
        settings.gfx_bloom_layers = 1;
        settings.gfx_bloom_mix = 0.f;
        settings.gfx_postfx_motionblur_enabled = false;
        settings.gfx_postfx_chromaticaberration_enabled = false;
        // The capture and read_depth look at framebuffer 0, so they depend on the colour drawing
        // going straight into the window.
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
        bench::load_demo_at_preset_2();
        // Set only once the world is loaded, and before the first frame is rendered.
        simulation::is_ready = true;
        // one warm-up frame uploads everything
        renderer->Render_Frame();
        // Waits for the GPU, so the warm-up frame's uploads cannot run on into the first timed
        // pass.
        glFinish();
    }
    // GL objects need a live context, so the baseline's buffers, the world and the renderer go
    // before the window. The working directory is moved away before the scratch copy is deleted.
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
        // Draw calls only queue work. Waiting here, and in the baseline as well, makes the CPU
        // clock cover the GPU's share.
        glFinish();
    }

    // T triangles cycled from the colour drawing's own chunk triangles, in the frame's camera-relative space.
    void make_baseline(std::uint64_t triangles) {
        auto const source = capture_colour_triangles();
        // Without one whole triangle there is nothing to repeat, and an empty list would make the
        // modulo below divide by zero.
        if (source.size() < 3) {
            std::abort();
        }
        gfx::vertex_list all(static_cast<std::size_t>(triangles) * 3);
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Repeats the captured list until the count is met: 6 source vertices and 3 wanted
            // triangles give indices 0 to 5, then 0, 1, 2. Whole triangles stay together because
            // the source length is a multiple of 3.
            all[i] = source[i % source.size()];
        }
        baseline_vertices = static_cast<int>(all.size());
        baseline_buffer = std::make_unique<gl::buffer>();
        baseline_buffer->allocate(gl::buffer::array_buffer, all.size() * sizeof(gfx::mesh_vertex), GL_STATIC_DRAW);
        baseline_buffer->upload(gl::buffer::array_buffer, all.data(), 0, all.size() * sizeof(gfx::mesh_vertex));
        baseline_array = std::make_unique<gl::vao>();
        // Position, normal, texture coordinates and a four-float attribute. The last starts at
        // byte 32 and takes 16, which gives the 48-byte stride below; a change to mesh_vertex has
        // to be repeated here.
        std::size_t const offsets[] = {0, 12, 24, 32};
        int const sizes[] = {3, 3, 2, 4};
        for (std::uint32_t attribute = 0; attribute < 4; ++attribute) {
            baseline_array->setup_attrib(*baseline_buffer, attribute, sizes[attribute], GL_FLOAT, 48, offsets[attribute]);
        }
        baseline_material = renderer->Lookup_Material("demo/brick", true);
        // the colour pass's projection, and its view rotation as the model-view over camera-relative vertices
        renderer->scene_ubs.projection = renderer->colour_pass.projection;
        renderer->scene_ubo->upload_range(&renderer->scene_ubs, 0, sizeof(renderer->scene_ubs));
        // The mat3 step drops the translation, which the captured vertices already have applied.
        baseline_modelview = glm::mat4(glm::mat3(renderer->colour_pass.view));
    }

    void baseline_pass() {
        gl::framebuffer::unbind();
        glViewport(0, 0, side, side);
        // glClear leaves the depth buffer untouched while depth writes are masked, so the mask is
        // opened first.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer->Setup_Drawing(false);
        renderer->Use_Material(baseline_material, nullptr, nullptr);
        auto &block = renderer->model_ubs;
        block.modelview = baseline_modelview;
        auto const normal = glm::inverseTranspose(glm::mat3(baseline_modelview));
        for (int column = 0; column < 3; ++column) {
            // Each column is widened to four floats, since uniform block layout pads the columns
            // of a 3 x 3 matrix to 16 bytes.
            block.modelviewnormal[static_cast<std::size_t>(column)] = glm::vec4(normal[column], 0.f);
        }
        renderer->model_ubo->upload_range(&block, 0, sizeof(block));
        baseline_array->bind();
        glDrawArrays(GL_TRIANGLES, 0, baseline_vertices);
        gl::vao::unbind();
        glFinish();
    }

    // The colour drawing's chunk triangles of one frame, moved by the model-view each was drawn with
    // back to the camera-relative space that the view rotation alone turns into view space.
    gfx::vertex_list capture_colour_triangles() {
        capture::renderer = renderer;
        // Taken from the previous pass, so a frame must already have been drawn and the camera
        // must stay still during the capture. The constructor's warm-up frame provides the first
        // view.
        capture::view_inverse = glm::inverse(glm::mat4(glm::mat3(renderer->colour_pass.view)));
        capture::triangles.clear();
        auto const arrays = glad_glDrawArrays;
        auto const elements = glad_glDrawRangeElementsBaseVertex;
        capture::draw_arrays = arrays;
        capture::draw_elements = elements;
        // Swapping glad's pointers redirects every call made through them without touching the
        // renderer.
        glad_glDrawArrays = capture::recorded_draw_arrays;
        glad_glDrawRangeElementsBaseVertex = capture::recorded_draw_elements;
        measured_pass();
        // Put back before returning, so the timed passes never pay for the readbacks.
        glad_glDrawArrays = arrays;
        glad_glDrawRangeElementsBaseVertex = elements;
        // Hands the list over without a copy; the clear above resets the global before another
        // capture.
        return std::move(capture::triangles);
    }

    std::vector<float> read_depth() {
        std::vector<float> depth(static_cast<std::size_t>(side) * side);
        gl::framebuffer::unbind();
        glReadPixels(0, 0, side, side, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        return depth;
    }

    // Share of the pixels the colour drawing left a depth in that the baseline fills with the same depth.
    double baseline_depth_match() {
        // Both passes draw into the same framebuffer, so each depth image is read before the next
        // pass overwrites it.
        measured_pass();
        auto const frame = read_depth();
        baseline_pass();
        auto const baseline = read_depth();
        float cleared = 0.f;
        // The clear value identifies the pixels where nothing was drawn.
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &cleared);
        return bench::depth_match(frame, baseline, cleared);
    }

    fs::path directory;
    GLFWwindow *window = nullptr;
    opengl33_renderer *renderer = nullptr; // owned by global_renderer()
    std::unique_ptr<gl::buffer> baseline_buffer;
    std::unique_ptr<gl::vao> baseline_array;
    material_ref baseline_material = 0;
    glm::mat4 baseline_modelview{1.f};
    // Zero also means that the baseline has not been built yet.
    int baseline_vertices = 0;
    double depth_match = 0.0; // of the baseline against the colour pass, checked once
};

demo_scene &scene() {
    static demo_scene instance;
    return instance;
}

// Carries the first row's triangle count to the baseline row and to the closing summary.
std::uint64_t frame_triangles = 0;
std::uint32_t frame_drawcalls = 0;
// Seconds per iteration of each repetition, for the medians the run ends with.
std::vector<double> measured_seconds;
std::vector<double> baseline_seconds;

using bench::median;

void colour_pass_with_cascades(benchmark::State &state) {
    auto &demo = scene();
    // The counter keeps running, so the difference around one untimed pass gives the frame's
    // count: 1,000 before and 51,000 after would mean 50,000.
    auto const before = demo.renderer->banks->primitive_count;
    demo.measured_pass();
    frame_triangles = demo.renderer->banks->primitive_count - before;
    auto const start = bench::clock::now();
    for (auto _ : state) {
        demo.measured_pass();
    }
    measured_seconds.push_back(bench::seconds_per_iteration(start, state));
    // Reset because the library may call this function several times, and the sum must describe a
    // single frame.
    frame_drawcalls = 0;
    for (auto const &statistics : demo.renderer->frame_statistics) {
        frame_drawcalls += statistics.drawcalls;
    }
    state.counters["triangles"] = static_cast<double>(frame_triangles);
    state.counters["drawcalls"] = static_cast<double>(frame_drawcalls);
}

void bare_triangles_baseline(benchmark::State &state) {
    auto &demo = scene();
    // Built and checked once, before the clock starts; later calls reuse it. The max asks for at
    // least one triangle when the first row was filtered out and left the count at 0.
    if (demo.baseline_vertices == 0) {
        demo.make_baseline(std::max<std::uint64_t>(frame_triangles, 1));
        demo.depth_match = demo.baseline_depth_match();
    }
    // a baseline that misses the frame's pixels times clipping, not drawing
    if (demo.depth_match < 0.9) {
        // Returning before the loop also keeps a meaningless time out of baseline_seconds.
        state.SkipWithError("the baseline does not rasterise the colour pass's pixels");
        return;
    }
    auto const start = bench::clock::now();
    for (auto _ : state) {
        demo.baseline_pass();
    }
    baseline_seconds.push_back(bench::seconds_per_iteration(start, state));
    state.counters["triangles"] = static_cast<double>(frame_triangles);
    state.counters["depth_match"] = demo.depth_match;
}

} // namespace

// the measured row first: the baseline takes its triangle count
BENCHMARK(colour_pass_with_cascades)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(bare_triangles_baseline)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char **argv) {
    if (!bench::run_rows(argc, argv)) {
        return 1;
    }
    auto const measured = median(measured_seconds);
    auto const baseline = median(baseline_seconds);
    // Both rows must have produced a time, which also rules out a division by zero. Medians of 3
    // ms and 2 ms would print a ratio of 1.50.
    if (measured > 0.0 && baseline > 0.0) {
        std::printf("T %llu triangles, %u draw calls; medians: colour pass %.3f ms, baseline %.3f ms; "
                    "ratio %.2f (target at most 2)\n",
                    static_cast<unsigned long long>(frame_triangles), frame_drawcalls, measured * 1e3,
                    baseline * 1e3, measured / baseline);
    }
    return 0;
}
