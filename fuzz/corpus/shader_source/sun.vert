// The sun: a textured quad placed by the model-view matrix.
#include <common>

layout(location = 0) in vec3 v_vert;
layout(location = 2) in vec2 v_coord;

out vec2 f_coord;

void main() {
    f_coord = v_coord;
    gl_Position = projection * modelview * vec4(v_vert, 1.0);
}
