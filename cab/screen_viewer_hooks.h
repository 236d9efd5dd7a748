// screen_viewer_hooks: how a cab opens the viewer windows of a Python screen, which the scripting side owns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

class python_screen_viewer;
struct python_rt;

using screen_viewer_opener = std::shared_ptr<python_screen_viewer> (*)(
    std::shared_ptr<python_rt> target, std::shared_ptr<std::vector<glm::vec2>> touches, std::string const &surface);

// The scripting subsystem registers it at start-up.
screen_viewer_opener &registered_screen_viewer_opener();

// The registered opener's viewer; none while nothing is registered.
std::shared_ptr<python_screen_viewer> open_screen_viewer(
    std::shared_ptr<python_rt> target, std::shared_ptr<std::vector<glm::vec2>> touches, std::string const &surface);
