// TDriverCab::UpdateScreens: each screen's timer, and a render request with the cab's state when it is due.
#include "cab/driver_cab.h"

#include <memory>
#include <utility>
#include <vector>

#include "application/application.h"
#include "resources/python_render_request.h"
#include "scripting/python_value_set.h"

namespace {

// True when the screen is to be drawn now; the timer restarts then, or stops a one-off screen.
bool due(python_screen &screen, double dt) {
    if (screen.timer < 0.0) {
        return false; // stopped for good
    }
    screen.timer += dt;
    if (screen.timer <= screen.update_interval) {
        return false;
    }
    screen.timer = screen.update_interval > 0.0 ? 0.0 : -1.0;
    return true;
}

void append_touches(python_value_set &values, python_screen &screen) {
    std::vector<glm::vec2> touches;
    if (screen.touches != nullptr) {
        touches.swap(*screen.touches);
    }
    values.add_points("touches", std::move(touches));
}

} // namespace

void TDriverCab::UpdateScreens(double dt) {
    for (auto &screen : screens) {
        if (!due(screen, dt)) {
            continue;
        }
        // a copy: the screen's own parameters stay as read, and the request owns what it carries
        auto values = std::make_unique<python_value_set>(screen.parameters);
        if (ExportState(*values) == nullptr) {
            continue; // the touches wait for the next draw
        }
        append_touches(*values, screen);
        python_render_request request;
        request.screen = screen.script;
        request.values = std::move(values);
        request.target = screen.render_target;
        if (screen_request_sink) {
            screen_request_sink(std::move(request));
        } else {
            global_application().request_screen_render(std::move(request));
        }
    }
}
