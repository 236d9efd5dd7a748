// The placement matrix of a model instance.
#include "simulation/instance_placement.h"

#include <glm/gtc/matrix_transform.hpp>

#include "vehicle/anim_model.h"

namespace simulation {

// Builds a model's placement matrix in double precision from its location and angles.
glm::dmat4 instance_matrix(TAnimModel const &model)
{
    auto matrix = glm::translate(glm::dmat4(1.0), model.location);
    // Each call multiplies on the right, so a vertex turns about Z, then X, then Y, and is moved
    // last.
    matrix = glm::rotate(matrix, glm::radians(static_cast<double>(model.Angles.y)), glm::dvec3(0, 1, 0));
    matrix = glm::rotate(matrix, glm::radians(static_cast<double>(model.Angles.x)), glm::dvec3(1, 0, 0));
    return glm::rotate(matrix, glm::radians(static_cast<double>(model.Angles.z)), glm::dvec3(0, 0, 1));
}

} // namespace simulation
