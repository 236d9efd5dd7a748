// python_screen_viewer: the viewer windows, their callbacks and the thread that draws the screen's picture into them.
#include "scripting/python_screen_viewer.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "application/application.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "gl/program.h"
#include "gl/shader.h"
#include "opengl33renderer/render_records.h"
#include "resources/shader_exception.h"
#include "scripting/python_value_set.h"

namespace {

// Shows a screen's latest picture in the windows configured for its surface, drawing from one
// separate thread. The constructor opens the windows, then starts run, which sets up each GL
// context and loops over the records. With shared contexts the windows draw the screen's own
// texture; otherwise copy_new_picture takes the pixels under the target's lock and draw uploads
// them. The GLFW callbacks keep sizes and cursor in the window's record and turn left presses into
// touch points. The thread has to be joined before the destructor may take over the contexts.
bool usable_scale(glm::vec2 scale) {
    return std::isfinite(scale.x) && std::isfinite(scale.y) && scale.x != 0.f && scale.y != 0.f;
}

void set_filters(bool mipmaps) {
    // GL's default minifying filter expects mipmaps, so a texture without them needs GL_LINEAR set
    // explicitly to be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

} // namespace

std::optional<glm::vec2> viewer_touch_point(glm::ivec2 cursor, glm::ivec2 window_size, glm::vec2 offset,
                                            glm::vec2 scale) {
    // Guards both divisions below: a window may report zero size, and a scale component may be
    // zero.
    if (window_size.x <= 0 || window_size.y <= 0 || !usable_scale(scale)) {
        return std::nullopt;
    }
    auto const x = static_cast<float>(cursor.x) / static_cast<float>(window_size.x);
    auto const y = static_cast<float>(cursor.y) / static_cast<float>(window_size.y);
    // Window y grows downwards and v upwards, hence 1 - y. Cursor (320, 120) in a 640 x 480 window
    // with offset (0, 0) and scale (2, 1) gives (0.25, 0.75). This has to stay the same mapping as
    // viewer_transform, or clicks land beside what is drawn.
    return glm::vec2((x + offset.x) / scale.x, (1.f - y + offset.y) / scale.y);
}

glm::mat4 viewer_transform(glm::vec2 offset, glm::vec2 scale) {
    glm::mat4 transform(1.f);
    transform[0] = {1.f / scale.x, 0.f, 0.f, 0.f};
    transform[1] = {0.f, 1.f / scale.y, 0.f, 0.f};
    // The offset sits in the third column because the corner's third component is 1, giving (s +
    // offset.x) / scale.x.
    transform[2] = {offset.x / scale.x, offset.y / scale.y, 1.f, 0.f};
    transform[3] = {0.f, 0.f, 0.f, 1.f};
    return transform;
}

python_screen_viewer::python_screen_viewer(std::shared_ptr<python_rt> target, std::shared_ptr<touch_list> touches,
                                           std::string surface)
    : render_target(std::move(target)), touch_points(std::move(touches)), surface_name(std::move(surface)) {
    for (auto const &entry : global_settings().python_viewport) {
        if (entry.surface == surface_name) {
            open_window(entry);
        }
    }
    // The thread starts only once the list is complete; run walks it without a lock, so it must
    // not change afterwards.
    if (!windows.empty()) {
        viewer_thread = std::thread([this] { run(); });
    }
}

python_screen_viewer::~python_screen_viewer() {
    // Set before the join, since run leaves its loop only on this flag; the wait can last for the
    // rest of a frame period.
    stopping = true;
    if (viewer_thread.joinable()) {
        viewer_thread.join();
    }
    GLFWwindow *const current = glfwGetCurrentContext();
    for (auto &record : windows) {
        // GL objects are deleted while their context still exists, so release comes before the
        // window's destruction.
        release(*record);
        glfwDestroyWindow(record->window);
    }
    // the caller's context (the main window's) stays current
    glfwMakeContextCurrent(current);
}

void python_screen_viewer::open_window(python_viewport_config const &entry) {
    if (!usable_scale(entry.scale)) {
        report_error("Python Screen: bad viewport scale for \"" + entry.surface + "\"", log_types::generic);
        return;
    }
    GLFWmonitor *monitor = nullptr;
    if (entry.monitor != "window") {
        monitor = sim_application::monitor_by_name(entry.monitor);
        if (monitor == nullptr) {
            report_error("Python Screen: monitor \"" + entry.monitor + "\" not found", log_types::generic);
            return;
        }
    }
    GLFWwindow *const window = global_application().get_window(-1, true, entry.width, entry.height, monitor, false,
                                                               global_settings().python_sharectx);
    if (window == nullptr) {
        return;
    }
    auto record = std::make_unique<window_record>();
    record->window = window;
    record->owner = this;
    record->offset = entry.offset;
    record->scale = entry.scale;
    int width = 0;
    int height = 0;
    // The callbacks report only later changes, so the starting sizes are read here. Window size is
    // in screen coordinates and serves clicks; framebuffer size is in pixels and serves the
    // viewport. The two can differ on scaled displays.
    glfwGetWindowSize(window, &width, &height);
    record->window_width = width;
    record->window_height = height;
    glfwGetFramebufferSize(window, &width, &height);
    record->framebuffer_width = width;
    record->framebuffer_height = height;
    // The record is held by unique_ptr, so this address stays valid when the list grows or the
    // pointer is moved into it.
    glfwSetWindowUserPointer(window, record.get());
    glfwSetWindowSizeCallback(window, on_window_size);
    glfwSetFramebufferSizeCallback(window, on_framebuffer_size);
    glfwSetCursorPosCallback(window, on_cursor_pos);
    glfwSetMouseButtonCallback(window, on_mouse_button);
    windows.push_back(std::move(record));
}

void python_screen_viewer::set_up(window_record &record) {
    auto const &settings = global_settings();
    glfwMakeContextCurrent(record.window);
    glfwSwapInterval(settings.python_vsync ? 1 : 0);
    // Vertex array objects are not shared between contexts, so each window needs its own, even
    // with a shared texture.
    glGenVertexArrays(1, &record.vertex_array);
    glActiveTexture(GL_TEXTURE0);
    if (settings.python_sharectx) {
        // Borrowed from the screen: release must not delete it in this mode.
        record.texture = render_target->texture_name;
    } else {
        glGenTextures(1, &record.texture);
    }
    glBindTexture(GL_TEXTURE_2D, record.texture);
    if (!settings.gfx_usegles && !settings.gfx_shadergamma) {
        glEnable(GL_FRAMEBUFFER_SRGB);
    }
    glGenBuffers(1, &record.uniform_buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, record.uniform_buffer);
    // Only reserves the storage; draw fills the block before each use.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(gl_blocks::scene_block), nullptr, GL_STREAM_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, record.uniform_buffer);
    try {
        gl::program program({std::make_shared<gl::shader>("texturewindow.vert"),
                             std::make_shared<gl::shader>("texturewindow.frag")});
        // the window keeps the GL object; the wrapper would delete it
        record.program = std::exchange(program.id, 0);
    } catch (gl::shader_exception const &error) {
        // An exception leaving the thread's function would end the program, so a shader error is
        // reported here and record.program stays 0.
        report_error(std::string("Python Screen: ") + error.what(), log_types::shader);
    }
}

bool python_screen_viewer::copy_new_picture(window_record &record, picture &copy) {
    auto &target = *render_target;
    std::lock_guard lock(target.lock);
    // The stamp is kept per window, so each window takes a new picture once, however many windows
    // share the target.
    if (target.stamp == record.stamp || target.pixels.empty()) {
        return false;
    }
    record.stamp = target.stamp;
    // The caller reuses one buffer for all windows, so its allocation is usually kept from picture
    // to picture.
    copy.pixels = target.pixels;
    copy.internal_format = target.internal_format;
    copy.format = target.format;
    copy.width = target.width;
    copy.height = target.height;
    return true;
}

// A null copy means that the bound texture is drawn as it stands, without upload or filter
// changes.
void python_screen_viewer::draw(window_record &record, picture const *copy) {
    auto const &settings = global_settings();
    // The bindings below belong to the current context, so this has to come first.
    glfwMakeContextCurrent(record.window);
    glUseProgram(record.program);
    // the leading transform, and zeros for the rest of the renderer's block layout
    gl_blocks::scene_block block;
    std::memset(static_cast<void *>(&block), 0, sizeof block);
    block.projection = viewer_transform(record.offset, record.scale);
    glBindBuffer(GL_UNIFORM_BUFFER, record.uniform_buffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(block), &block);
    glBindTexture(GL_TEXTURE_2D, record.texture);
    if (copy != nullptr) {
        // a fresh context unpacks with an alignment of 4, and RGB rows need not be a multiple of it
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Storage is specified anew on each upload, so the picture's size and format may change
        // between frames.
        glTexImage2D(GL_TEXTURE_2D, 0, copy->internal_format, copy->width, copy->height, 0,
                     static_cast<GLenum>(copy->format), GL_UNSIGNED_BYTE, copy->pixels.data());
        if (settings.python_mipmaps) {
            // Has to follow the upload, because the smaller levels are computed from the new base
            // level.
            glGenerateMipmap(GL_TEXTURE_2D);
        }
        set_filters(settings.python_mipmaps);
    }
    glViewport(0, 0, record.framebuffer_width, record.framebuffer_height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(record.vertex_array);
    // The vertex array has no attributes enabled, so the vertex shader must produce the four
    // corners itself.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glfwSwapBuffers(record.window);
    ++record.draws;
}

void python_screen_viewer::run() {
    auto const &settings = global_settings();
    for (auto &record : windows) {
        set_up(*record);
    }
    picture copy;
    while (!stopping) {
        auto const frame_start = std::chrono::steady_clock::now();
        for (auto &record : windows) {
            // Shared mode redraws on every pass without looking at the stamp; copy mode draws a
            // window only when a new picture has arrived.
            if (settings.python_sharectx) {
                draw(*record, nullptr);
            } else if (copy_new_picture(*record, copy)) {
                draw(*record, &copy);
            }
        }
        // The setting is taken as seconds per pass, not as a rate: 0.05 gives at most 20 passes a
        // second. The wait counts from the start of the pass, so drawing time is included, and a
        // pass that overruns is followed at once by the next.
        auto const period = std::chrono::duration<double>(settings.python_fpslimit);
        std::this_thread::sleep_until(frame_start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period));
    }
    // A context can be current on only one thread at a time; letting go here allows the destructor
    // to make it current for release.
    glfwMakeContextCurrent(nullptr);
}

void python_screen_viewer::release(window_record &record) {
    glfwMakeContextCurrent(record.window);
    glDeleteBuffers(1, &record.uniform_buffer);
    if (record.program != 0) {
        glDeleteProgram(record.program);
    }
    glDeleteVertexArrays(1, &record.vertex_array);
    if (!global_settings().python_sharectx) {
        glDeleteTextures(1, &record.texture);
    }
}

void python_screen_viewer::on_window_size(GLFWwindow *window, int width, int height) {
    auto *const record = static_cast<window_record *>(glfwGetWindowUserPointer(window));
    record->window_width = width;
    record->window_height = height;
}

void python_screen_viewer::on_framebuffer_size(GLFWwindow *window, int width, int height) {
    auto *const record = static_cast<window_record *>(glfwGetWindowUserPointer(window));
    record->framebuffer_width = width;
    record->framebuffer_height = height;
}

void python_screen_viewer::on_cursor_pos(GLFWwindow *window, double x, double y) {
    auto *const record = static_cast<window_record *>(glfwGetWindowUserPointer(window));
    // Kept because GLFW's button callback carries no position. Plain ints suffice, as only the
    // callbacks use them.
    record->cursor_x = saturated_int(x);
    record->cursor_y = saturated_int(y);
}

void python_screen_viewer::on_mouse_button(GLFWwindow *window, int button, int action, int) {
    // Releases are ignored too, so one click adds at most one point.
    if (button != GLFW_MOUSE_BUTTON_LEFT || action != GLFW_PRESS) {
        return;
    }
    auto *const record = static_cast<window_record *>(glfwGetWindowUserPointer(window));
    auto const point = viewer_touch_point({record->cursor_x, record->cursor_y},
                                          {record->window_width.load(), record->window_height.load()}, record->offset, record->scale);
    // No point is added while the window has no area or when the screen has no touch list.
    if (point && record->owner->touch_points != nullptr) {
        record->owner->touch_points->push_back(*point);
    }
}
