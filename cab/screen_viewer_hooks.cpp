// screen_viewer_hooks: the registered opener of screen viewers.
#include "cab/screen_viewer_hooks.h"

#include <utility>

// Keeps one opener for the whole program, null until assigned through the returned reference;
// open_screen_viewer reads it afresh per call and yields null while it is unset.
screen_viewer_opener &registered_screen_viewer_opener()
{
    static screen_viewer_opener opener = nullptr;
    return opener;
}

std::shared_ptr<python_screen_viewer> open_screen_viewer(
    std::shared_ptr<python_rt> target, std::shared_ptr<std::vector<glm::vec2>> touches, std::string const &surface)
{
    auto const opener = registered_screen_viewer_opener();
    return opener != nullptr ? opener(std::move(target), std::move(touches), surface) : nullptr;
}
