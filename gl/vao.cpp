// The GL layer's vertex array object use switch.
#include "gl/vao.h"

namespace gl {

bool vao::use_vao = true;

} // namespace gl
