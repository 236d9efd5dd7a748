// python_render_queue: interpreter start and stop, the task and upload queues, the worker thread and the uploads.
#include "scripting/python_render_queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "application/application.h"
#include "core/logs.h"
#include "core/settings.h"
#include "scripting/python_sandbox.h"
#include "scripting/python_screen_script.h"
#include "scripting/python_value_set.h"

// Moves render requests from the main thread to one worker and their pictures back to OpenGL.
// enqueue puts a task in tasks, worker_loop takes it, renders it with the interpreter held, then
// uploads it itself or passes it on through uploads to drain_uploads. The interpreter lock is held
// just around Python calls, so start gives it up before the worker exists and stop takes it back
// after the worker has ended. Three mutexes guard separate things: wait_lock the waiting flag,
// task_lock and upload_lock their queues.
struct python_render_queue::state {
    python_script_host host;
    PyThreadState *main_thread = nullptr; // saved while the main thread does not hold the interpreter
    PyInterpreterState *interpreter = nullptr;
    GLFWwindow *worker_window = nullptr; // hidden, its context shared with the main window
    std::thread worker;
    std::mutex wait_lock;
    std::condition_variable wake;
    bool waiting = false;
    std::atomic<bool> stopping{false};
    std::mutex task_lock;
    std::deque<python_render_task> tasks;
    std::mutex upload_lock;
    std::deque<python_render_task> uploads;
    bool started = false;
};

namespace {

void report_generic(std::string const &text) { report_error(text, log_types::generic); }

// Isolated: no PYTHON* variables, no user site, the interpreter's own prefix; no signal handlers and
// no bytecode files written beside content.
bool initialise_interpreter() {
    if (!install_python_sandbox()) {
        report_generic("Python Interpreter: the audit hook could not be installed");
        return false;
    }
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.install_signal_handlers = 0;
    config.write_bytecode = 0;
    PyStatus const status = Py_InitializeFromConfig(&config);
    // The interpreter has its own copy of the settings by now, so the config is cleared whether or
    // not the start succeeded.
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) {
        report_generic(std::string("Python Interpreter: ") + (status.err_msg != nullptr ? status.err_msg : "start failed"));
        return false;
    }
    return true;
}

// A fresh io.StringIO as sys.stderr; none when any step fails.
PyObject *capture_stream() {
    PyObject *const io = PyImport_ImportModule("io");
    PyObject *const stream = io != nullptr ? PyObject_CallMethod(io, "StringIO", nullptr) : nullptr;
    Py_XDECREF(io);
    // PySys_SetObject adds its own reference, so the one returned here still belongs to the
    // caller, who keeps it in host.error_stream.
    if (stream == nullptr || PySys_SetObject("stderr", stream) != 0) {
        PyErr_Clear();
        Py_XDECREF(stream);
        return nullptr;
    }
    return stream;
}

void upload_screen(python_render_task &task) {
    auto const &settings = global_settings();
    if (settings.python_uploadmain && task.target != nullptr && task.target->texture_name != 0) {
        auto &target = *task.target;
        // Held through the GL upload, because store_screen_result resizes and refills the same
        // pixels under this lock.
        std::lock_guard lock(target.lock);
        if (!target.pixels.empty()) {
            glBindTexture(GL_TEXTURE_2D, target.texture_name);
            // rows of width * 3 bytes: with the default alignment of 4 GL would shift them and read past the end
            GLint alignment = 4;
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, target.internal_format, target.width, target.height, 0,
                         static_cast<GLenum>(target.format), GL_UNSIGNED_BYTE, target.pixels.data());
            glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
            if (settings.python_mipmaps) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
                glGenerateMipmap(GL_TEXTURE_2D);
            } else {
                // The default minifying filter expects mipmaps; without them the texture would be
                // incomplete and sample as black.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            }
            if (settings.python_threadedupload) {
                // Submits the commands of this context, so that the context sharing the texture
                // can get to see the new picture.
                glFlush();
            }
        }
    }
    // Lets go of the target only here, after the block that locked the target's own mutex has
    // ended.
    task = python_render_task();
}

} // namespace

python_render_queue::python_render_queue() : state_(std::make_unique<state>()) {}

// A std::thread destroyed while still joinable terminates the program, so the worker is joined
// first.
python_render_queue::~python_render_queue() { stop(); }

bool python_render_queue::started() const { return state_->started; }

bool python_render_queue::start() {
    auto &s = *state_;
    if (s.started) {
        return true;
    }
    if (!initialise_interpreter()) {
        return false;
    }
    // A borrowed reference: the interpreter owns __main__, and the host never releases it.
    s.host.main_module = PyImport_AddModule("__main__");
    if (s.host.main_module == nullptr) {
        PyErr_Clear();
        report_generic("Python Interpreter: __main__ module is missing");
        Py_FinalizeEx();
        return false;
    }
    // May be null; report_python_error then reports without the stream.
    s.host.error_stream = capture_stream();
    if (!load_script(s.host, "abstractscreenrenderer", "")) {
        release_script_host(s.host);
        Py_FinalizeEx();
        return false;
    }
    // Read before PyEval_SaveThread, after which this thread has no current thread state to ask.
    s.interpreter = PyThreadState_Get()->interp;
    s.main_thread = PyEval_SaveThread();
    write_log("Python Interpreter: setup complete", log_types::generic);
    if (global_settings().python_threadedupload) {
        // GLFW creates windows on the main thread only, and the worker reads this pointer as soon
        // as it starts.
        s.worker_window = global_application().get_window(-1, false, 1, 1, nullptr, false, true);
    }
    s.stopping = false;
    s.worker = std::thread([this] { worker_loop(); });
    s.started = true;
    return true;
}

void python_render_queue::stop() {
    auto &s = *state_;
    if (!s.started) {
        return;
    }
    s.stopping = true;
    {
        // Taking the lock between setting stopping and notifying closes a gap: the worker is
        // either before its check and sees the flag, or already asleep and gets the notification.
        std::lock_guard lock(s.wait_lock);
        s.waiting = false;
    }
    s.wake.notify_all();
    // The main thread must not hold the interpreter here, or a worker waiting for it could never
    // finish.
    s.worker.join();
    {
        // Queued tasks point at renderers owned by the host, so they go before release_script_host
        // drops those objects.
        std::lock_guard lock(s.task_lock);
        s.tasks.clear();
    }
    {
        std::lock_guard lock(s.upload_lock);
        s.uploads.clear();
    }
    if (s.worker_window != nullptr) {
        // the worker released its context before it ended
        glfwDestroyWindow(s.worker_window);
        s.worker_window = nullptr;
    }
    PyEval_RestoreThread(s.main_thread);
    s.main_thread = nullptr;
    release_script_host(s.host);
    Py_FinalizeEx();
    s.interpreter = nullptr;
    s.started = false;
}

bool python_render_queue::enqueue(python_render_request &request) {
    auto &s = *state_;
    if (!s.started || !global_settings().python_enabled || request.screen.empty() || request.values == nullptr ||
        request.target == nullptr) {
        return false;
    }
    // the map is the main thread's own: a known renderer does not wait for the worker's render
    PyObject *renderer = nullptr;
    if (auto const cached = s.host.renderers.find(request.screen); cached != s.host.renderers.end()) {
        renderer = cached->second;
    } else {
        // Making a renderer runs script code, so this call can wait while the worker holds the
        // interpreter.
        PyEval_RestoreThread(s.main_thread);
        renderer = add_renderer(s.host, request.screen);
        s.main_thread = PyEval_SaveThread();
    }
    // A failed renderer stays in the map as null, so later requests for that screen end here
    // without running its script again.
    if (renderer == nullptr) {
        return false;
    }
    python_render_task task;
    task.screen = request.screen;
    task.renderer = renderer;
    // Moved only once nothing can refuse the request, so a caller who gets false still has its
    // values and target.
    task.values = std::move(request.values);
    task.target = std::move(request.target);
    {
        std::lock_guard lock(s.task_lock);
        // A replaced task keeps its place: with targets A and B queued, a new request for A
        // overwrites the first entry and the queue stays at two. A slow worker thus skips stale
        // values instead of falling behind.
        auto same_target = std::find_if(s.tasks.begin(), s.tasks.end(),
                                        [&](python_render_task const &queued) { return queued.target == task.target; });
        if (same_target != s.tasks.end()) {
            *same_target = std::move(task);
        } else {
            s.tasks.push_back(std::move(task));
        }
    }
    {
        // Cleared after the push, so a worker that sees waiting false finds the task in the queue.
        std::lock_guard lock(s.wait_lock);
        s.waiting = false;
    }
    s.wake.notify_one();
    return true;
}

void python_render_queue::drain_uploads() {
    auto &s = *state_;
    std::lock_guard lock(s.upload_lock);
    for (auto &task : s.uploads) {
        upload_screen(task);
    }
    s.uploads.clear();
}

void python_render_queue::worker_loop() {
    auto &s = *state_;
    if (s.worker_window != nullptr) {
        glfwMakeContextCurrent(s.worker_window);
    }
    // Each thread needs its own thread state; this one is made once and reused for every render.
    PyThreadState *const thread = PyThreadState_New(s.interpreter);
    while (!s.stopping) {
        {
            std::lock_guard lock(s.wait_lock);
            // Set before the queue is emptied, not after. If enqueue adds a task just after the
            // empty check below, it clears the flag, and the wait returns at once instead of
            // sleeping on a filled queue.
            s.waiting = true;
        }
        while (!s.stopping) {
            python_render_task task;
            {
                // Held only while taking the task, so enqueue does not wait for a render. A new
                // request for the same target now queues as a fresh task.
                std::lock_guard lock(s.task_lock);
                if (s.tasks.empty()) {
                    break;
                }
                task = std::move(s.tasks.front());
                s.tasks.pop_front();
            }
            PyEval_RestoreThread(thread);
            render_screen(s.host, task);
            // render_screen returns with a Python error still set; it is reported while this
            // thread holds the interpreter.
            if (PyErr_Occurred() != nullptr) {
                report_python_error(s.host);
            }
            // Released before the upload, so GL work does not keep the main thread from the
            // interpreter.
            PyEval_SaveThread();
            if (s.worker_window != nullptr) {
                upload_screen(task);
            } else {
                std::lock_guard lock(s.upload_lock);
                s.uploads.push_back(std::move(task));
            }
        }
        std::unique_lock lock(s.wait_lock);
        // The predicate absorbs spurious wakes; after five seconds without a signal the queue is
        // checked anyway.
        s.wake.wait_for(lock, std::chrono::seconds(5), [&] { return !s.waiting || s.stopping; });
    }
    PyEval_RestoreThread(thread);
    PyThreadState_Clear(thread);
    // Deletes the thread state and releases the interpreter in one step, so no PyEval_SaveThread
    // follows.
    PyThreadState_DeleteCurrent();
    if (s.worker_window != nullptr) {
        glfwMakeContextCurrent(nullptr);
    }
}
