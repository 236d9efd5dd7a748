// The sun's disc in the parameter colour, faded by param[0].a.
#include <common>
#texture (diffuse, 0, sRGB_A)
uniform sampler2D diffuse;
in vec2 f_coord;
layout(location = 0) out vec4 out_color;
#if MOTIONBLUR_ENABLED
layout(location = 1) out vec4 out_motion;
#endif

void main() {
    vec4 texel = texture(diffuse, f_coord);
    out_color = FBOUT(vec4(texel.rgb * param[0].rgb, texel.a * param[0].a));
#if MOTIONBLUR_ENABLED
    out_motion = vec4(0.0, 0.0, 0.0, 1.0);
#endif
}
