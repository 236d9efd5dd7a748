// python_render_queue: the embedded Python 3 interpreter and the worker thread that renders cab screens.
#pragma once

#include <memory>

#include "resources/python_render_request.h"

// The application owns one. start, enqueue, drain_uploads and stop run on the main thread; the worker
// renders one task at a time and uploads it on its own shared context ("python.threadedupload") or
// leaves the upload to drain_uploads.
class python_render_queue {
public:
    python_render_queue();
    ~python_render_queue();
    python_render_queue(python_render_queue const &) = delete;
    python_render_queue &operator=(python_render_queue const &) = delete;

    // Starts the interpreter (isolated, sandboxed), runs the base script and starts the worker.
    // False, logged, when any step fails; the program goes on without screens.
    bool start();
    // Joins the worker, frees every queued task and finalises the interpreter; nothing when not started.
    void stop();
    // Takes the request's values and target when it returns true; a queued task for the same target
    // is replaced. False when not started, disabled, incomplete or when the renderer cannot be made.
    bool enqueue(python_render_request &request);
    // Main thread, once per frame: uploads the pictures the worker left.
    void drain_uploads();
    bool started() const;

private:
    struct state;
    std::unique_ptr<state> state_;

    void worker_loop();
};
