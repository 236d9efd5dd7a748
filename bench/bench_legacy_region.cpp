// The legacy renderer's opaque region pass over the demo world from camera preset 2, against one draw of as many
// of its own triangles from one vertex buffer.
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
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "application/view_camera.h"
#include "bench/bench_capture.h"
#include "bench/bench_gl_window.h"
#include "bench/bench_timing.h"
#include "bench/bench_world.h"
#include "core/file_resolver.h"
#include "core/settings.h"
#include "gfx/geometry_bank.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/legacy/opengl_renderer.h"
#include "gfx/transform_stacks.h"
#include "scene/world_region.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"
#include "simulation/world_teardown.h"

namespace {

namespace fs = std::filesystem;
using mode = opengl_renderer::rendermode;

// Times the legacy renderer's region pass and compares it with one plain draw of as many
// triangles. opaque_region_pass counts the pass's triangles, then bare_triangles_baseline has
// make_baseline redirect the GL draw functions for one pass, record the triangles in view space
// and repeat them up to that count in a single buffer. Both kinds of pass begin with start_pass,
// so they share viewport, camera, clearing and light. Before the baseline is timed, its depth
// image is compared with the region pass's, and main prints the ratio of the medians.
constexpr int side = 256;

// Records every triangle draw of the measured pass as view-space vertices, read back from the bound buffer with
// the model-view in force; other draws pass through untouched.
namespace capture {

// Filled by record() during the one hooked pass, then moved out by make_baseline.
gfx::vertex_list triangles;
// The real entry points, which the hooks forward to. They have to be set before the hooks are
// installed, or the first draw would call through a null pointer.
PFNGLDRAWARRAYSPROC draw_arrays = nullptr;
PFNGLDRAWRANGEELEMENTSBASEVERTEXPROC draw_elements = nullptr;

std::vector<std::uint8_t> read_buffer(GLenum target) {
    // Copies the whole buffer back from GL. That makes a recorded pass slow, which does no harm as
    // it is not timed.
    GLint size = 0;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(size, 0)));
    glGetBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
    return bytes;
}

// The mesh vertices of the bound vertex buffer from the vertex pointer on; empty for client memory.
std::vector<gfx::mesh_vertex> bound_vertices() {
    GLint name = 0;
    GLint stride = 0;
    void *pointer = nullptr;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &name);
    glGetIntegerv(GL_VERTEX_ARRAY_STRIDE, &stride);
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    // Without a bound buffer the pointer is a client address, and another stride means another
    // vertex layout. In these cases the draw is left out of the recording.
    if (name == 0 || stride != static_cast<GLint>(sizeof(gfx::mesh_vertex)) || !glIsEnabled(GL_VERTEX_ARRAY)) {
        return {};
    }
    auto const bytes = read_buffer(GL_ARRAY_BUFFER);
    // With a buffer bound, the pointer is a byte offset. Clamping it to the buffer's size keeps
    // the subtraction below from wrapping round; an offset past the end gives no vertices. The
    // division drops an incomplete vertex at the end.
    auto const start = std::min<std::size_t>(reinterpret_cast<std::uintptr_t>(pointer), bytes.size());
    std::vector<gfx::mesh_vertex> vertices((bytes.size() - start) / sizeof(gfx::mesh_vertex));
    if (!vertices.empty()) {
        std::memcpy(vertices.data(), bytes.data() + start, vertices.size() * sizeof(gfx::mesh_vertex));
    }
    return vertices;
}

void record(GLenum mode, std::vector<gfx::mesh_vertex> const &vertices, std::vector<std::int64_t> const &order) {
    glm::mat4 modelview(1.f);
    // Read from GL at the time of the draw, since the matrix can differ from one draw to the next.
    glGetFloatv(GL_MODELVIEW_MATRIX, glm::value_ptr(modelview));
    // The inverse transpose keeps normals perpendicular to their surface when the model-view
    // scales unevenly.
    auto const normals = glm::inverseTranspose(glm::mat3(modelview));
    auto const moved = [&](std::int64_t index) {
        // at() checks the range, so a bad index throws instead of reading past the vertices.
        auto vertex = vertices.at(static_cast<std::size_t>(index));
        vertex.position = glm::vec3(modelview * glm::vec4(vertex.position, 1.f));
        vertex.normal = normals * vertex.normal;
        return vertex;
    };
    bench::append_triangles(mode, order, moved, triangles);
}

// Lines, points and other modes are not recorded, but the hooks still draw them.
bool recorded(GLenum mode) { return mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP; }

void GLAD_API_PTR recorded_draw_arrays(GLenum mode, GLint first, GLsizei count) {
    if (recorded(mode)) {
        auto const vertices = bound_vertices();
        if (!vertices.empty()) {
            // Writes the implicit order out as indices, so that both hooks can use record(): first
            // 6 and count 3 give 6, 7, 8.
            std::vector<std::int64_t> order(static_cast<std::size_t>(count));
            for (std::size_t i = 0; i < order.size(); ++i) {
                order[i] = first + static_cast<std::int64_t>(i);
            }
            record(mode, vertices, order);
        }
    }
    draw_arrays(mode, first, count);
}

void GLAD_API_PTR recorded_draw_elements(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                                         void const *indices, GLint base_vertex) {
    // Only 32-bit indices are decoded. They must also come from a bound element buffer, as indices
    // is then a byte offset into the copy read back here.
    if (recorded(mode) && type == GL_UNSIGNED_INT) {
        auto const vertices = bound_vertices();
        GLint element_buffer = 0;
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element_buffer);
        if (!vertices.empty() && element_buffer != 0) {
            auto const bytes = read_buffer(GL_ELEMENT_ARRAY_BUFFER);
            record(mode, vertices,
                   bench::index_order(bytes, reinterpret_cast<std::uintptr_t>(indices), count, base_vertex));
        }
    }
    // Forwarded whether or not the draw was recorded, so the hooked pass still produces its image.
    draw_elements(mode, start, end, count, type, indices, base_vertex);
}

} // namespace capture

// The demo loaded into a started legacy renderer, in a scratch copy of content/ (the load writes its region cache).
struct demo_scene {
    demo_scene() {
        directory = fs::temp_directory_path() / ("zq41-bench-legacy-region-" + std::to_string(::getpid()));
        bench::copy_demo_content(ZQ_SOURCE_DIR, directory, false);
        fs::current_path(directory);
        clear_file_resolver_cache();
        auto &settings = global_settings();
        settings.debuglog = 0;
        settings.multisampling = 0;
        settings.legacy_renderer = true;
        settings.gfxrenderer = "legacy";
        settings.usevbo = true;
        settings.gfx_smoke = false;
        // as the CI profile: anisotropic sampling of ground seen edge-on would dominate both rows on llvmpipe
        settings.anisotropicfiltering = 1.f;
        settings.width = settings.height = side;
        settings.framebuffer_width = settings.framebuffer_height = side;
        // The context has to exist before Startup, and the renderer has to be started before the
        // world is loaded into it.
        window = open_bench_window(side, true);
        global_renderer() = std::make_unique<opengl_renderer>();
        renderer = static_cast<opengl_renderer *>(global_renderer().get());
        if (!renderer->Startup(window)) {
            std::abort();
        }
        bench::load_demo_at_preset_2();
        // one warm-up pass uploads everything
        measured_pass();
    }
    ~demo_scene() {
        // The baseline buffer and the renderer's objects belong to the context, so they are
        // released before the window is destroyed.
        baseline_buffer_release();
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

    // The pass record as the frame's set-up fills it for the colour camera, the state a pass starts from and a
    // fixed sun (ambient 0.2, diffuse 0.8, no fog).
    void start_pass() {
        auto const &settings = global_settings();
        auto &record = renderer->current_pass;
        // Starting from an empty record also drops the last pass's counters, so the draw calls
        // read after a pass are those of that pass.
        record = {};
        record.draw_mode = mode::color;
        record.camera = record.viewer = settings.camera.position;
        view_camera camera;
        // Copies just the camera_state part of the settings' camera, which gives view_camera what
        // it needs to write the matrix.
        static_cast<camera_state &>(camera) = settings.camera;
        glm::dmat4 view(1.0);
        camera.write_view_matrix(view);
        // The mat3 keeps the rotation and drops the translation, so the world is drawn relative to
        // the camera, whose position is in record.camera.
        record.modelview = glm::mat4(glm::mat3(view));
        // The aspect ratio is 1 because the viewport is square. The field of view is converted
        // from degrees.
        record.projection = glm::perspective(glm::radians(settings.fieldofview), 1.f, 0.1f, 2500.f);
        record.volume.build(record.projection, record.modelview);
        record.draw_range = 2000.f;
        glViewport(0, 0, side, side);
        glClearColor(0.2f, 0.4f, 0.33333334f, 1.f);
        // glClear obeys the depth mask; with writes off, the last pass's depth would survive and
        // hide the new one.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer->Setup_Matrices();
        renderer->Setup_Drawing(false);
        renderer->Setup_Units(true, false, false);
        legacy_gl::forget_colour();
        auto &sun = renderer->sun;
        sun.ambient = {0.2f, 0.2f, 0.2f, 1.f};
        sun.diffuse = {0.8f, 0.8f, 0.8f, 1.f};
        sun.specular = {0.f, 0.f, 0.f, 0.f};
        // The vector is the direction the light travels, so its negation points at the sun. Its
        // length is about 0.99, which gives roughly (-0.303, 0.808, -0.505), a sun above the
        // scene.
        sun.position = -glm::normalize(glm::vec3(0.3f, -0.8f, 0.5f));
        sun.directional = true;
        sun.apply_colours();
        sun.apply_position();
        glDisable(GL_FOG);
    }

    void measured_pass() {
        start_pass();
        renderer->Render_Region(*simulation::region);
        // The wait puts the rasterising into the time, not just the submission.
        glFinish();
    }

    // T triangles cycled from the pass's own chunk triangles, in view space.
    void make_baseline(std::uint64_t triangles) {
        capture::triangles.clear();
        // glad keeps the GL functions in global pointers, so replacing two of them redirects those
        // draws throughout the process, the renderer's included, without touching its code.
        auto const arrays = glad_glDrawArrays;
        auto const elements = glad_glDrawRangeElementsBaseVertex;
        capture::draw_arrays = arrays;
        capture::draw_elements = elements;
        glad_glDrawArrays = capture::recorded_draw_arrays;
        glad_glDrawRangeElementsBaseVertex = capture::recorded_draw_elements;
        measured_pass();
        // Restored straight after the one pass; otherwise later timed passes would also pay for
        // reading the buffers back.
        glad_glDrawArrays = arrays;
        glad_glDrawRangeElementsBaseVertex = elements;
        auto const source = std::move(capture::triangles);
        // Fewer than three vertices make no triangle, and an empty source would mean a modulo by
        // zero below.
        if (source.size() < 3) {
            std::abort();
        }
        gfx::vertex_list all(static_cast<std::size_t>(triangles) * 3);
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Vertices are taken in order and start again at the end of the source. With 300
            // recorded and 250 triangles wanted, 750 are written: two full rounds and then the
            // first 150. Triangles stay intact across the seam as long as the source holds whole
            // ones.
            all[i] = source[i % source.size()];
        }
        // A count other than zero also tells the baseline row that this work is done.
        baseline_vertices = static_cast<GLsizei>(all.size());
        glGenBuffers(1, &baseline_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, baseline_buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(gfx::mesh_vertex)), all.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        legacy_gl::forget_bound_buffer();
        baseline_material = renderer->Lookup_Material("demo/brick", true);
    }

    void baseline_pass() {
        start_pass();
        // Must follow start_pass, which sets up the camera's matrix. Leaving that in place would
        // apply the view rotation twice.
        gfx::global_transform_stacks().load(glm::mat4(1.f)); // the vertices are in view space already
        renderer->Use_Material(baseline_material, nullptr, nullptr);
        legacy_gl::set_colour(glm::vec4(1.f));
        auto const stride = static_cast<GLsizei>(sizeof(gfx::mesh_vertex));
        // Bound before the pointer calls, which attach to this buffer; their offsets of 12 and 24
        // bytes match the normals and texture coordinates in mesh_vertex.
        glBindBuffer(GL_ARRAY_BUFFER, baseline_buffer);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, stride, nullptr);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, reinterpret_cast<void const *>(12));
        for (auto const unit : renderer->banks->units()) {
            glClientActiveTexture(GL_TEXTURE0 + unit);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<void const *>(24));
        }
        // The whole triangle count goes through one call, without culling or state changes in
        // between.
        glDrawArrays(GL_TRIANGLES, 0, baseline_vertices);
        for (auto const unit : renderer->banks->units()) {
            glClientActiveTexture(GL_TEXTURE0 + unit);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        legacy_gl::forget_bound_buffer();
        glFinish();
    }

    void baseline_buffer_release() {
        if (baseline_buffer != 0) {
            glDeleteBuffers(1, &baseline_buffer);
            // Zero marks the buffer as gone, so a second call does nothing.
            baseline_buffer = 0;
        }
    }

    std::vector<float> read_depth() const {
        // Holds 256 times 256, so 65,536 values. They describe the latest pass and must be read
        // before the next one clears them.
        std::vector<float> depth(static_cast<std::size_t>(side) * side);
        glReadPixels(0, 0, side, side, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        return depth;
    }

    // Share of the pixels the region pass left a depth in that the baseline fills with the same depth.
    double baseline_depth_match() {
        measured_pass();
        // The region's depth is copied out first, because baseline_pass clears the depth buffer
        // when it starts.
        auto const frame = read_depth();
        baseline_pass();
        auto const baseline = read_depth();
        return bench::depth_match(frame, baseline, 1.f);
    }

    fs::path directory;
    GLFWwindow *window = nullptr;
    opengl_renderer *renderer = nullptr; // owned by global_renderer()
    GLuint baseline_buffer = 0;
    GLsizei baseline_vertices = 0;
    material_ref baseline_material = 0;
    double depth_match = 0.0; // of the baseline against the region pass, checked once
};

demo_scene &scene() {
    // Nothing in main tears the scene down: its destructor does so at normal exit, which also
    // removes the scratch directory.
    static demo_scene instance;
    return instance;
}

// Written by the region row and read by the baseline row and main.
std::uint64_t pass_triangles = 0;
std::uint32_t pass_drawcalls = 0;
std::vector<double> measured_seconds;
std::vector<double> baseline_seconds;

using bench::median;

void opaque_region_pass(benchmark::State &state) {
    auto &demo = scene();
    // The bank's counter keeps running from pass to pass, so the difference is taken: 10,000
    // before and 14,000 after means 4,000 triangles. This extra pass lies outside the timed span.
    auto const before = demo.renderer->banks->primitive_count;
    demo.measured_pass();
    pass_triangles = demo.renderer->banks->primitive_count - before;
    pass_drawcalls = demo.renderer->current_pass.counters.drawcalls;
    auto const start = bench::clock::now();
    for (auto _ : state) {
        demo.measured_pass();
    }
    measured_seconds.push_back(bench::seconds_per_iteration(start, state));
    state.counters["triangles"] = static_cast<double>(pass_triangles);
    state.counters["drawcalls"] = static_cast<double>(pass_drawcalls);
}

void bare_triangles_baseline(benchmark::State &state) {
    auto &demo = scene();
    if (demo.baseline_vertices == 0) {
        // If a filter leaves the region row out, the count is still 0. Asking for at least one
        // triangle then keeps the buffer from being empty.
        demo.make_baseline(std::max<std::uint64_t>(pass_triangles, 1));
        // Checked once, right after the baseline is built, and kept in the scene for later
        // repetitions.
        demo.depth_match = demo.baseline_depth_match();
    }
    // a baseline that misses the pass's pixels times clipping, not drawing
    if (demo.depth_match < 0.9) {
        state.SkipWithError("the baseline does not rasterise the region pass's pixels");
        return;
    }
    auto const start = bench::clock::now();
    for (auto _ : state) {
        demo.baseline_pass();
    }
    baseline_seconds.push_back(bench::seconds_per_iteration(start, state));
    state.counters["triangles"] = static_cast<double>(pass_triangles);
    state.counters["depth_match"] = demo.depth_match;
}

} // namespace

// the measured row first: the baseline takes its triangle count
BENCHMARK(opaque_region_pass)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(bare_triangles_baseline)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char **argv) {
    if (!bench::run_rows(argc, argv)) {
        return 1;
    }
    auto const measured = median(measured_seconds);
    auto const baseline = median(baseline_seconds);
    // The target is printed for the reader only; the exit code does not depend on the ratio.
    if (measured > 0.0 && baseline > 0.0) {
        std::printf("T %llu triangles, %u draw calls; medians: region pass %.3f ms, baseline %.3f ms; "
                    "ratio %.2f (target at most 4)\n",
                    static_cast<unsigned long long>(pass_triangles), pass_drawcalls, measured * 1e3,
                    baseline * 1e3, measured / baseline);
    }
    return 0;
}
