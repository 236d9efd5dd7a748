// The legacy renderer's vertex-buffer bank drawing 2000 small indexed chunks, against the same base-vertex draws
// on its bound buffers; the display-list bank as a third row.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "bench/bench_capture.h"
#include "bench/bench_gl_window.h"
#include "bench/bench_timing.h"
#include "core/settings.h"
#include "gfx/geometry_bank.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/legacy/opengl_geometrybank.h"
#include "gfx/legacy/opengl_renderer.h"

namespace {

// Draws the same 2000 small quads through a vertex-buffer bank, through a display-list bank and by
// direct GL calls on the first bank's buffers. scene() builds the window, renderer and both banks
// once, in whichever row runs first, and its warm-up draws leave them uploaded. Each iteration
// ends in glFinish, so the GPU's work is part of the time. The first two rows store their seconds
// in file-level vectors, from which main prints the ratio after the rows have run.
constexpr int side = 256;
constexpr int chunk_count = 2000;
constexpr unsigned int streams = 11; // positions, normals, texture coordinates

// A started legacy renderer with one bank of each kind holding the same chunks: two triangles each.
struct bank_scene {
    bank_scene() {
        window = open_bench_window(side, true);
        auto &settings = global_settings();
        settings.debuglog = 0;
        settings.multisampling = 0;
        settings.legacy_renderer = true;
        settings.gfxrenderer = "legacy";
        settings.width = settings.height = side;
        settings.framebuffer_width = settings.framebuffer_height = side;
        global_renderer() = std::make_unique<opengl_renderer>();
        renderer = static_cast<opengl_renderer *>(global_renderer().get());
        if (!renderer->Startup(window)) {
            std::fprintf(stderr, "the legacy renderer did not start\n");
            std::abort();
        }
        // usevbo has to be set before Make_Geometry_Bank, as it decides the kind of bank that
        // comes back; baseline() casts vbo_bank to the vertex-buffer class on the strength of it.
        for (bool const buffers : {true, false}) {
            settings.usevbo = buffers;
            auto const bank = renderer->Make_Geometry_Bank();
            auto &chunks = buffers ? vbo_chunks : list_chunks;
            for (int i = 0; i < chunk_count; ++i) {
                // The chunks form a grid of 50 columns and 40 rows, 0.036 apart in x and 0.045 in
                // y, so quads 0.03 wide do not overlap. Chunk 1234 is column 34, row 24, which
                // puts its corner at x = 0.324, y = 0.18.
                auto const x = -0.9f + 1.8f * static_cast<float>(i % 50) / 50.f;
                auto const y = -0.9f + 1.8f * static_cast<float>(i / 50) / 40.f;
                gfx::vertex_list vertices(4);
                glm::vec2 const corners[] = {{0.f, 0.f}, {0.03f, 0.f}, {0.f, 0.03f}, {0.03f, 0.03f}};
                for (std::size_t k = 0; k < 4; ++k) {
                    vertices[k].position = {x + corners[k].x, y + corners[k].y, -0.5f};
                    vertices[k].normal = {0.f, 0.f, 1.f};
                    vertices[k].texture = corners[k];
                }
                // The two triangles share the edge from corner 1 to corner 2 and wind the same
                // way. The indices count from the chunk's own first vertex.
                chunks.push_back(renderer->Add_Indexed_Geometry({0, 1, 2, 2, 1, 3}, vertices, bank, GL_TRIANGLES));
            }
            (buffers ? vbo_bank : list_bank) = bank;
        }
        // With these off, little work is left per fragment and the cost of issuing the draws
        // weighs more. The state stays in force for the three rows.
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        // the warm-up draw uploads every chunk and compiles every list
        draw(vbo_chunks);
        draw(list_chunks);
        // Waits for the uploads, so that the first timed iteration does not pay for them.
        glFinish();
    }
    void draw(std::vector<gfx::geometry_ref> const &chunks) const {
        for (auto const chunk : chunks) {
            renderer->banks->draw_chunk(chunk, streams);
        }
    }
    // The same draws straight on the vertex bank's buffers, its streams bound once.
    void baseline() const {
        // The cast holds because vbo_bank was made while usevbo was true. Passing list_bank here
        // would be undefined behaviour.
        auto &bank = *static_cast<gfx::opengl_vbogeometrybank *>(renderer->banks->bank(vbo_bank));
        // The gl*Pointer calls below take the buffer bound at that moment and read their last
        // argument as a byte offset into it, so the binding must come first.
        glBindBuffer(GL_ARRAY_BUFFER, bank.vertex_buffer());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bank.index_buffer());
        auto const stride = static_cast<GLsizei>(sizeof(gfx::mesh_vertex));
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, stride, nullptr);
        glEnableClientState(GL_NORMAL_ARRAY);
        // Normals start at byte 12, after three position floats, and texture coordinates at byte
        // 24, after three more.
        glNormalPointer(GL_FLOAT, stride, reinterpret_cast<void const *>(12));
        // The coordinate array is enabled per texture unit, so each unit needs its own pointer
        // here and its own disable afterwards.
        for (auto const unit : renderer->banks->units()) {
            glClientActiveTexture(GL_TEXTURE0 + unit);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<void const *>(24));
        }
        for (auto const &record : bank.records()) {
            // index_offset counts indices while GL wants bytes, so an offset of 6 becomes 24. The
            // indices are local to their chunk, and GL adds vertex_offset to each to find the
            // vertex in the shared buffer.
            glDrawRangeElementsBaseVertex(
                GL_TRIANGLES, 0, static_cast<GLuint>(record.vertex_count), static_cast<GLsizei>(record.index_count),
                GL_UNSIGNED_INT, reinterpret_cast<void const *>(record.index_offset * sizeof(std::uint32_t)),
                static_cast<GLint>(record.vertex_offset));
        }
        for (auto const unit : renderer->banks->units()) {
            glClientActiveTexture(GL_TEXTURE0 + unit);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // the banks bind their buffer again at their next draw
        legacy_gl::forget_bound_buffer();
    }

    GLFWwindow *window = nullptr;
    // Borrowed from global_renderer(), which owns the object; it dangles once main resets that.
    opengl_renderer *renderer = nullptr;
    gfx::geometry_ref vbo_bank;
    gfx::geometry_ref list_bank;
    std::vector<gfx::geometry_ref> vbo_chunks;
    std::vector<gfx::geometry_ref> list_chunks;
};

bank_scene &scene() {
    static bank_scene instance;
    return instance;
}

// Each call of a row adds one entry. Google Benchmark also calls a row while it looks for an
// iteration count, so there can be more entries than repetitions.
std::vector<double> measured_seconds;
std::vector<double> baseline_seconds;

using bench::median;

void vbo_bank_chunks(benchmark::State &state) {
    auto &banks = scene();
    auto const start = bench::clock::now();
    for (auto _ : state) {
        banks.draw(banks.vbo_chunks);
        glFinish();
    }
    measured_seconds.push_back(bench::seconds_per_iteration(start, state));
    state.counters["chunks"] = chunk_count;
}

void base_vertex_baseline(benchmark::State &state) {
    auto &banks = scene();
    auto const start = bench::clock::now();
    for (auto _ : state) {
        banks.baseline();
        glFinish();
    }
    baseline_seconds.push_back(bench::seconds_per_iteration(start, state));
    state.counters["chunks"] = chunk_count;
}

void display_list_bank_chunks(benchmark::State &state) {
    auto &banks = scene();
    for (auto _ : state) {
        banks.draw(banks.list_chunks);
        glFinish();
    }
    // This row stores no samples, so it shows up in the benchmark's own table but not in the
    // ratio.
    state.counters["chunks"] = chunk_count;
}

} // namespace

BENCHMARK(vbo_bank_chunks)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(base_vertex_baseline)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(display_list_bank_chunks)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char **argv) {
    if (!bench::run_rows(argc, argv)) {
        return 1;
    }
    auto const measured = median(measured_seconds);
    auto const baseline = median(baseline_seconds);
    // Both medians must be positive before one is divided by the other. They are in seconds, so
    // 0.0012 prints as 1.200 ms.
    if (measured > 0.0 && baseline > 0.0) {
        std::printf("%d chunks; medians: vertex-buffer bank %.3f ms, base-vertex draws %.3f ms; "
                    "ratio %.2f (target at most 1.5)\n",
                    chunk_count, measured * 1e3, baseline * 1e3, measured / baseline);
    }
    // The renderer is destroyed while the context is still current, not during static destruction
    // at exit.
    global_renderer().reset();
    return 0;
}
