// The joystick queries of the gamepad and the head tracker, and GLFW's joystick API behind them.
#pragma once

#include <span>

class joystick_source {
public:
    virtual ~joystick_source() = default;

    virtual bool present(int joystick) const = 0;
    // Null when no such joystick is connected.
    virtual char const *name(int joystick) const = 0;
    // This frame's readings; empty when the joystick is absent.
    virtual std::span<float const> axes(int joystick) const = 0;
    virtual std::span<unsigned char const> buttons(int joystick) const = 0;
};

// GLFW's joysticks; every query answers "none" before glfwInit.
joystick_source &glfw_joysticks();
