// Stand-in for the GL layer's vertex array object wrapper (to be replaced): only its use switch.
#pragma once

namespace gl {

class vao {
public:
    // When false, vertex array objects are emulated: they cannot be shared between the
    // contexts of several windows.
    static bool use_vao;
};

} // namespace gl
