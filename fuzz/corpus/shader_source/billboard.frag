// A camera-facing sprite: its texture tinted by the parameter colour.
#include <common>
#texture (diffuse, 0, sRGB_A)
uniform sampler2D diffuse;
#param (color, 0, 0, 4, one)
in vec2 f_coord;
layout(location = 0) out vec4 out_color;

void main() {
    vec4 texel = texture(diffuse, f_coord);
    out_color = FBOUT(vec4(texel.rgb * param[0].rgb, texel.a * param[0].a));
}
