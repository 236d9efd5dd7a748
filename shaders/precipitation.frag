// Rain and snow streaks tinted by the parameter colour.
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
    out_color = FBOUT(texel * param[0]);
#if MOTIONBLUR_ENABLED
    out_motion = vec4(0.0, 0.0, 0.0, 1.0);
#endif
}
