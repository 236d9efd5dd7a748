// Stand-in until the scripting issue: the cab-screen render queue, which stays disabled.
#pragma once

#include "resources/python_render_request.h"

class python_render_queue {
public:
    // Logs that Python is not built and stays disabled; false.
    bool start();
    void stop() {}
    // False: nothing renders screens yet; the request is left with the caller.
    bool enqueue(python_render_request &request) { return false; }
    void drain_uploads() {}
};
