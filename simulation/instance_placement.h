// The placement matrix of a model instance, composed as the renderer draws it.
#pragma once

#include <glm/mat4x4.hpp>

class TAnimModel;

namespace simulation {

// Translate to the instance's location, then rotate about Y, X and Z by its angles (degrees).
glm::dmat4 instance_matrix(TAnimModel const &model);

} // namespace simulation
