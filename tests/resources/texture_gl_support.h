// The texture GL tests' fixture on the shared hidden window (3.3 core, glad loaded), and read-back helpers.
#pragma once

#include <gtest/gtest.h>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/settings.h"
#include "gl/capabilities.h"
#include "resources/texture.h"
#include "tests/support/gl_display.h"
#include "tests/support/gl_window.h"

namespace texture_gl {

class context : public ::testing::Test {
protected:
    void SetUp() override {
        ZQ_REQUIRE_DISPLAY();
        // Cases change settings and capabilities the texture code reads; each starts from the same ones.
        saved_settings = global_settings();
        opengl_texture::forget_unit_bindings();
        shared = std::make_unique<test_support::gl_window>(test_support::gl_window_request{});
        saved_capabilities = gl::capabilities();
        window = shared->get();
        ASSERT_NE(window, nullptr) << shared->failure();
        global_settings().debuglog = 0;
        global_settings().compresstex = false;
    }
    void TearDown() override {
        shared.reset();
        window = nullptr;
        global_settings() = saved_settings;
        gl::capabilities() = saved_capabilities;
        opengl_texture::forget_unit_bindings();
    }

    sim_settings saved_settings;
    gl::capability_flags saved_capabilities;
    std::unique_ptr<test_support::gl_window> shared;
    GLFWwindow *window = nullptr;
};

// The name GL_TEXTURE_BINDING_2D gives on a unit.
inline GLint bound_on_unit(int unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    opengl_texture::active_unit = unit;
    return name;
}

inline GLint level_parameter(GLenum target, int level, GLenum parameter) {
    GLint value = 0;
    glGetTexLevelParameteriv(target, level, parameter, &value);
    return value;
}

// Level 0 of what is bound on target, as RGBA bytes.
inline std::vector<std::uint8_t> read_texels(GLenum target, int width, int height, int level = 0) {
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// A DXT1 picture of solid blocks of one RGB565 colour, with every level down to 1x1.
inline std::vector<std::uint8_t> solid_dxt1(std::uint16_t colour, int width, int height, int levels) {
    std::vector<std::uint8_t> bytes;
    for (int level = 0; level < levels; ++level) {
        auto const blocks = ((std::max(width, 4) + 3) / 4) * ((std::max(height, 4) + 3) / 4);
        for (int block = 0; block < blocks; ++block) {
            auto const low = static_cast<std::uint8_t>(colour & 0xFF);
            auto const high = static_cast<std::uint8_t>(colour >> 8);
            bytes.insert(bytes.end(), {low, high, low, high, 0, 0, 0, 0});
        }
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return bytes;
}

} // namespace texture_gl
