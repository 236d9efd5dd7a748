// The cab-shake spring and the view-volume sphere test.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "core/frustum.h"
#include "core/spring_damper.h"

namespace {

TEST(spring_damper, ForceAlongTheSpring) {
    struct row {
        double rest_length, stiffness, damping;
        glm::dvec3 p1, p2;
        glm::dvec3 force;
    };
    // A 3-4-5 triangle: the direction is (0.6, 0.8, 0) and the stretch 5 - rest length.
    std::vector<row> const rows{
        {0.0, 2.0, 0.0, {3, 4, 0}, {0, 0, 0}, {-6, -8, 0}},
        {0.0, 2.0, 1.0, {3, 4, 0}, {0, 0, 0}, {-9, -12, 0}}, // k = 10 + 25 * 1 / 5
        {4.0, 2.0, 0.0, {4, 5, 1}, {1, 1, 1}, {-1.2, -1.6, 0}},
        {5.0, 2.0, 1.0, {3, 4, 0}, {0, 0, 0}, {0, 0, 0}}, // exactly at rest length
        {6.0, 2.0, 1.0, {3, 4, 0}, {0, 0, 0}, {0, 0, 0}},
        {0.0, 2.0, 0.0, {0, 0, -2}, {0, 0, 0}, {0, 0, 4}},
    };
    for (auto const &r : rows) {
        spring_damper spring;
        spring.init(r.stiffness, r.damping);
        spring.rest_length = r.rest_length;
        auto const force = spring.force(r.p1, r.p2);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(force[axis], r.force[axis], 1e-12) << "rest " << r.rest_length << " axis " << axis;
        }
    }
}

TEST(spring_damper, EqualPointsGiveNoForceForAnyRestLength) {
    for (double rest_length : {0.0, 1.0, -1.0}) {
        spring_damper spring(125.0, 0.002);
        spring.rest_length = rest_length;
        EXPECT_EQ(spring.force({1, 2, 3}, {1, 2, 3}), glm::dvec3(0.0)) << rest_length;
    }
}

TEST(frustum, IdentityVolumeIsTheUnitCube) {
    frustum volume;
    volume.calculate(glm::mat4(1.f), glm::mat4(1.f));
    EXPECT_EQ(volume.planes[frustum::side_right], (glm::vec4{-1, 0, 0, 1}));
    EXPECT_EQ(volume.planes[frustum::side_near], (glm::vec4{0, 0, 1, 1}));

    struct row {
        glm::vec3 centre;
        float radius;
        float result;
    };
    std::vector<row> const rows{
        {{0, 0, 0}, 0.25f, 1.25f},    // the near plane's distance + radius
        {{1.5f, 0, 0}, 0.5f, 0.f},    // exactly -radius from the right plane
        {{1.4f, 0, 0}, 0.5f, 1.5f},   // overlaps the right plane
        {{0, -2, 0}, 0.5f, 0.f},      // below
        {{0, 0, -2.5f}, 1.f, 0.f},    // beyond the near plane
        {{0, 0, 1.5f}, 1.f, 3.5f},    // overlaps the far plane
    };
    for (auto const &r : rows) {
        EXPECT_FLOAT_EQ(volume.sphere_inside(r.centre.x, r.centre.y, r.centre.z, r.radius), r.result)
            << r.centre.x << " " << r.centre.y << " " << r.centre.z;
    }
}

TEST(frustum, PlanesComeFromTheRowsOfTheCombinedMatrix) {
    // A camera 5 m up the z axis looking down -z, seeing depths 0.1 to 10 through a 2 x 2 window.
    frustum volume;
    volume.calculate(glm::ortho(-1.f, 1.f, -1.f, 1.f, 0.1f, 10.f),
                     glm::translate(glm::mat4(1.f), glm::vec3{0.f, 0.f, -5.f}));
    EXPECT_NEAR(volume.sphere_inside(0, 0, 0, 1), 4.9f + 1.f, 1e-5f); // near plane at z = 4.9
    EXPECT_NEAR(volume.sphere_inside(0.5f, -0.5f, 3, 0.1f), 1.9f + 0.1f, 1e-5f);
    EXPECT_EQ(volume.sphere_inside(0, 0, 6, 0.5f), 0.f);   // behind the camera
    EXPECT_EQ(volume.sphere_inside(0, 0, -6, 0.5f), 0.f);  // past the far plane
    EXPECT_EQ(volume.sphere_inside(2, 0, 0, 0.5f), 0.f);   // right of the window
    for (auto const &plane : volume.planes) {
        EXPECT_NEAR(glm::length(glm::vec3(plane)), 1.f, 1e-6f);
    }
}

TEST(frustum, DegeneratePlanesStayFinite) {
    frustum volume;
    volume.calculate(glm::mat4(0.f), glm::mat4(1.f));
    for (auto const &plane : volume.planes) {
        EXPECT_EQ(plane, glm::vec4(0.f));
    }
    EXPECT_EQ(volume.sphere_inside(1, 2, 3, 1), 1.f);
}

} // namespace
