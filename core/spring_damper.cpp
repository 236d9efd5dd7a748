// The cab-shake spring.
#include "core/spring_damper.h"

#include <cmath>

void spring_damper::init(double stiffness_value, double damping_value) {
    stiffness = stiffness_value;
    damping = damping_value;
    stiffness_f = static_cast<float>(stiffness_value);
    damping_f = static_cast<float>(damping_value);
}

glm::dvec3 spring_damper::force(glm::dvec3 const &p1, glm::dvec3 const &p2) const {
    glm::dvec3 const d = p1 - p2;
    double const s = d.y * d.y + d.x * d.x + d.z * d.z;
    double const l = std::sqrt(s);
    // l == 0 also covers a negative rest length, where s / l would be 0 / 0.
    if (l <= rest_length || l == 0.0) {
        return glm::dvec3{0.0};
    }
    double const k = (l - rest_length) * stiffness + s * damping / l;
    return glm::dvec3{d.x / l * -k, d.y / l * -k, d.z / l * -k};
}
