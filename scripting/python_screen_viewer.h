// python_screen_viewer: the window set of one cab screen. Stand-in: keeps what it was given and opens no window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

struct python_rt;

class python_screen_viewer {
public:
    using touch_list = std::vector<glm::vec2>;

    python_screen_viewer(std::shared_ptr<python_rt> target, std::shared_ptr<touch_list> touches, std::string surface)
        : render_target(std::move(target)), touch_points(std::move(touches)), surface_name(std::move(surface)) {}

    std::shared_ptr<python_rt> render_target;
    std::shared_ptr<touch_list> touch_points;
    std::string surface_name;
};
