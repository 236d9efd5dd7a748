// The map's lines in the one colour of the list being drawn (the scene block's cascade_end slot).
#include <common>

layout(location = 0) out vec4 out_color;

void main() {
    out_color = vec4(cascade_end, 1.0);
}
