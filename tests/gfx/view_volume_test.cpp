// View volume corners and sphere tests.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "gfx/view_volume.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

void expect_near(glm::vec4 const &actual, glm::vec4 const &expected, float tolerance, int corner) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "corner " << corner << " component " << i;
    }
}

} // namespace

// With both matrices identity, the corners are those of the clip cube, and exact comparison works.
TEST(view_volume, identity_matrices_give_the_unit_cube) {
    gfx::view_volume volume;
    volume.build(glm::mat4(1.f), glm::mat4(1.f));
    EXPECT_EQ(volume.corners[0], glm::vec4(-1, -1, -1, 1));
    EXPECT_EQ(volume.corners[6], glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(volume.corners, gfx::view_volume::unit_cube_corners());
    EXPECT_TRUE(volume.sphere_inside({0.0, 0.0, 0.0}, 0.1f));
    // a centre on the right plane with no radius is outside
    EXPECT_FALSE(volume.sphere_inside({1.0, 0.0, 0.0}, 0.f));
    // Touching the plane from outside is not enough: the distance 0 must be greater than minus the
    // radius, which holds for 0.01 but not for 0.
    EXPECT_TRUE(volume.sphere_inside({1.0, 0.0, 0.0}, 0.01f));
}

TEST(view_volume, corners_follow_the_projection_and_the_view_rotation_only) {
    auto const projection = glm::perspective(glm::radians(90.f), 1.f, 1.f, 100.f);
    gfx::view_volume plain;
    plain.build(projection, glm::mat4(1.f));
    expect_near(plain.corners[0], {-1.f, -1.f, -1.f, 1.f}, 1e-4f, 0);
    // At 90 degrees the half extent equals the distance, so 1 gives 1 and 100 gives 100. The far
    // corner gets a wider tolerance because float depth is much coarser there.
    expect_near(plain.corners[6], {100.f, 100.f, -100.f, 1.f}, 0.05f, 6);

    auto const rotation = glm::rotate(glm::mat4(1.f), 0.7f, glm::vec3(0.f, 1.f, 0.f));
    // The translation is multiplied on the right, so the rotation part equals that of the other
    // matrix. The exact comparison below relies on the translation being left out altogether.
    auto const moved = glm::translate(rotation, glm::vec3(50.f, -3.f, 20.f));
    gfx::view_volume turned;
    turned.build(projection, rotation);
    gfx::view_volume turned_and_moved;
    turned_and_moved.build(projection, moved);
    EXPECT_EQ(turned.corners, turned_and_moved.corners);
}

TEST(view_volume, vehicles_count_with_a_quarter_more_radius) {
    gfx::view_volume volume;
    volume.build(glm::mat4(1.f), glm::mat4(1.f));
    TDynamicObject vehicle;
    vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "test", 0);
    vehicle.Physics->L = 1.0; // radius 0.5
    vehicle.Position = {1.5, 0.0, 0.0};   // 0.5 outside the right plane
    EXPECT_FALSE(volume.sphere_inside(vehicle.Position, 0.5f));
    // The radius becomes 0.5 * 1.25 = 0.625, which reaches over the gap of 0.5. At x = 1.7 the gap
    // is 0.7 and the vehicle is out.
    EXPECT_TRUE(volume.vehicle_inside(vehicle));
    vehicle.Position = {1.7, 0.0, 0.0};
    EXPECT_FALSE(volume.vehicle_inside(vehicle));
}
