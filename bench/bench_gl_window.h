// The GL benchmarks' window: hidden, OpenGL 3.3 core, its context current and loaded; no window ends the run.
#pragma once

#include <cstdlib>

#include <glad/gl.h>

#include <GLFW/glfw3.h>

inline GLFWwindow *open_bench_window(int side)
{
    if (glfwInit() == GLFW_FALSE) {
        std::abort();
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    GLFWwindow *window = glfwCreateWindow(side, side, "bench", nullptr, nullptr);
    if (window == nullptr) {
        std::abort();
    }
    glfwMakeContextCurrent(window);
    gladLoadGL(glfwGetProcAddress);
    return window;
}
