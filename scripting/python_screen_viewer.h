// python_screen_viewer: the windows of one cab screen ("python.viewport"), drawn by a thread of their own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

struct GLFWwindow;
struct python_rt;
struct python_viewport_config;

// Where a click lands on the screen: u = (x / width + a) / c, v = (1 - y / height + b) / d; none
// while the window has no area.
std::optional<glm::vec2> viewer_touch_point(glm::ivec2 cursor, glm::ivec2 window_size, glm::vec2 offset,
                                            glm::vec2 scale);
// Columns (1/c, 0, 0, 0), (0, 1/d, 0, 0), (a/c, b/d, 1, 0), (0, 0, 0, 1): window corner (s, t, 1) to
// the screen's texture coordinate.
glm::mat4 viewer_transform(glm::vec2 offset, glm::vec2 scale);

class python_screen_viewer {
public:
    using touch_list = std::vector<glm::vec2>;

    // One window per "python.viewport" entry of the surface (main thread); the thread starts with the first.
    python_screen_viewer(std::shared_ptr<python_rt> target, std::shared_ptr<touch_list> touches, std::string surface);
    // Joins the thread, then frees each window's GL objects in its own context and closes the windows.
    ~python_screen_viewer();
    python_screen_viewer(python_screen_viewer const &) = delete;
    python_screen_viewer &operator=(python_screen_viewer const &) = delete;

    std::size_t window_count() const { return windows.size(); }
    GLFWwindow *window(std::size_t index) const { return windows[index]->window; }
    // Pictures drawn into a window so far.
    int draw_count(std::size_t index) const { return windows[index]->draws; }
    bool has_thread() const { return viewer_thread.joinable(); }

    std::shared_ptr<python_rt> render_target;
    std::shared_ptr<touch_list> touch_points;
    std::string surface_name;

private:
    // Sizes are written by the callbacks (main thread) and read by the viewer thread.
    struct window_record {
        GLFWwindow *window = nullptr;
        python_screen_viewer *owner = nullptr;
        std::atomic<int> window_width{0};
        std::atomic<int> window_height{0};
        std::atomic<int> framebuffer_width{0};
        std::atomic<int> framebuffer_height{0};
        int cursor_x = 0;
        int cursor_y = 0;
        glm::vec2 offset{0.f};
        glm::vec2 scale{1.f};
        // the viewer thread's, and the destructor's once the thread has ended
        std::uint32_t uniform_buffer = 0;
        std::uint32_t program = 0;
        std::uint32_t vertex_array = 0;
        std::uint32_t texture = 0; // the window's own copy, or the screen's texture with "python.sharectx"
        std::int64_t stamp = 0;    // of the last picture copied
        std::atomic<int> draws{0};
    };
    // A picture copied out of the target, so the upload runs without its lock.
    struct picture {
        std::vector<std::uint8_t> pixels;
        int internal_format = 0;
        int format = 0;
        int width = 0;
        int height = 0;
    };

    std::vector<std::unique_ptr<window_record>> windows;
    std::thread viewer_thread;
    std::atomic<bool> stopping{false};

    void open_window(python_viewport_config const &entry);
    void run();
    void set_up(window_record &record);
    bool copy_new_picture(window_record &record, picture &copy);
    void draw(window_record &record, picture const *copy);
    void release(window_record &record);

    static void on_window_size(GLFWwindow *window, int width, int height);
    static void on_framebuffer_size(GLFWwindow *window, int width, int height);
    static void on_cursor_pos(GLFWwindow *window, double x, double y);
    static void on_mouse_button(GLFWwindow *window, int button, int action, int mods);
};
