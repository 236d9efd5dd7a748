// The application object: start-up, main loop, shut-down, the mode stack and the window services.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GLFWwindow;
struct GLFWmonitor;
class application_mode;
class python_render_queue;
struct python_render_request;
class headtrack_input;
namespace network {
class coordinator;
}

// Set when the player may act in the loaded scenario; cleared when the scenario loader is entered.
extern bool simulation_started;

// Process exit codes.
namespace exit_code {
constexpr int success = 0;
constexpr int failure = 1; // start-up, scenario load or model conversion failed
constexpr int usage = 2;   // bad command line
} // namespace exit_code

// GLFW's cursor modes, for callers outside the windowing code.
namespace cursor_mode {
constexpr int normal = 0x00034001;
constexpr int hidden = 0x00034002;
constexpr int disabled = 0x00034003;
} // namespace cursor_mode

class sim_application {
public:
    // Makes the mode of an index 0..3 on its first entry; tests put their own in.
    using mode_factory = std::function<std::shared_ptr<application_mode>(int index)>;

    sim_application();
    ~sim_application();
    sim_application(sim_application const &) = delete;
    sim_application &operator=(sim_application const &) = delete;

    // Life cycle. start_up: 0 on success, -1 (or a sub-step's own code) on failure.
    int start_up(int argc, char const *const *argv);
    int main_loop();
    void shut_down();

    // Start-up steps, each 0 on success and -1 on failure.
    // Before anything else: a bad command line prints the usage line and sets the usage exit code.
    int check_command_line(int argc, char const *const *argv);
    int parse_command_line(int argc, char const *const *argv);
    int create_main_window();
    int create_renderer();
    int load_data_tables();
    // Steps 14 to 19: the first mode, the network parts, then (not on a client) the seeds.
    int prepare_networking();
    // "randomseed" (drawn and stored when 0) seeds the simulation engine; the starting time
    // stamp is taken and the seed marked as known.
    void seed_simulation();

    // The monitor's name with blanks as "_", then ":" + x + "," + y of its position.
    static std::string monitor_name(GLFWmonitor *monitor);
    static std::string monitor_name(std::string name, int x, int y);
    static GLFWmonitor *monitor_by_name(std::string const &name);

    // Mode stack.
    bool enter_mode(int index);
    bool leave_mode();
    // Not forced in a command-processing mode: posts "quitsimulation"; otherwise closes window 0.
    void request_quit(bool forced);
    void set_mode_factory(mode_factory factory);
    // The mode on top of the stack; null when the stack is empty.
    application_mode *top_mode() const;
    std::deque<int> const &mode_stack() const { return modes_stack; }
    // The mode stored in a slot 0..3; null when not created yet or out of range.
    application_mode *mode_slot(int index) const;

    // Window services; all act on window 0 unless said otherwise.
    // index >= 0: an existing window or null. index < 0: a new window, kept in the list when keep is set.
    GLFWwindow *get_window(int index, bool visible = false, int width = 1, int height = 1,
                           GLFWmonitor *monitor = nullptr, bool keep = true, bool share = true);
    void set_cursor_pos(double x, double y);
    void set_cursor_mode(int mode);
    void set_title(std::string const &title);
    // The title last set, also without a window.
    std::string const &title() const { return window_title; }
    void show_progress(float progress, float subtask_progress);
    void draw_mode_gui();
    // False when the queue refuses; the request's value set is freed then.
    bool request_screen_render(python_render_request &&request);
    // The screenshot is taken after the next presented frame.
    void request_screenshot();
    // Returns and clears the screenshot request.
    bool take_screenshot_request();
    bool is_network_client() const;

    // What the process exits with; the scenario loader records a failed load here.
    int exit_code() const { return process_exit_code; }
    void set_exit_code(int code) { process_exit_code = code; }

    python_render_queue &python_queue() { return *python_queue_; }
    // Null when networking is not configured.
    network::coordinator *network() const { return network_.get(); }
    // Null when head tracking is not configured.
    headtrack_input *head_tracking() const { return head_tracking_.get(); }
    std::vector<GLFWwindow *> const &windows() const { return windows_; }

    // GLFW callbacks of the main window: the GUI first, then the top mode.
    static void on_glfw_window_size(GLFWwindow *window, int width, int height);
    static void on_glfw_framebuffer_size(GLFWwindow *window, int width, int height);
    static void on_glfw_cursor_pos(GLFWwindow *window, double x, double y);
    static void on_glfw_mouse_button(GLFWwindow *window, int button, int action, int mods);
    static void on_glfw_key(GLFWwindow *window, int key, int scancode, int action, int mods);
    static void on_glfw_scroll(GLFWwindow *window, double xoffset, double yoffset);
    static void on_glfw_char(GLFWwindow *window, unsigned int codepoint);
    static void on_glfw_focus(GLFWwindow *window, int focused);

    // Bound of the exchange passes of one frame; the loop runs at most this - 1.
    int const max_catchup_passes = 1000;

private:
    bool screenshot_pending = false;
    std::array<std::shared_ptr<application_mode>, 4> modes{};
    std::deque<int> modes_stack;
    std::unique_ptr<python_render_queue> python_queue_;
    std::vector<GLFWwindow *> windows_;
    int glfw_version_code = 0; // major * 10000 + minor * 101
    std::unique_ptr<network::coordinator> network_;
    std::unique_ptr<headtrack_input> head_tracking_;
    mode_factory factory;
    int process_exit_code = exit_code::success;
    std::string window_title;

    void install_callbacks(GLFWwindow *window);
};

// The single application object.
sim_application &global_application();
// The program's own modes by index: the factory the application starts with.
std::shared_ptr<application_mode> make_application_mode(int index);

// The simulation starting time stamp: the moment (seconds since the epoch) + the local zone's
// offset from UTC at that moment, daylight saving included: local wall-clock time as a time stamp.
std::int64_t local_starting_timestamp(std::int64_t now_seconds);

// Offline conversion of one text model to the binary form; true when the output was written.
bool convert_model_to_e3d(std::string const &input, std::string const &output, int options, bool flag);
// "-e3d" input output options flag, as argv[1..5]: the numbers read as strtol does, so
// nothing throws. The exit code: 0 when the output was written, 1 otherwise.
int run_model_conversion(char const *const *argv);
