// Overhead wires: lines in eye space.
#include <common>

layout(location = 0) in vec3 v_vert;

out vec4 f_pos;

void main() {
    f_pos = modelview * vec4(v_vert, 1.0);
    gl_Position = projection * f_pos;
}
