// The render queue stand-in: Python is not part of this build yet.
#include "scripting/python_render_queue.h"

#include "core/logs.h"
#include "scripting/python_value_set.h"

python_render_request::python_render_request() = default;
python_render_request::python_render_request(python_render_request &&) noexcept = default;
python_render_request &python_render_request::operator=(python_render_request &&) noexcept = default;
python_render_request::~python_render_request() = default;

bool python_render_queue::start() {
    write_log("Python Interpreter: python support is not built yet");
    return false;
}
