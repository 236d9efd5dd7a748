// The moon: one cell of the 3 x 3 phase atlas; param[2] holds the cell's column, top row and size.
#include <common>
#texture (diffuse, 0, sRGB_A)
uniform sampler2D diffuse;
in vec2 f_coord;
layout(location = 0) out vec4 out_color;
#if MOTIONBLUR_ENABLED
layout(location = 1) out vec4 out_motion;
#endif

void main() {
    vec2 cell = vec2(param[2].x, param[2].y - param[2].z);
    vec4 texel = texture(diffuse, cell + f_coord * param[2].z);
    out_color = FBOUT(vec4(texel.rgb * param[0].rgb, texel.a * param[0].a));
#if MOTIONBLUR_ENABLED
    out_motion = vec4(0.0, 0.0, 0.0, 1.0);
#endif
}
