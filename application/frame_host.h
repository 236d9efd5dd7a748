// The services one displayed frame needs from the application, so that frames can run against fakes.
#pragma once

#include <cstdint>

namespace network {
class server_group;
class client;
} // namespace network

// The production host wires GLFW, the mode stack, the global renderer, the Python queue and the
// network coordinator; tests supply their own.
class frame_host {
public:
    virtual ~frame_host() = default;

    // Window 0.
    virtual void poll_events() = 0;                 // glfwPollEvents: the window callbacks run now
    virtual bool window_should_close() = 0;         // glfwWindowShouldClose on window 0

    // Does nothing when head tracking is off.
    virtual void poll_head_tracking() = 0;

    // The mode on top of the mode stack. The calls below are made only while the stack is not empty.
    virtual bool has_mode() = 0;
    virtual bool top_mode_processes_commands() = 0; // application_mode::is_command_processor
    virtual bool update_top_mode() = 0;             // application_mode::update; false ends the loop
    virtual void poll_top_mode_devices() = 0;       // application_mode::poll_devices
    // On the top mode's GUI layer; nothing when it has none.
    virtual void start_gui_frame() = 0;
    virtual void show_progress(float progress, float subtask_progress) = 0;

    // python_render_queue::drain_uploads, then opengl_texture::forget_unit_bindings.
    virtual void drain_uploads() = 0;
    virtual bool render_frame() = 0;                // gfx_renderer::Render_Frame; false ends the loop
    virtual void present_frame() = 0;               // gfx_renderer::Present_Frame

    // Returns and clears the pending screenshot request.
    virtual bool take_screenshot_request() = 0;
    virtual void capture_screenshot() = 0;          // the back buffer of the frame just presented

    // Null when that side of lockstep networking does not exist.
    virtual network::server_group *network_server() = 0;
    virtual network::client *network_client() = 0;
    // network::coordinator::pump; nothing when there is no coordinator.
    virtual void pump_network() = 0;

    // Sum of x + y + z of every vehicle's world position, in vehicle registry order.
    virtual double vehicle_position_sum() = 0;

    // Steady clock, nanoseconds.
    virtual std::int64_t now_ns() = 0;
    virtual void sleep_for_ns(std::int64_t duration) = 0;
};
