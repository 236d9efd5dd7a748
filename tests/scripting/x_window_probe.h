// A GLFW window seen from the X server: its pixels as an X image holds them, and left clicks sent to it.
#pragma once

#include <cstdlib>

#include <glm/vec3.hpp>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

// Last: Xlib's macros would clash with the project headers.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace test_support {

// The pixel at (x, y) from the top-left; (-1, -1, -1) when it cannot be read.
inline glm::ivec3 x_pixel(GLFWwindow *window, int x, int y) {
    Display *const display = glfwGetX11Display();
    XImage *const image = XGetImage(display, glfwGetX11Window(window), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return glm::ivec3(-1);
    }
    auto const pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
            static_cast<int>(pixel & 0xff)};
}

// Each channel within 2.
inline bool near_colour(glm::ivec3 a, glm::ivec3 b) {
    return std::abs(a.x - b.x) <= 2 && std::abs(a.y - b.y) <= 2 && std::abs(a.z - b.z) <= 2;
}

// A pointer move to (x, y), then a left press and release there; the caller polls GLFW's events.
inline void send_left_click(GLFWwindow *window, int x, int y, long &time) {
    Display *const display = glfwGetX11Display();
    Window const native = glfwGetX11Window(window);
    XMotionEvent motion{};
    motion.type = MotionNotify;
    motion.display = display;
    motion.window = native;
    motion.root = DefaultRootWindow(display);
    motion.x = x;
    motion.y = y;
    motion.same_screen = True;
    motion.time = static_cast<Time>(time += 100);
    XSendEvent(display, native, True, PointerMotionMask, reinterpret_cast<XEvent *>(&motion));
    for (int type : {ButtonPress, ButtonRelease}) {
        XButtonEvent button{};
        button.type = type;
        button.display = display;
        button.window = native;
        button.root = DefaultRootWindow(display);
        button.x = x;
        button.y = y;
        button.button = Button1;
        button.same_screen = True;
        button.time = static_cast<Time>(time += 100);
        XSendEvent(display, native, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                   reinterpret_cast<XEvent *>(&button));
    }
    XSync(display, False);
}

} // namespace test_support
