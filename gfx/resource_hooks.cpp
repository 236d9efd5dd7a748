// The renderer's hooks into the resources: the global matrix stacks for sub-model animation.
#include "gfx/resource_hooks.h"

#include "gfx/transform_stacks.h"
#include "resources/transform_stack_hooks.h"

namespace gfx {

void register_resource_hooks()
{
    registered_transform_stack_hooks() = {
        .top = [] { return global_transform_stacks().current().top(); },
        .load = [](glm::mat4 const &matrix) { global_transform_stacks().load(matrix); },
    };
}

} // namespace gfx
