// transform_stack_hooks: the renderer's current matrix-stack top, as animated sub-models read and replace it.
#pragma once

#include <glm/mat4x4.hpp>

// The renderer registers both at start-up.
struct transform_stack_hooks {
    glm::mat4 (*top)() = nullptr;
    void (*load)(glm::mat4 const &matrix) = nullptr;
};

transform_stack_hooks &registered_transform_stack_hooks();

// The registered top; identity while nothing is registered.
glm::mat4 transform_stack_top();
// Replaces the registered top; nothing while nothing is registered.
void transform_stack_load(glm::mat4 const &matrix);
