// The GL tests' one hidden window: desktop 3.3 core or GLES through EGL, any size, its entry points loaded.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "core/settings.h"
#include "gl/bind_record.h"
#include "gl/capabilities.h"
#include "resources/texture.h"
#include "tests/support/gl_display.h"

namespace test_support {

struct gl_window_request {
    bool gles = false; // GLES through EGL, else a desktop core profile
    bool compatibility = false; // desktop without profile or forward-compatible hints (the legacy 2.1 request)
    int major = 3;
    int minor = 3;
    int width = 64;
    int height = 64;
};

// Current for its lifetime; get() is null, with GLFW's reason in failure(), when no window or context could be made.
class gl_window {
public:
    explicit gl_window(gl_window_request request) {
        if (glfwInit() != GLFW_TRUE) {
            failure_ = glfw_failure("glfwInit");
            return;
        }
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, request.major);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, request.minor);
        if (request.gles) {
            glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
            glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
        } else if (!request.compatibility) {
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        }
        window_ = glfwCreateWindow(request.width, request.height, "gl test", nullptr, nullptr);
        if (window_ == nullptr) {
            failure_ = glfw_failure(std::string("a hidden ") + std::to_string(request.width) + " x " +
                                    std::to_string(request.height) + (request.gles ? " GLES " : " core ") +
                                    std::to_string(request.major) + "." + std::to_string(request.minor) + " window");
            return;
        }
        glfwMakeContextCurrent(window_);
        // each test loads the entry points of its own context
        if ((request.gles ? gladLoadGLES2(glfwGetProcAddress) : gladLoadGL(glfwGetProcAddress)) == 0) {
            failure_ = "glad could not load the context's entry points";
            return;
        }
        loaded_ = true;
        gl::read_capabilities();
        gl::forget_context_bindings();
        gl::bindings().queries.fill(nullptr);
        opengl_texture::forget_unit_bindings();
    }
    ~gl_window() {
        gl::forget_context_bindings();
        opengl_texture::forget_unit_bindings();
        if (window_ != nullptr) {
            glfwDestroyWindow(window_);
        }
        glfwTerminate();
    }
    gl_window(gl_window const &) = delete;
    gl_window &operator=(gl_window const &) = delete;

    GLFWwindow *get() const { return loaded_ ? window_ : nullptr; }
    std::string const &failure() const { return failure_; }

private:
    GLFWwindow *window_ = nullptr;
    bool loaded_ = false;
    std::string failure_;
};

// A fixture on a window: failed without a display, or when no window can be made.
// The settings are restored after.
class gl_test : public ::testing::Test {
protected:
    void SetUp() override { open_window({}); }
    void TearDown() override {
        window.reset();
        global_settings() = saved_settings;
    }
    void open_window(gl_window_request request) {
        ZQ_REQUIRE_DISPLAY();
        window.reset();
        window = std::make_unique<gl_window>(request);
        ASSERT_NE(window->get(), nullptr) << window->failure();
        global_settings().debuglog = 0;
    }

    sim_settings saved_settings = global_settings();
    std::unique_ptr<gl_window> window;
};

} // namespace test_support
