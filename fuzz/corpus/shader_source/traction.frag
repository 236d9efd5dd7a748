// Overhead wires in the parameter colour, fading into the fog.
#include <common>
in vec4 f_pos;
layout(location = 0) out vec4 out_color;
#if MOTIONBLUR_ENABLED
layout(location = 1) out vec4 out_motion;
#endif

void main() {
    float fog = clamp(exp(-fog_density * length(f_pos.xyz)), 0.0, 1.0);
    out_color = FBOUT(vec4(mix(fog_color, param[0].rgb, fog), 1.0));
#if MOTIONBLUR_ENABLED
    out_motion = vec4(0.0, 0.0, 0.0, 1.0);
#endif
}
