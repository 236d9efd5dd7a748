// GLFW's joystick API as a joystick source.
#include "input/joystick_source.h"

#include <GLFW/glfw3.h>

namespace {

class glfw_joystick_source final : public joystick_source {
public:
    bool present(int joystick) const override { return glfwJoystickPresent(joystick) == GLFW_TRUE; }
    char const *name(int joystick) const override { return glfwGetJoystickName(joystick); }
    std::span<float const> axes(int joystick) const override {
        int count = 0;
        float const *values = glfwGetJoystickAxes(joystick, &count);
        return values != nullptr && count > 0 ? std::span<float const>(values, count) : std::span<float const>{};
    }
    std::span<unsigned char const> buttons(int joystick) const override {
        int count = 0;
        unsigned char const *states = glfwGetJoystickButtons(joystick, &count);
        return states != nullptr && count > 0 ? std::span<unsigned char const>(states, count)
                                              : std::span<unsigned char const>{};
    }
};

} // namespace

joystick_source &glfw_joysticks() {
    static glfw_joystick_source source;
    return source;
}
