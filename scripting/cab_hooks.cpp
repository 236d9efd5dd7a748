// The scripting side's hooks into the cab: it opens the viewer windows of a cab's Python screens.
#include "scripting/cab_hooks.h"

#include <utility>

#include "cab/screen_viewer_hooks.h"
#include "scripting/python_screen_viewer.h"

void register_scripting_cab_hooks()
{
    registered_screen_viewer_opener() = [](std::shared_ptr<python_rt> target,
                                           std::shared_ptr<std::vector<glm::vec2>> touches,
                                           std::string const &surface) {
        return std::make_shared<python_screen_viewer>(std::move(target), std::move(touches), surface);
    };
}
