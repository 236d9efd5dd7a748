// One screen render of the worker (the cab export's values to a dictionary, the script's render, the stored
// 512 x 512 picture) against the same CPython calls made directly with a memcpy of the result.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_cab_export_fixture.h"
#include "bench/bench_timing.h"
#include "scripting/python_screen_script.h"
#include "scripting/python_value_set.h"

namespace {

// A constant picture: the cost is the call and the copy, not the drawing.
char const *const screen_class = R"(
class bench_screen:
    def __init__(self, lookup_path):
        self.picture = bytes(512 * 512 * 3)
    def render(self, state):
        return self.picture
    def get_width(self):
        return 512
    def get_height(self):
        return 512
)";

// State shared by both rows. world() allocates it once and never deletes it, so the renderer
// reference it owns stays valid for the whole run; main_module is only a borrowed reference.
struct python_world {
    python_script_host host;
    PyObject *renderer = nullptr;
    python_value_set values; // the cab's export
};

// The static's initialiser runs on the first call only: it starts the interpreter, defines the
// screen class and exports the cab. Both rows call this before they read the clock, so none of
// that is timed, whichever row runs first.
python_world &world() {
    static python_world *made = [] {
        auto &cab = bench_cab::fixture();
        PyConfig config;
        PyConfig_InitIsolatedConfig(&config);
        config.install_signal_handlers = 0;
        config.write_bytecode = 0;
        if (PyStatus_Exception(Py_InitializeFromConfig(&config))) {
            std::abort();
        }
        // Frees the strings held by the config; the running interpreter no longer needs it.
        PyConfig_Clear(&config);
        auto *made_world = new python_world;
        made_world->host.main_module = PyImport_AddModule("__main__");
        PyObject *const globals = PyModule_GetDict(made_world->host.main_module);
        // Running the class text with the module dictionary as both globals and locals leaves
        // bench_screen there for the lookup on the next line. That lookup returns a borrowed
        // reference, so only defined is released below.
        PyObject *const defined = PyRun_String(screen_class, Py_file_input, globals, globals);
        PyObject *const type = PyDict_GetItemString(globals, "bench_screen");
        if (defined == nullptr || type == nullptr) {
            std::abort();
        }
        Py_DECREF(defined);
        // Passes one str for lookup_path, which the class requires but never reads. The new
        // instance is the reference the world keeps.
        made_world->renderer = PyObject_CallFunction(type, "s", "");
        if (made_world->renderer == nullptr || cab.cab->ExportState(made_world->values) == nullptr) {
            std::abort();
        }
        return made_world;
    }();
    return *made;
}

// Returns a new reference. With "replace", a byte that cp1250 leaves undefined, such as 0x81,
// becomes U+FFFD instead of making the decode fail.
PyObject *text(std::string const &value) {
    return PyUnicode_Decode(value.data(), static_cast<Py_ssize_t>(value.size()), "cp1250", "replace");
}

// Takes over the caller's reference to value. PyDict_SetItem adds references of its own to key and
// value, so both are released here; without that, each iteration would leak every entry.
void set(PyObject *dictionary, std::string const &name, PyObject *value) {
    PyObject *const key = text(name);
    PyDict_SetItem(dictionary, key, value);
    Py_DECREF(key);
    Py_DECREF(value);
}

// Stays 0 when the baseline row is filtered out, and render_screen then leaves out its ratio.
double baseline_seconds = 0.0; // per iteration, from the baseline row

void render_screen_direct(benchmark::State &state) {
    auto &python = world();
    // 512 * 512 * 3 = 786,432 bytes, allocated once so the loop times the copy and not this
    // allocation.
    std::vector<std::uint8_t> pixels(512 * 512 * 3);
    auto const start = bench::clock::now();
    for (auto _ : state) {
        // the task's own copy, as the queue's request carries one
        auto const values = std::make_unique<python_value_set>(python.values);
        PyObject *const dictionary = PyDict_New();
        for (auto const &[name, value] : values->floats) {
            set(dictionary, name, PyFloat_FromDouble(value));
        }
        for (auto const &[name, value] : values->ints) {
            set(dictionary, name, PyLong_FromLong(value));
        }
        for (auto const &[name, value] : values->bools) {
            set(dictionary, name, PyBool_FromLong(value ? 1 : 0));
        }
        for (auto const &[name, value] : values->texts) {
            set(dictionary, name, text(value));
        }
        PyObject *const result = PyObject_CallMethod(python.renderer, "render", "O", dictionary);
        PyObject *const width = PyObject_CallMethod(python.renderer, "get_width", nullptr);
        PyObject *const height = PyObject_CallMethod(python.renderer, "get_height", nullptr);
        Py_buffer view;
        // The null tests come first, so the buffer is requested only from a real result. Any
        // failure aborts, because a row that skipped the work would report a misleadingly short
        // time.
        if (result == nullptr || width == nullptr || height == nullptr ||
            PyObject_GetBuffer(result, &view, PyBUF_SIMPLE) != 0) {
            std::abort();
        }
        // The length comes from pixels and not from the view, so this relies on the script's
        // picture holding 786,432 bytes, as screen_class builds it.
        std::memcpy(pixels.data(), view.buf, pixels.size());
        // The view pins the bytes object's memory, so it is released before the result's reference
        // is dropped.
        PyBuffer_Release(&view);
        Py_DECREF(height);
        Py_DECREF(width);
        Py_DECREF(result);
        Py_DECREF(dictionary);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    baseline_seconds = bench::seconds_per_iteration(start, state);
}

void render_screen(benchmark::State &state) {
    auto &python = world();
    // One target serves every iteration, as the single pixels vector does in the direct row.
    auto target = std::make_shared<python_rt>();
    auto const start = bench::clock::now();
    for (auto _ : state) {
        python_render_task task;
        task.screen = "bench_screen";
        task.renderer = python.renderer;
        task.values = std::make_unique<python_value_set>(python.values);
        task.target = target;
        // Resolves to the two-argument overload that does the real work, not to this benchmark
        // function.
        render_screen(python.host, task);
        // A script exception would otherwise go unnoticed and time a failed render.
        if (PyErr_Occurred() != nullptr) {
            std::abort();
        }
        benchmark::DoNotOptimize(target->pixels.data());
        benchmark::ClobberMemory();
    }
    double const seconds = bench::seconds_per_iteration(start, state);
    // Checked once, outside the timed part: the width can only be 512 here if the script's answer
    // reached the target.
    if (target->width != 512) {
        std::abort();
    }
    // For example, 1.2 means the worker's render takes 20 % longer than the direct calls.
    if (baseline_seconds > 0.0) {
        state.counters["render_over_direct"] = seconds / baseline_seconds;
    }
}

} // namespace

// the baseline first: the render's row divides by its time
BENCHMARK(render_screen_direct)->Name("render_screen_direct");
BENCHMARK(render_screen)->Name("render_screen");

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Freed only after the rows have run, because world() reads the fixture's cab on first use.
    bench_cab::free_fixture();
    return 0;
}
