// Start-up: the nineteen steps from a fresh process to the first mode on the stack.
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "application/application.h"
#include "application/application_mode.h"
#include "application/ui_layer.h"
#include "audio/openal_renderer.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "gl/capabilities.h"
#include "gfx/gfx_renderer.h"
#include "gfx/renderer_registry.h"
#include "input/headtrack_input.h"
#include "network/coordinator.h"
#include "platform/window_hooks.h"
#include "scripting/python_render_queue.h"

namespace {

// Brings the process from its command line to a first mode on the stack, stopping at the first
// step that returns a nonzero result. Settings are parsed first because the window, context,
// renderer and network steps read them, and some of those steps write corrected values back. The
// window step makes the GL context current, which function loading and the renderer then rely on.
// Networking comes last and decides whether this process seeds the simulation itself or waits for
// a server.
void remove_old_logs() {
    // The error-code overloads do not throw, so a missing log, a locked file or an existing
    // directory cannot stop the start.
    std::error_code ignored;
    std::filesystem::remove("log.txt", ignored);
    std::filesystem::remove("errors.txt", ignored);
    std::filesystem::create_directory("logs", ignored);
}

void log_banner() {
    auto const &settings = global_settings();
    write_log_str("Starting Dravoln rail vehicle simulator (release: " + settings.version_text + ")",
                  log_types::generic);
    write_log("Documentation: README.md");
    write_log("Authors: the project's contributors");
    write_log("// settings");
    std::ostringstream dump;
    settings.export_as_text(dump);
    write_log_str(dump.str(), log_types::generic); // one entry of many lines
    write_log("// startup");
}

bool load_gl_functions() {
    // The loader has to match the kind of context the window hints asked for, and that context
    // must already be current. A version of 0 means that loading failed.
    int const version = global_settings().gfx_usegles ? gladLoadGLES2(glfwGetProcAddress) : gladLoadGL(glfwGetProcAddress);
    if (version != 0) {
        // this context's: flags read for an earlier one in the process (a test's GLES window) would stay
        gl::read_capabilities();
    }
    return version != 0;
}

} // namespace

// Shifts UTC seconds by the local offset, so that reading the result as UTC shows local wall-clock
// time. At UTC+1 an input of 0 gives 3600. The offset is the one in force at that moment, daylight
// saving included.
std::int64_t local_starting_timestamp(std::int64_t now_seconds) {
    std::time_t const now = static_cast<std::time_t>(now_seconds);
    std::tm local{};
    localtime_r(&now, &local);
    return now_seconds + local.tm_gmtoff;
}

int sim_application::start_up(int argc, char const *const *argv) {
    // The steps run inside a lambda so that every early return passes through the one exit-code
    // check below.
    int const result = [&] {
        // a mistyped word must not cost the logs of the run before
        if (int const checked = check_command_line(argc, argv); checked != 0) {
            return checked;
        }
        remove_old_logs();
        if (int const parsed = parse_command_line(argc, argv); parsed != 0) {
            return parsed;
        }
        // Must follow parsing, since it dumps the settings as they then stand.
        log_banner();
        if (int const created = create_main_window(); created != 0) {
            return created;
        }
        if (!load_gl_functions()) {
            report_error("Bad init: failed to initialize glad");
            return -1;
        }
        if (!ui_layer::start_gui(windows_.front())) {
            return -1;
        }
        install_callbacks(windows_.front());
        global_translation_table().init();
        if (int const made = create_renderer(); made != 0) {
            return made;
        }
        auto &settings = global_settings();
        // A sound device that fails to open is not fatal: sound is switched off and the start goes
        // on.
        if (settings.soundenabled && !global_audio().init()) {
            settings.soundenabled = false;
        }
        load_data_tables();
        if (settings.python_enabled) {
            python_queue_->start();
        }
        // Seeded from the system on every run, apart from the simulation engine, so cosmetic draws
        // neither follow the simulation seed nor disturb its sequence.
        settings.cosmetic_random_engine.seed(std::random_device{}());
        return prepare_networking();
    }();
    // A step that has already set a specific exit code keeps it; only a code still at success is
    // turned into failure.
    if (result != 0 && process_exit_code == exit_code::success) {
        process_exit_code = exit_code::failure;
    }
    return result;
}

// Steps 14 to 19: the first mode, the network parts, the simulation seed and the starting time.
int sim_application::prepare_networking() {
    auto &settings = global_settings();
    bool const networking = settings.networked();
    // Refused before any mode is entered, for servers and clients alike, so a client needs a
    // scenario name too, even if the server later sends another.
    if (networking && settings.sceneryfile.empty()) {
        report_error("launcher mode is currently not supported in network mode");
        return -1;
    }
    enter_mode(!settings.sceneryfile.empty() || networking ? mode_index::scenarioloader : mode_index::launcher);
    if (networking) {
        // Destroys an earlier coordinator before the new one is built; assignment alone would have
        // both alive for a moment.
        network_.reset();
        network_ = std::make_unique<network::coordinator>();
        for (auto const &[backend, address] : settings.network_server) {
            network_->create_server(backend, address);
        }
        if (settings.network_client) {
            // the scenario loader would wait for a seed that cannot come
            if (!network_->create_client(settings.network_client->first, settings.network_client->second)) {
                return -1;
            }
            // the seed, the starting time and the scenario come with the server's hello
            return 0;
        }
    }
    // Reached without networking and by a process that only serves. A client has returned above
    // with its seed still pending, which keeps the loader mode waiting.
    seed_simulation();
    return 0;
}

void sim_application::seed_simulation() {
    auto &settings = global_settings();
    // Zero stands for "choose one". The chosen value is stored back into the settings, so the
    // loader logs the seed really used.
    if (settings.randomseed == 0) {
        settings.randomseed = std::random_device{}();
    }
    settings.simulation_random_engine.seed(settings.randomseed);
    settings.starting_timestamp = local_starting_timestamp(static_cast<std::int64_t>(std::time(nullptr)));
    // Set last, once the seed and the starting time are both in place, because the loader mode
    // starts reading on this flag.
    settings.seed_ready = true;
}

// The main window.

std::string sim_application::monitor_name(std::string name, int x, int y) {
    // A monitor called "Main Panel" at 1920, 0 becomes "Main_Panel:1920,0". The position tells
    // apart two monitors of the same model, but it also means that rearranging the desktop changes
    // the name.
    return replace_char(name, ' ', '_') + ":" + std::to_string(x) + "," + std::to_string(y);
}

std::string sim_application::monitor_name(GLFWmonitor *monitor) {
    char const *const name = glfwGetMonitorName(monitor);
    int x = 0;
    int y = 0;
    glfwGetMonitorPos(monitor, &x, &y);
    // GLFW returns null for the name on an error, and building a string from null is undefined.
    return monitor_name(name != nullptr ? name : "", x, y);
}

GLFWmonitor *sim_application::monitor_by_name(std::string const &name) {
    int count = 0;
    // The array belongs to GLFW and must not be freed. On failure the count is 0, so the loop is
    // skipped and the result is null.
    GLFWmonitor **const monitors = glfwGetMonitors(&count);
    for (int index = 0; index < count; ++index) {
        if (monitor_name(monitors[index]) == name) {
            return monitors[index];
        }
    }
    return nullptr;
}

namespace {

// Init hints only count if set before glfwInit, so this runs ahead of it. The macro tells whether
// the headers know the hint, the version code whether the library in use does.
void set_angle_platform_hint(int glfw_version_code) {
#ifdef GLFW_ANGLE_PLATFORM_TYPE
    // Version 3.3 gives 30303 and returns here, while 3.4 gives 30404 and goes on.
    if (glfw_version_code < 30400) {
        return;
    }
    auto const &platform = global_settings().gfx_angleplatform;
    // Stays in force for an empty or unrecognised setting, leaving the choice of backend to ANGLE.
    int type = GLFW_ANGLE_PLATFORM_TYPE_NONE;
    if (platform == "opengl") {
        type = GLFW_ANGLE_PLATFORM_TYPE_OPENGL;
    } else if (platform == "opengles") {
        type = GLFW_ANGLE_PLATFORM_TYPE_OPENGLES;
    } else if (platform == "d3d9") {
        type = GLFW_ANGLE_PLATFORM_TYPE_D3D9;
    } else if (platform == "d3d11") {
        type = GLFW_ANGLE_PLATFORM_TYPE_D3D11;
    } else if (platform == "vulkan") {
        type = GLFW_ANGLE_PLATFORM_TYPE_VULKAN;
    } else if (platform == "metal") {
        type = GLFW_ANGLE_PLATFORM_TYPE_METAL;
    }
    glfwInitHint(GLFW_ANGLE_PLATFORM_TYPE, type);
#else
    // headers older than 3.4 know no ANGLE hint
    (void)glfw_version_code;
#endif
}

GLFWmonitor *target_monitor() {
    auto const &wanted = global_settings().fullscreenmonitor;
    // The setting must match the built name exactly, position included; otherwise the primary
    // monitor is used, which is null when none is connected.
    if (GLFWmonitor *const named = sim_application::monitor_by_name(wanted)) {
        return named;
    }
    return glfwGetPrimaryMonitor();
}

void log_monitors() {
    write_log("available monitors:");
    int count = 0;
    GLFWmonitor **const monitors = glfwGetMonitors(&count);
    for (int index = 0; index < count; ++index) {
        write_log_str(sim_application::monitor_name(monitors[index]), log_types::generic);
    }
}

// Context hints; false when the settings ask for a combination that cannot work.
bool set_context_hints(int glfw_version_code) {
    auto &settings = global_settings();
    // Keeps a full-screen window from being minimised when it loses focus.
    glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
    if ((settings.gfx_skippipeline || settings.legacy_renderer) && settings.multisampling > 0) {
        // The setting is a power of two: 2 asks for 4 samples, 3 for 8. The cap at 30 keeps the
        // shift within a signed int.
        glfwWindowHint(GLFW_SAMPLES, 1 << std::min(settings.multisampling, 30));
    }
    if (settings.legacy_renderer) {
        if (settings.gfx_usegles) {
            report_error("legacy renderer not supported in gles mode");
            return false;
        }
        // Changes the shared setting, so the sRGB hint at the end of this function asks for a
        // capable framebuffer in legacy mode.
        settings.gfx_shadergamma = false;
        // No profile is requested here, because GL profiles exist only from version 3.2 on.
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    } else {
        settings.usevbo = true;
        if (settings.gfx_usegles) {
            glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
            if (glfw_version_code > 30199) {
                glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
            }
        } else {
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            // macOS grants a 3.2 or later core context only when it is forward compatible.
            glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        }
    }
    if (settings.gfx_gldebug) {
        glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    }
    // Gamma is applied in one place only: by the shaders, or by an sRGB framebuffer when they do
    // not.
    glfwWindowHint(GLFW_SRGB_CAPABLE, settings.gfx_shadergamma ? GLFW_FALSE : GLFW_TRUE);
    return true;
}

// Null for a size below one pixel: GLFW asserts on a negative one instead of failing.
GLFWwindow *create_window(int width, int height, GLFWmonitor *fullscreen_on) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    return glfwCreateWindow(width, height, "zq41window", fullscreen_on, nullptr);
}

} // namespace

// The order is fixed by GLFW: the version may be read and init hints set before glfwInit, monitors
// can be listed only after it, and window hints must precede the window they shape. Each failure
// is reported before -1 is returned.
int sim_application::create_main_window() {
    int major = 0;
    int minor = 0;
    int revision = 0;
    glfwGetVersion(&major, &minor, &revision);
    glfw_version_code = major * 10000 + minor * 101;
    set_angle_platform_hint(glfw_version_code);

    if (glfwInit() != GLFW_TRUE) {
        report_error("Bad init: failed to initialize glfw");
        return -1;
    }
    log_monitors();
    GLFWmonitor *const target = target_monitor();
    if (!set_context_hints(glfw_version_code)) {
        return -1;
    }
    auto &settings = global_settings();
    if (settings.fullscreenwindowed) {
        // Taking over the monitor's current size lets the window cover the screen without a change
        // of video mode.
        if (auto const *mode = glfwGetVideoMode(target)) {
            settings.width = mode->width;
            settings.height = mode->height;
        }
        settings.fullscreen = true;
    }
    // A null monitor makes GLFW create an ordinary window; the primary monitor then supplies the
    // colour depths and refresh rate hinted below.
    GLFWmonitor *const fullscreen_on = settings.fullscreen ? target : nullptr;
    GLFWmonitor *const mode_monitor = settings.fullscreen ? target : glfwGetPrimaryMonitor();
    if (auto const *mode = mode_monitor != nullptr ? glfwGetVideoMode(mode_monitor) : nullptr) {
        glfwWindowHint(GLFW_RED_BITS, mode->redBits);
        glfwWindowHint(GLFW_GREEN_BITS, mode->greenBits);
        glfwWindowHint(GLFW_BLUE_BITS, mode->blueBits);
        glfwWindowHint(GLFW_REFRESH_RATE, mode->refreshRate);
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, "zq41window");
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "zq41window");

    GLFWwindow *const window = create_window(settings.width, settings.height, fullscreen_on);
    if (window == nullptr) {
        report_error("Bad init: failed to create glfw window (width " + std::to_string(settings.width) + ", height " +
                     std::to_string(settings.height) + ")");
        return -1;
    }
    // Stored at once, because the later start-up steps take the main window from the front of this
    // list and shut-down destroys what the list holds.
    windows_.push_back(window);
    glfwFocusWindow(window);
    glfwMakeContextCurrent(window);
    // The swap interval belongs to the current context, so the context has to be made current
    // first.
    glfwSwapInterval(settings.vsync ? 1 : 0);
    // The sizes are read back because the window system may not grant the requested one, and on
    // high-density displays the framebuffer has more pixels than the window has units.
    glfwGetFramebufferSize(window, &settings.framebuffer_width, &settings.framebuffer_height);
    glfwGetWindowSize(window, &settings.width, &settings.height);

    if (!platform_install_window_hook(window)) {
        write_log_str("copydata: window messages are not available on this platform", log_types::generic);
    }
    platform_set_not_topmost(window);
    return 0;
}

// The renderer.

int sim_application::create_renderer() {
    auto &settings = global_settings();
    // Any value other than "default" selects the legacy renderer, a misspelt one included.
    bool const modern = settings.gfxrenderer == "default";
    if (!modern) {
        settings.logs_filter |= log_types::material;
    }
    auto &renderer = global_renderer();
    renderer = renderer_registry::make_renderer(modern ? "modern" : "legacy");
    if (!renderer) {
        report_error("no renderer found!");
        return -1;
    }
    // The renderer is already in the global slot here, so shut-down can still release it if its
    // own start fails.
    if (!renderer->Startup(windows_.front())) {
        return -1;
    }
    for (auto const &viewport : settings.extraviewport) {
        // One viewport that cannot be registered ends the whole start-up, even though the main
        // window already works.
        if (!renderer->Register_Viewport(viewport)) {
            return -1;
        }
    }
    // Without a configured device the pointer stays as it was and no head tracking object is made.
    if (!settings.headtrack.joy.empty()) {
        head_tracking_ = std::make_unique<headtrack_input>();
    }
    return 0;
}
