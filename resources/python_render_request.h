// python_render_request: one cab or texture screen to render, with its values and target texture.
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
