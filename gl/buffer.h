// Stand-in until the renderer issue: the GL layer's record of bound buffer targets.
#pragma once

namespace gl {

class buffer {
public:
    // Drops the cached binding of one of the 13 buffer targets; nothing is cached yet.
    static void unbind_target(int target) {}
};

} // namespace gl
