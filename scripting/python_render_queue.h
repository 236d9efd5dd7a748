// Stand-in until the scripting issue: the cab-screen render queue, which stays disabled.
#pragma once

#include <memory>
#include <string>

class python_value_set;
struct python_rt;

// One screen to render: the screen renderer's name, its values and the texture it goes into.
struct python_render_request {
    std::string screen;
    std::unique_ptr<python_value_set> values;
    std::shared_ptr<python_rt> target;

    python_render_request();
    python_render_request(python_render_request &&) noexcept;
    python_render_request &operator=(python_render_request &&) noexcept;
    ~python_render_request();
};

class python_render_queue {
public:
    // Logs that Python is not built and stays disabled; false.
    bool start();
    void stop() {}
    // False: nothing renders screens yet; the request is left with the caller.
    bool enqueue(python_render_request &request) { return false; }
    void drain_uploads() {}
};
