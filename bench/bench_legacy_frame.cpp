// One whole frame of the demo world from camera preset 2: the legacy renderer through vertex buffers and display
// lists against the modern renderer on the same scene, each in a child process of its own (one loader, one global
// renderer, one world per process). The main thread's CPU time of Render_Frame is what is timed: the frame's
// submission; glFinish follows each frame outside the timed span.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "bench/bench_capture.h"
#include "bench/bench_gl_window.h"
#include "bench/bench_timing.h"
#include "bench/bench_world.h"
#include "core/file_resolver.h"
#include "core/settings.h"
#include "gfx/geometry_bank.h"
#include "gfx/legacy/opengl_renderer.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "scene/world_region.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"
#include "simulation/world_teardown.h"

namespace {

namespace fs = std::filesystem;

// Compares a frame's submission cost between the two legacy modes and the modern renderer, with
// each renderer alive in its own forked child. The parent holds the Google Benchmark rows:
// frame_row calls ask_frame, which sends a byte down a pipe, and the child's serve loop draws one
// frame and sends a frame_report back. The children start before the rows are registered and are
// stopped once they have run. main then checks each legacy row's time and draw calls against the
// modern row and returns the verdict as the exit code.
constexpr int window_width = 640;
constexpr int window_height = 480;
constexpr int warm_up_frames = 10;
constexpr int repetitions = 9;

// The values index children, medians_of and last_report, so they must run from 0 without gaps and
// match the size of those arrays.
enum class row : int { legacy_vbo, legacy_displaylists, modern };
constexpr std::array<row, 3> rows{row::legacy_vbo, row::legacy_displaylists, row::modern};

char const *name_of(row kind) {
    switch (kind) {
    case row::legacy_vbo:
        return "legacy_vbo";
    case row::legacy_displaylists:
        return "legacy_displaylists";
    default:
        return "modern";
    }
}

// What a child answers for one frame.
struct frame_report {
    // The struct crosses the pipe as raw bytes, so it must hold plain values and no pointers or
    // strings. Both ends agree on its layout because the child is a fork of the same program.
    double cpu_seconds = 0.0;
    std::uint64_t triangles = 0;
    std::uint32_t drawcalls = 0;
};

using bench::thread_seconds;

// The child's world: the demo loaded on the row's renderer, in a scratch copy of content/.
class child_scene {
public:
    explicit child_scene(row kind) : kind(kind) {
        bool const modern = kind == row::modern;
        // The process id keeps the three children, which are alive at the same time, out of each
        // other's directories.
        directory = fs::temp_directory_path() / ("zq41-bench-legacy-frame-" + std::to_string(::getpid()));
        bench::copy_demo_content(ZQ_SOURCE_DIR, directory, modern);
        fs::current_path(directory);
        // The working directory has just changed, so relative lookups cached before are no longer
        // valid.
        clear_file_resolver_cache();
        auto &settings = global_settings();
        settings.debuglog = 0;
        settings.multisampling = 0;
        settings.shadow_map_size = 512;
        settings.shadow_range = 100.f;
        settings.reflection_interval = std::numeric_limits<double>::infinity();
        settings.gfx_envmap_enabled = false;
        settings.gfx_smoke = false;
        settings.anisotropicfiltering = 1.f;
        settings.width = settings.framebuffer_width = settings.gfx_framebuffer_width = window_width;
        settings.height = settings.framebuffer_height = settings.gfx_framebuffer_height = window_height;
        if (modern) {
            settings.gfx_skippipeline = true;
            settings.gfx_bloom_layers = 1;
            settings.gfx_postfx_motionblur_enabled = false;
            settings.gfx_postfx_chromaticaberration_enabled = false;
        } else {
            settings.legacy_renderer = true;
            settings.gfxrenderer = "legacy";
            // This is the one setting in which the two legacy rows differ.
            settings.usevbo = kind == row::legacy_vbo;
        }
        window = open_bench_window(window_width, window_height, !modern);
        if (modern) {
            global_renderer() = std::make_unique<opengl33_renderer>();
        } else {
            global_renderer() = std::make_unique<opengl_renderer>();
        }
        // Startup needs the window's current context, and loading the world comes after it, so
        // this order has to stay.
        if (!global_renderer()->Startup(window)) {
            std::abort();
        }
        bench::load_demo_at_preset_2();
        simulation::is_ready = true;
        // The first frames can include one-off work such as uploads. They are drawn inside the
        // constructor, before the child reports ready, so no timed frame is among them.
        for (int i = 0; i < warm_up_frames; ++i) {
            frame();
        }
    }
    ~child_scene() {
        // Tears down in reverse of the set-up. The renderer goes while its context still exists,
        // because its GL objects cannot be deleted after glfwDestroyWindow. The scratch directory
        // is left before it is removed.
        simulation::is_ready = false;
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
    frame_report frame() {
        auto &renderer = *global_renderer();
        auto *banks = primitive_counter();
        auto const start = thread_seconds();
        renderer.Render_Frame();
        frame_report report;
        report.cpu_seconds = thread_seconds() - start;
        // Waiting here keeps the GPU's backlog out of this sample and stops it from slowing the
        // submission of the next frame.
        glFinish();
        report.triangles = banks != nullptr ? *banks : 0;
        report.drawcalls = colour_drawcalls();
        return report;
    }

private:
    std::uint64_t const *primitive_counter() const {
        // kind also chose which class the constructor put into global_renderer(), which is what
        // makes these static casts valid.
        if (kind == row::modern) {
            return &static_cast<opengl33_renderer &>(*global_renderer()).banks->primitive_count;
        }
        return &static_cast<opengl_renderer &>(*global_renderer()).banks->primitive_count;
    }
    std::uint32_t colour_drawcalls() const {
        if (kind == row::modern) {
            return static_cast<opengl33_renderer &>(*global_renderer()).frame_statistics[0].drawcalls;
        }
        return static_cast<opengl_renderer &>(*global_renderer()).colour_pass.counters.drawcalls;
    }

    row kind;
    fs::path directory;
    GLFWwindow *window = nullptr;
};

// A child process serving frames over two pipes: a byte 'f' asks for one frame, 'q' ends it.
struct child {
    pid_t pid = -1;
    int to_child = -1;
    int from_child = -1;
};

// A pipe may hand over fewer bytes than asked, so the loop goes on until size is used up. If 10
// bytes of a 24-byte report arrive first, the next read asks for 14. A result of 0 means the other
// end is closed; that and an error both give false.
bool read_all(int descriptor, void *data, std::size_t size) {
    auto *bytes = static_cast<char *>(data);
    while (size > 0) {
        auto const got = ::read(descriptor, bytes, size);
        if (got <= 0) {
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// The counterpart of read_all: a short write continues from the first byte not yet taken.
bool write_all(int descriptor, void const *data, std::size_t size) {
    auto const *bytes = static_cast<char const *>(data);
    while (size > 0) {
        auto const put = ::write(descriptor, bytes, size);
        if (put <= 0) {
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

[[noreturn]] void serve(row kind, int commands, int answers) {
    {
        // The inner block makes the scene's destructor run before _Exit, which would skip it.
        // _Exit also leaves out the exit handlers and buffered output that the child inherited
        // from the parent.
        child_scene scene(kind);
        char command = 0;
        char const ready = 'r';
        // Sent once the world is loaded and warmed up; start_children blocks on this byte.
        write_all(answers, &ready, 1);
        // The loop ends on 'q', on any other byte that is not 'f', and when the command pipe
        // closes.
        while (read_all(commands, &command, 1) && command == 'f') {
            auto const report = scene.frame();
            if (!write_all(answers, &report, sizeof(report))) {
                break;
            }
        }
    }
    std::_Exit(0);
}

child spawn(row kind) {
    // down carries commands to the child and up carries its answers. After the fork each side
    // closes the two ends it does not use. If the parent kept up[1] open, its read would go on
    // waiting after the child had died instead of seeing the end of the pipe.
    int down[2] = {-1, -1};
    int up[2] = {-1, -1};
    if (::pipe(down) != 0 || ::pipe(up) != 0) {
        std::abort();
    }
    child started;
    started.pid = ::fork();
    if (started.pid < 0) {
        std::abort();
    }
    if (started.pid == 0) {
        ::close(down[1]);
        ::close(up[0]);
        // serve does not return, so the child never reaches the parent's code below.
        serve(kind, down[0], up[1]);
    }
    ::close(down[0]);
    ::close(up[1]);
    started.to_child = down[1];
    started.from_child = up[0];
    return started;
}

std::array<child, 3> children;
std::array<std::vector<double>, 3> medians_of; // seconds per frame, one per repetition
std::array<frame_report, 3> last_report;

frame_report ask_frame(row kind) {
    auto const &target = children[static_cast<std::size_t>(kind)];
    char const command = 'f';
    frame_report report;
    // The call blocks until the child has finished the whole frame, glFinish included. A row
    // cannot go on without its child, so a broken pipe ends the run.
    if (!write_all(target.to_child, &command, 1) || !read_all(target.from_child, &report, sizeof(report))) {
        std::fprintf(stderr, "the %s child ended\n", name_of(kind));
        std::abort();
    }
    return report;
}

void frame_row(benchmark::State &state, row kind) {
    std::vector<double> frames;
    frame_report report;
    for (auto _ : state) {
        report = ask_frame(kind);
        // The row's time is the child's own CPU figure, so neither the pipe round trip nor the
        // glFinish is in it. This works together with UseManualTime in main.
        state.SetIterationTime(report.cpu_seconds);
        frames.push_back(report.cpu_seconds);
    }
    auto const index = static_cast<std::size_t>(kind);
    // Adds one median per call of the row; main later takes the median of these.
    medians_of[index].push_back(bench::median(frames));
    last_report[index] = report;
    // A frame without triangles or draw calls would look very fast, so it is reported as an error.
    if (report.drawcalls == 0 || report.triangles == 0) {
        state.SkipWithError("the frame drew nothing");
        return;
    }
    state.counters["drawcalls"] = static_cast<double>(report.drawcalls);
    state.counters["triangles"] = static_cast<double>(report.triangles);
}

void start_children() {
    for (auto const kind : rows) {
        children[static_cast<std::size_t>(kind)] = spawn(kind);
        char ready = 0;
        // Waiting for each child before forking the next means the worlds load one after another,
        // and that loading is over before the first row is timed.
        if (!read_all(children[static_cast<std::size_t>(kind)].from_child, &ready, 1) || ready != 'r') {
            std::fprintf(stderr, "the %s child did not start\n", name_of(kind));
            std::abort();
        }
    }
}

void stop_children() {
    for (auto &each : children) {
        // Closing the pipe alone might not end a child: those forked later inherited copies of the
        // earlier write ends, which would hold off the end of the pipe. The explicit 'q' does not
        // depend on that.
        char const command = 'q';
        write_all(each.to_child, &command, 1);
        ::close(each.to_child);
        ::close(each.from_child);
        // Waiting lets the child finish its teardown, including the removal of its directory,
        // before the parent moves on.
        int status = 0;
        ::waitpid(each.pid, &status, 0);
    }
}

} // namespace

int main(int argc, char **argv) {
    // the children start before this process opens any window or loads anything
    start_children();
    // the rows take turns over the repetitions
    for (int repetition = 0; repetition < repetitions; ++repetition) {
        // This registers 9 times 3, so 27 runs in the order they are to take. Repetitions(9) would
        // run one row nine times in a row, and a slow spell of the machine could then fall on one
        // renderer alone. The lambda copies kind, since it runs after the loop has ended.
        for (auto const kind : rows) {
            benchmark::RegisterBenchmark(name_of(kind), [kind](benchmark::State &state) { frame_row(state, kind); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        }
    }
    bool const ran = bench::run_rows(argc, argv);
    // Comes before the check of ran, so that the children are also stopped when the benchmark run
    // fails.
    stop_children();
    if (!ran) {
        return 1;
    }
    auto const modern = bench::median(medians_of[static_cast<std::size_t>(row::modern)]);
    auto const modern_calls = last_report[static_cast<std::size_t>(row::modern)].drawcalls;
    bool ok = modern > 0.0 && modern_calls > 0;
    for (auto const kind : {row::legacy_vbo, row::legacy_displaylists}) {
        auto const index = static_cast<std::size_t>(kind);
        auto const legacy = bench::median(medians_of[index]);
        auto const calls = last_report[index].drawcalls;
        // Without a modern figure the ratio becomes 0 instead of dividing by zero. That 0 cannot
        // pass for a good result, as ok is already false by then.
        auto const ratio = modern > 0.0 ? legacy / modern : 0.0;
        auto const call_ratio = modern_calls > 0 ? static_cast<double>(calls) / modern_calls : 0.0;
        std::printf("%s: median %.3f ms, legacy_over_modern %.2f (target at most 2), %u draw calls (%.2f x the "
                    "modern %u; within 0.5-2), %llu triangles\n",
                    name_of(kind), legacy * 1e3, ratio, calls, call_ratio, modern_calls,
                    static_cast<unsigned long long>(last_report[index].triangles));
        // At 1.5 ms against 1.0 ms and 300 calls against 200, both ratios are 1.5 and the row
        // passes; 500 calls would give 2.5 and fail. The bounds on the call ratio catch a legacy
        // frame that draws far less or far more of the scene.
        ok = ok && legacy > 0.0 && ratio <= 2.0 && call_ratio >= 0.5 && call_ratio <= 2.0 &&
             last_report[index].triangles > 0;
    }
    std::printf("modern: median %.3f ms, %u draw calls, %llu triangles\n", modern * 1e3, modern_calls,
                static_cast<unsigned long long>(last_report[static_cast<std::size_t>(row::modern)].triangles));
    return ok ? 0 : 1;
}
