// The render queue stand-in: Python is not part of this build yet.
#include "scripting/python_render_queue.h"

#include "core/logs.h"

bool python_render_queue::start() {
    write_log("Python Interpreter: python support is not built yet");
    return false;
}
