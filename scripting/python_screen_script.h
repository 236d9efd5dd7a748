// The interpreter-side steps of the render queue: scripts, renderer objects, the dictionary, the render and error reports.
// Every function here runs with the interpreter held.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "scripting/python_text.h"

class python_value_set;
struct python_rt;

// One screen to render: the request's values and target, and the renderer object it names.
struct python_render_task {
    std::string screen;
    PyObject *renderer = nullptr; // owned by the renderer map, which outlives every task
    std::unique_ptr<python_value_set> values;
    std::shared_ptr<python_rt> target;

    python_render_task();
    python_render_task(python_render_task &&) noexcept;
    python_render_task &operator=(python_render_task &&) noexcept;
    ~python_render_task();
};

struct python_script_host {
    PyObject *main_module = nullptr; // borrowed from the interpreter's module table
    PyObject *error_stream = nullptr; // the io.StringIO set as sys.stderr, or none
    // by renderer name; null for a renderer that could not be made, so it is not tried again
    std::unordered_map<std::string, PyObject *> renderers;
};

// The pending error (its traceback) to both logs; the capture stream is emptied after.
void report_python_error(python_script_host const &host);
// Runs directory + name + ".py", else "python/local/" + name + ".py", in "__main__".
bool load_script(python_script_host &host, std::string const &name, std::string const &directory);
// Makes the renderer object of a name "directory/class" that the map does not hold yet and keeps it there (null
// when that fails, so it is not tried again).
PyObject *add_renderer(python_script_host &host, std::string const &name);
// The script's dictionary: floats, ints, bools, texts, then point lists, a later name replacing an earlier one.
PyObject *make_screen_dictionary(python_value_set const &values);
// Frees the task's values, calls the renderer and stores a usable picture in the target.
void render_screen(python_script_host &host, python_render_task &task);
// Drops the cached renderers and the capture stream.
void release_script_host(python_script_host &host);
