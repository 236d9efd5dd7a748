// The GL tests' hidden window: desktop 3.3 core or GLES through EGL, any size, its entry points loaded.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "core/settings.h"
#include "gl/bind_record.h"
#include "gl/capabilities.h"
#include "resources/texture.h"

namespace test_support {

struct gl_window_request {
    bool gles = false; // GLES through EGL, else a desktop core profile
    int major = 3;
    int minor = 3;
    int width = 64;
    int height = 64;
};

// Current for its lifetime; get() is null when no window or context could be made.
class gl_window {
public:
    explicit gl_window(gl_window_request request) {
        // a failure says why in the test's output
        glfwSetErrorCallback([](int code, char const *text) { std::fprintf(stderr, "glfw error %d: %s\n", code, text); });
        // a display busy with many clients refuses a connection now and then; a few tries ride that out
        bool initialised = false;
        for (int attempt = 0; attempt < 5 && !initialised; ++attempt) {
            initialised = glfwInit() == GLFW_TRUE;
            if (!initialised) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
        if (!initialised) {
            return;
        }
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, request.major);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, request.minor);
        if (request.gles) {
            glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
            glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
        } else {
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        }
        window_ = glfwCreateWindow(request.width, request.height, "gl test", nullptr, nullptr);
        if (window_ == nullptr) {
            return;
        }
        glfwMakeContextCurrent(window_);
        // each test loads the entry points of its own context
        loaded_ = (request.gles ? gladLoadGLES2(glfwGetProcAddress) : gladLoadGL(glfwGetProcAddress)) != 0;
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

private:
    GLFWwindow *window_ = nullptr;
    bool loaded_ = false;
};

// A fixture on a desktop window that fails (never skips) without one; the settings are restored after.
class gl_test : public ::testing::Test {
protected:
    void SetUp() override { open_window({}); }
    void TearDown() override {
        window.reset();
        global_settings() = saved_settings;
    }
    void open_window(gl_window_request request) {
        window.reset();
        window = std::make_unique<gl_window>(request);
        ASSERT_NE(window->get(), nullptr) << "no window or context on this display";
        global_settings().debuglog = 0;
    }

    sim_settings saved_settings = global_settings();
    std::unique_ptr<gl_window> window;
};

} // namespace test_support
