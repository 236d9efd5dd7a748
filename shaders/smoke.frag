// Smoke: the "fx/smoke" picture tinted by the particle's colour and opacity.
#include <common>
#texture (diffuse, 0, sRGB_A)
uniform sampler2D diffuse;
in vec4 f_color;
in vec2 f_coord;
layout(location = 0) out vec4 out_color;
#if MOTIONBLUR_ENABLED
layout(location = 1) out vec4 out_motion;
#endif

void main() {
    out_color = FBOUT(texture(diffuse, f_coord) * f_color);
#if MOTIONBLUR_ENABLED
    out_motion = vec4(0.0, 0.0, 0.0, 1.0);
#endif
}
