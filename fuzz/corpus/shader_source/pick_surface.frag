// A cab screen in the pick target: red is 255 minus its list position, green and blue the texture coordinates.
#include <common>
in vec2 f_coord;
layout(location = 0) out vec4 out_color;

void main() {
    out_color = vec4(param[0].r, f_coord.x, f_coord.y, 1.0);
}
