// The main loop as the application runs it: the frame loop over the real window, renderer and network.
#include <memory>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "application/application.h"
#include "application/application_mode.h"
#include "application/frame_host.h"
#include "application/frame_loop.h"
#include "application/main_loop.h"
#include "application/screenshot.h"
#include "application/ui_layer.h"
#include "core/timer.h"
#include "gfx/gfx_renderer.h"
#include "input/headtrack_input.h"
#include "network/coordinator.h"
#include "resources/texture.h"
#include "scripting/python_render_queue.h"
#include "simulation/vehicle_registry.h"

namespace {

// Window 0, the mode stack, the global renderer, the Python queue and the network coordinator.
class production_frame_host : public frame_host {
public:
    // The application is held by reference, so it must outlive this host. An empty wrapper is
    // allowed; parts() then skips it.
    production_frame_host(sim_application &application, network_parts_wrapper wrapper)
        : application(application), wrapper_(std::move(wrapper)) {}

    void poll_events() override { glfwPollEvents(); }

    // No windows counts as closed, which also keeps front() from being called on an empty list.
    bool window_should_close() override {
        auto const &windows = application.windows();
        return windows.empty() || glfwWindowShouldClose(windows.front()) == GLFW_TRUE;
    }

    void poll_head_tracking() override {
        if (auto *tracking = application.head_tracking()) {
            tracking->poll();
        }
    }

    bool has_mode() override { return application.top_mode() != nullptr; }
    // These calls dereference the top mode unchecked, so has_mode() must hold first. frame_loop
    // asks again after presenting, because an update may have left the last mode.
    bool top_mode_processes_commands() override { return application.top_mode()->is_command_processor(); }
    bool update_top_mode() override { return application.top_mode()->update(); }
    void poll_top_mode_devices() override { application.top_mode()->poll_devices(); }

    void start_gui_frame() override {
        if (auto const *top = application.top_mode(); top != nullptr && top->gui() != nullptr) {
            ui_layer::start_gui_frame();
        }
    }

    void show_progress(float progress, float subtask_progress) override {
        application.show_progress(progress, subtask_progress);
    }

    void drain_uploads() override {
        application.python_queue().drain_uploads();
        opengl_texture::forget_unit_bindings();
    }

    bool render_frame() override {
        auto &renderer = global_renderer();
        // Without a renderer this returns false, and run_frame ends the loop before it presents
        // anything.
        return renderer && renderer->Render_Frame();
    }

    void present_frame() override {
        if (auto &renderer = global_renderer()) {
            renderer->Present_Frame();
        }
    }

    bool take_screenshot_request() override { return application.take_screenshot_request(); }
    // The leading :: picks the free function; without it the member would call itself forever.
    void capture_screenshot() override { ::capture_screenshot(); }

    network::server_group *network_server() override { return parts().server; }
    network::client *network_client() override { return parts().client; }

    void pump_network() override {
        if (auto *network = application.network()) {
            network->pump();
        }
    }

    double vehicle_position_sum() override {
        // Peers compare this sum for exact equality, so the order of additions matters: in doubles
        // (1e16 + 1) - 1e16 gives 0, but (1e16 - 1e16) + 1 gives 1. An empty registry gives 0.
        auto const &registry = simulation::vehicles();
        double sum = 0.0;
        for (std::size_t index = 0; index < registry.size(); ++index) {
            auto const position = registry.position(index);
            sum += position.x + position.y + position.z;
        }
        return sum;
    }

    std::int64_t now_ns() override { return interval_timer::now(); }
    void sleep_for_ns(std::int64_t duration) override {
        std::this_thread::sleep_for(std::chrono::nanoseconds(duration));
    }

private:
    // Built anew on each call, so the wrapper runs for every network_server() and network_client()
    // request, even when there is no coordinator.
    network_parts parts() const {
        network_parts real;
        if (auto const *network = application.network()) {
            real = {network->server_side(), network->client_side()};
        }
        return wrapper_ ? wrapper_(real) : real;
    }

    sim_application &application;
    network_parts_wrapper wrapper_;
};

} // namespace

// The loop keeps a reference to *host_, so host_ must be initialised first and outlive it. The
// pass limit is copied here: 1000 allows 999 passes a frame, and later changes have no effect on
// this runner.
main_loop_runner::main_loop_runner(sim_application &application, network_parts_wrapper wrapper)
    : host_(std::make_unique<production_frame_host>(application, std::move(wrapper))),
      loop_(std::make_unique<frame_loop>(*host_, application.max_catchup_passes)) {}

main_loop_runner::~main_loop_runner() = default;

// run_frame tests the window only at its end, so without this check a window already closing would
// still get one frame.
bool main_loop_runner::can_start() { return !host_->window_should_close(); }

bool main_loop_runner::step() { return host_->has_mode() && loop_->run_frame(); }

// The result is always 0; run_simulator takes the process code from exit_code(). The runner is
// destroyed on return, before shut_down() runs.
int sim_application::main_loop() {
    main_loop_runner runner(*this);
    if (!runner.can_start()) {
        return 0;
    }
    while (runner.step()) {
    }
    return 0;
}
