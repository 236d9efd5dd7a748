// The spring between two points behind the viewer's cab shake.
#pragma once

#include <glm/vec3.hpp>

class spring_damper {
public:
    spring_damper() = default;
    spring_damper(double stiffness, double damping) { init(stiffness, damping); }

    void init(double stiffness, double damping);
    // Pulls p1 toward p2 once their distance exceeds the rest length; no velocities involved.
    glm::dvec3 force(glm::dvec3 const &p1, glm::dvec3 const &p2) const;

    double rest_length = 0.0; // set by the owner
    double stiffness = 0.0;
    double damping = 0.0;
    float stiffness_f = 0.f;
    float damping_f = 0.f;
};
