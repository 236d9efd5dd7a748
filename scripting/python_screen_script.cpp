// The interpreter-side steps of the render queue: scripts, renderer objects, the dictionary, the render and error reports.
#include "scripting/python_screen_script.h"

#include <cstdio>
#include <vector>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "scripting/python_screen_result.h"
#include "scripting/python_value_set.h"

// Turns screen names into Python renderer objects and render tasks into stored pictures.
// add_renderer runs a screen's script in __main__, creates its class and records the object in the
// host; render_screen later calls that object with a dictionary of values and stores the bytes it
// returns. The functions that touch Python objects need the calling thread to hold the
// interpreter. render_screen leaves a Python error set for its caller, while the script and
// renderer steps report theirs through report_python_error.
python_render_task::python_render_task() = default;
python_render_task::python_render_task(python_render_task &&) noexcept = default;
python_render_task &python_render_task::operator=(python_render_task &&) noexcept = default;
python_render_task::~python_render_task() = default;

namespace {

// Owns one new reference.
struct py_ref {
    PyObject *object = nullptr;
    explicit py_ref(PyObject *o) : object(o) {}
    // Accepts null, so a failed call can be wrapped directly and tested afterwards.
    ~py_ref() { Py_XDECREF(object); }
    py_ref(py_ref const &) = delete;
    py_ref &operator=(py_ref const &) = delete;
    PyObject *get() const { return object; }
    explicit operator bool() const { return object != nullptr; }
};

void report_generic(std::string const &text) { report_error(text, log_types::generic); }

// One report per text: the logs take it whole, without the traceback's last line break.
void report_text(std::string text) {
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    report_generic(text);
}

// traceback.print_exception into the capture stream: unlike PyErr_Print it leaves SystemExit alone.
bool print_into_stream(PyObject *stream, PyObject *type, PyObject *value, PyObject *traceback) {
    // Each step runs only if the one before it gave an object, so the first failure falls through
    // to the return. The Python error it raised stays set, and the caller clears it.
    py_ref module(PyImport_ImportModule("traceback"));
    py_ref print(module ? PyObject_GetAttrString(module.get(), "print_exception") : nullptr);
    // print_exception takes None, not a null pointer, for a missing value or traceback.
    py_ref args(print ? PyTuple_Pack(3, type, value != nullptr ? value : Py_None,
                                     traceback != nullptr ? traceback : Py_None)
                      : nullptr);
    py_ref keywords(args ? Py_BuildValue("{s:O}", "file", stream) : nullptr);
    py_ref printed(keywords ? PyObject_Call(print.get(), args.get(), keywords.get()) : nullptr);
    if (!printed) {
        return false;
    }
    py_ref text(PyObject_CallMethod(stream, "getvalue", nullptr));
    if (!text) {
        return false;
    }
    report_text(python_text(text.get()));
    // truncation keeps the position: without the seek the next report would follow NUL characters
    py_ref truncated(PyObject_CallMethod(stream, "truncate", "i", 0));
    py_ref sought(truncated ? PyObject_CallMethod(stream, "seek", "i", 0) : nullptr);
    return static_cast<bool>(sought);
}

void report_without_stream(PyObject *type, PyObject *value, PyObject *traceback) {
    report_generic(python_text(type));
    if (value != nullptr) {
        report_generic(python_text(value));
    }
    if (traceback == nullptr) {
        return;
    }
    py_ref module(PyImport_ImportModule("traceback"));
    py_ref lines(module ? PyObject_CallMethod(module.get(), "format_tb", "O", traceback) : nullptr);
    // format_tb returns pieces that already end in line breaks, so they are joined with nothing
    // between them.
    py_ref empty(lines ? PyUnicode_FromString("") : nullptr);
    py_ref joined(empty ? PyUnicode_Join(empty.get(), lines.get()) : nullptr);
    if (!joined) {
        PyErr_Clear();
        write_log("Python Interpreter: failed to retrieve the stack traceback", log_types::generic);
        return;
    }
    report_text(python_text(joined.get()));
}

bool run_in_main(python_script_host const &host, std::string const &path) {
    auto const text = read_resolved_file(path);
    // The path given here is the file name that tracebacks show.
    py_ref code(Py_CompileString(text.c_str(), path.c_str(), Py_file_input));
    PyObject *const globals = PyModule_GetDict(host.main_module);
    // Globals and locals are the same dictionary, so a script's top-level classes land in
    // __main__, where make_renderer looks them up.
    py_ref result(code ? PyEval_EvalCode(code.get(), globals, globals) : nullptr);
    if (!result) {
        report_python_error(host);
        return false;
    }
    return true;
}

PyObject *make_renderer(python_script_host &host, std::string const &name) {
    auto const slash = name.rfind('/');
    // The slash stays with the directory, so load_script can simply append the name:
    // "cab/left/screen" gives "cab/left/" and "screen", while a plain "screen" gives an empty
    // directory.
    auto const directory = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    auto const class_name = slash == std::string::npos ? name : name.substr(slash + 1);
    if (host.main_module == nullptr) {
        report_generic("Python Renderer: __main__ module is missing");
        return nullptr;
    }
    if (directory.empty() || is_path_inside_data_tree(directory)) {
        // The result is not used, because the class lookup below decides. All scripts share one
        // namespace: a later script defining the same class name replaces it for new renderers,
        // while existing objects keep their old class.
        load_script(host, class_name, directory);
    } else {
        // a screen name comes from content: the resolver's refusal line, and no script of it runs
        resolve_file_path(directory, path_origin::content);
    }
    // A borrowed reference, and null without a Python error when the name is absent, hence the
    // separate message.
    PyObject *const type = PyDict_GetItemString(PyModule_GetDict(host.main_module), class_name.c_str());
    if (type == nullptr) {
        report_generic("Python Renderer: class \"" + class_name + "\" not defined");
        return nullptr;
    }
    py_ref argument(python_string(directory));
    py_ref arguments(argument ? PyTuple_Pack(1, argument.get()) : nullptr);
    if (!arguments) {
        PyErr_Clear();
        report_generic("Python Renderer: failed to create initialization arguments");
        return nullptr;
    }
    // The constructor receives the directory as its one argument. The new reference goes through
    // add_renderer to host.renderers, which owns it from then on.
    PyObject *const renderer = PyObject_CallObject(type, arguments.get());
    if (renderer == nullptr) {
        report_python_error(host);
    }
    return renderer;
}

// A positive size as the script gave it; -1 for anything that is not an int or does not fit.
long long size_of(PyObject *value) {
    if (value == nullptr || !PyLong_Check(value)) {
        return -1;
    }
    int overflow = 0;
    // On overflow this gives -1 and sets the flag without raising: 2 to the power 63 does not fit
    // and comes back as -1. Zero and negative sizes pass through here and are refused by
    // store_screen_result.
    auto const size = PyLong_AsLongLongAndOverflow(value, &overflow);
    if (size == -1 && PyErr_Occurred() != nullptr) {
        PyErr_Clear();
    }
    return overflow != 0 ? -1 : size;
}

bool store_result(python_render_task const &task, PyObject *result, PyObject *width, PyObject *height) {
    Py_buffer view;
    // Asks for one contiguous block of bytes, which bytes and bytearray objects provide; a str has
    // no buffer and fails here. A 512 by 256 picture needs at least 393216 bytes, three per pixel.
    if (PyObject_GetBuffer(result, &view, PyBUF_SIMPLE) != 0) {
        PyErr_Clear();
        return false;
    }
    bool const stored = store_screen_result(*task.target, size_of(width), size_of(height), global_settings().gfx_usegles,
                                            static_cast<std::uint8_t const *>(view.buf),
                                            static_cast<std::size_t>(view.len));
    // The view keeps the script's memory in place, so it is released only after the copy, whether
    // or not the picture was accepted.
    PyBuffer_Release(&view);
    return stored;
}

bool set_item(PyObject *dictionary, std::string const &name, PyObject *value) {
    py_ref key(python_string(name));
    // Takes over the caller's reference even when the insertion fails. PyDict_SetItem adds its
    // own, so dropping this one leaves the dictionary as owner. A null value, from a failed
    // conversion, makes the result false.
    py_ref owned(value);
    return key && owned && PyDict_SetItem(dictionary, key.get(), owned.get()) == 0;
}

PyObject *point_list(std::vector<glm::vec2> const &points) {
    PyObject *const list = PyList_New(static_cast<Py_ssize_t>(points.size()));
    for (std::size_t i = 0; list != nullptr && i < points.size(); ++i) {
        char text[96];
        std::snprintf(text, sizeof(text), "passing vec2(%f, %f)", points[i].x, points[i].y);
        write_log(text, log_types::generic);
        PyObject *const point = Py_BuildValue("(dd)", static_cast<double>(points[i].x), static_cast<double>(points[i].y));
        if (point == nullptr) {
            // Slots not yet filled are null, which the list's own clean-up allows, so a half-built
            // list can be dropped.
            Py_DECREF(list);
            return nullptr;
        }
        // Steals the reference to point, so it is not released here.
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), point);
    }
    return list;
}

} // namespace

void report_python_error(python_script_host const &host) {
    PyObject *type = nullptr;
    PyObject *value = nullptr;
    PyObject *traceback = nullptr;
    // Takes the error out of the interpreter and hands over three references. The reporting below
    // calls Python itself, which must not happen with an error still set.
    PyErr_Fetch(&type, &value, &traceback);
    if (type == nullptr) {
        report_generic("Python Interpreter: don't know how to handle null exception");
        return;
    }
    // A fetched value may still be raw constructor arguments or null; this makes it a real
    // exception object, as print_exception expects.
    PyErr_NormalizeException(&type, &value, &traceback);
    if (host.error_stream == nullptr || !print_into_stream(host.error_stream, type, value, traceback)) {
        // Drops the error raised by the failed printing, so the plain report starts with none set.
        PyErr_Clear();
        report_without_stream(type, value, traceback);
    }
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
}

bool load_script(python_script_host &host, std::string const &name, std::string const &directory) {
    // With directory "cab/" and name "screen" the candidates are "cab/screen.py" and
    // "python/local/screen.py". The name comes back without its extension, which is added again
    // below.
    auto const [found, extension] = find_existing_file({directory + name, "python/local/" + name}, {".py"});
    if (found.empty()) {
        report_generic("Python Interpreter: script \"" + name + ".py\" not found");
        return false;
    }
    return run_in_main(host, found + extension);
}

PyObject *add_renderer(python_script_host &host, std::string const &name) {
    PyObject *const renderer = make_renderer(host, name);
    // Null is recorded too, so a broken screen is not tried again until release_script_host
    // empties the map. The name must not be in the map yet, since emplace would keep the old entry
    // and nothing would own the new object; enqueue looks it up first.
    host.renderers.emplace(name, renderer);
    return renderer;
}

PyObject *make_screen_dictionary(python_value_set const &values) {
    PyObject *const dictionary = PyDict_New();
    bool made = dictionary != nullptr;
    for (auto const &[name, value] : values.floats) {
        // The test of made comes first, so after one failure no further object is created and no
        // Python call is made with an error set. A name found in two groups ends up with the later
        // group's value.
        made = made && set_item(dictionary, name, PyFloat_FromDouble(value));
    }
    for (auto const &[name, value] : values.ints) {
        made = made && set_item(dictionary, name, PyLong_FromLong(value));
    }
    for (auto const &[name, value] : values.bools) {
        made = made && set_item(dictionary, name, PyBool_FromLong(value ? 1 : 0));
    }
    for (auto const &[name, value] : values.texts) {
        made = made && set_item(dictionary, name, python_string(value));
    }
    for (auto const &[name, value] : values.point_lists) {
        made = made && set_item(dictionary, name, point_list(value));
    }
    if (!made) {
        Py_XDECREF(dictionary);
        return nullptr;
    }
    return dictionary;
}

void render_screen(python_script_host &host, python_render_task &task) {
    py_ref dictionary(make_screen_dictionary(*task.values));
    // The dictionary holds its own copies, so the values are freed before the script runs.
    task.values.reset();
    if (!dictionary) {
        return;
    }
    py_ref result(PyObject_CallMethod(task.renderer, "render", "O", dictionary.get()));
    if (!result) {
        return;
    }
    // Asked after render, so a script may settle its size while drawing.
    py_ref width(PyObject_CallMethod(task.renderer, "get_width", nullptr));
    // Skipped when get_width failed, because its error is still set and has to reach the worker's
    // report.
    py_ref height(width ? PyObject_CallMethod(task.renderer, "get_height", nullptr) : nullptr);
    if (!width || !height || task.target == nullptr) {
        return;
    }
    if (!store_result(task, result.get(), width.get(), height.get())) {
        report_generic("Python Renderer: screen \"" + task.screen + "\" returned an unusable picture");
    }
}

// Must run with the interpreter held and before Py_FinalizeEx, since dropping the last reference
// can run Python code.
void release_script_host(python_script_host &host) {
    for (auto &[name, renderer] : host.renderers) {
        Py_XDECREF(renderer);
    }
    host.renderers.clear();
    Py_CLEAR(host.error_stream);
    // Only forgotten, not released, because the reference was borrowed.
    host.main_module = nullptr;
}
