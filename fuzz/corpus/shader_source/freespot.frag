// A round glowing point in the parameter colour.
#include <common>
in vec4 f_pos;
layout(location = 0) out vec4 out_color;
#if MOTIONBLUR_ENABLED
layout(location = 1) out vec4 out_motion;
#endif

void main() {
    vec2 centre = gl_PointCoord - vec2(0.5);
    float glow = clamp(1.0 - length(centre) * 2.0, 0.0, 1.0);
    out_color = FBOUT(vec4(param[0].rgb * emission, glow));
#if MOTIONBLUR_ENABLED
    out_motion = vec4(0.0, 0.0, 0.0, 1.0);
#endif
}
