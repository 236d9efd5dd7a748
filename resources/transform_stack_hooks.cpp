// transform_stack_hooks: the registered matrix-stack access.
#include "resources/transform_stack_hooks.h"

// Keeps one hook pair in a function-local static, built on the first call, so registration also
// works from another file's static initialiser.
transform_stack_hooks &registered_transform_stack_hooks()
{
    static transform_stack_hooks hooks;
    return hooks;
}

glm::mat4 transform_stack_top()
{
    auto const hook = registered_transform_stack_hooks().top;
    return hook != nullptr ? hook() : glm::mat4(1.f);
}

void transform_stack_load(glm::mat4 const &matrix)
{
    if (auto const hook = registered_transform_stack_hooks().load; hook != nullptr) {
        hook(matrix);
    }
}
