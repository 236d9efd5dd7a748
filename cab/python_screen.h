// python_screen: one Python screen of a cab, read from its "pyscreen:" entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "scripting/python_value_set.h"

class opengl_texture;
class python_screen_viewer;

struct python_screen {
    python_screen();
    ~python_screen();
    python_screen(python_screen &&) noexcept;
    python_screen &operator=(python_screen &&) noexcept;

    std::string script; // path of the script; a bare name gets the vehicle's directory
    std::string target; // the cab-model sub-model that shows the screen, or "none"
    // milliseconds as read; seconds once the definition is read; -1 up to 0: render once
    double update_interval = 0.0;
    double timer = 0.0; // s since the last render
    std::shared_ptr<python_rt> render_target;
    std::shared_ptr<python_screen_viewer> viewer; // opened by the scripting side
    // shared with the target sub-model, which records the touches for the script
    std::shared_ptr<std::vector<glm::vec2>> touches;
    python_value_set parameters;
    std::unique_ptr<opengl_texture> own_texture; // target "none": the screen's placeholder
};
