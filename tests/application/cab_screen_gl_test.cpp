// A cab screen without a target sub-model draws into a placeholder of its own, a real GL texture.
#include <array>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "../core/test_support.h"
#include "cab/driver_cab.h"
#include "core/file_resolver.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/vehicle_physics.h"
#include "resources/texture.h"
#include "tests/support/gl_window.h"
#include "vehicle/dynamic_object.h"

namespace {

// The null renderer's resources, but one that may make textures: a GL context is current.
class screen_gl_renderer : public null_renderer {
public:
    void Require_Textures() const override {}
};

class cab_screens_gl : public test_support::gl_test {};

TEST_F(cab_screens_gl, target_none_gets_a_grey_placeholder_texture) {
    test_support::scratch_directory scratch;
    test_support::working_directory directory(scratch.path());
    scratch.write("dynamic/gl/t.mmd", "cab1definition: 0 0 0 1 2 1 pyscreen: none screen\n");
    auto previous = std::exchange(global_renderer(), std::make_unique<screen_gl_renderer>());
    TDynamicObject vehicle;
    vehicle.Name = "gl";
    vehicle.BaseDir = "dynamic/gl/";
    vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "t", "gl", 1);
    auto cab = std::make_unique<TDriverCab>();
    cab->occupied_vehicle = &vehicle;

    ASSERT_TRUE(cab->LoadCabDefinition(1, "t.mmd"));
    ASSERT_EQ(cab->screens.size(), 1u);
    auto const &screen = cab->screens[0];
    EXPECT_EQ(screen.script, "dynamic/gl/screen"); // the class the render queue looks up
    ASSERT_NE(screen.own_texture, nullptr);
    auto const name = screen.render_target->texture_name;
    ASSERT_GT(name, 0u);
    EXPECT_EQ(static_cast<std::uint32_t>(screen.own_texture->id), name);
    EXPECT_TRUE(screen.own_texture->is_static);
    EXPECT_TRUE(screen.own_texture->is_placeholder);
    EXPECT_EQ(glIsTexture(name), static_cast<GLboolean>(GL_TRUE));

    glBindTexture(GL_TEXTURE_2D, name);
    opengl_texture::note_direct_bind(name);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    std::array<std::uint8_t, 12> pixels{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // the driver may keep it in a lossy internal format (compressed or sRGB), so only near the byte
    for (auto const byte : pixels) {
        EXPECT_NEAR(byte, 192, 8);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    cab.reset();
    global_renderer() = std::move(previous);
}

} // namespace
