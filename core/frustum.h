// The six planes of a view volume, for culling spheres.
#pragma once

#include <array>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

class frustum {
public:
    enum plane_side : int { side_right = 0, side_left, side_bottom, side_top, side_far, side_near };

    // Planes from projection * model-view (GLM, column-major), each normalised by its (a, b, c).
    void calculate(glm::mat4 const &projection, glm::mat4 const &modelview);
    // 0 when some plane has the centre at -radius or further outside; else the near plane's
    // distance + radius, a positive depth measure.
    float sphere_inside(float x, float y, float z, float radius) const;

    // (a, b, c, d): a point is on the inner side when a x + b y + c z + d > 0.
    std::array<glm::vec4, 6> planes{};
};
