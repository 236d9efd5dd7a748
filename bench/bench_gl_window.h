// The GL benchmarks' window: hidden, OpenGL 3.3 core (or 2.1 compatibility), its context current and loaded; no
// window ends the run.
#pragma once

#include <cstdlib>

#include <glad/gl.h>

#include <GLFW/glfw3.h>

// Sets the GLFW hints for a hidden window, creates it and makes its context current before loading
// the GL functions, since the loader needs a current context to look addresses up. A failed start
// or creation aborts, so callers need no null check.
inline GLFWwindow *open_bench_window(int width, int height, bool compatibility)
{
    if (glfwInit() == GLFW_FALSE) {
        std::abort();
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, compatibility ? 2 : 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, compatibility ? 1 : 3);
    // Profiles exist from OpenGL 3.2 on, so a 2.1 request has to leave both hints out.
    if (!compatibility) {
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    }
    GLFWwindow *window = glfwCreateWindow(width, height, "bench", nullptr, nullptr);
    if (window == nullptr) {
        std::abort();
    }
    glfwMakeContextCurrent(window);
    gladLoadGL(glfwGetProcAddress);
    return window;
}

inline GLFWwindow *open_bench_window(int side, bool compatibility = false)
{
    return open_bench_window(side, side, compatibility);
}
