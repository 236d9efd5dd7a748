// Blurs each pixel along its screen-space velocity, scaled by the shutter (param[0].x).
#include <common>
#texture (color_tex, 0, RGB)
#texture (velocity_tex, 1, RG)
#texture (depth_tex, 2, R)
uniform sampler2D color_tex;
uniform sampler2D velocity_tex;
uniform sampler2D depth_tex;
in vec2 f_coords;
layout(location = 0) out vec4 out_color;

const int samples = 8;

void main() {
    vec2 velocity = texture(velocity_tex, f_coords).rg * param[0].x;
    // the sky (cleared reversed depth) takes no blur
    if (texture(depth_tex, f_coords).r == 0.0) {
        velocity = vec2(0.0);
    }
    vec3 sum = vec3(0.0);
    for (int i = 0; i < samples; ++i) {
        float t = float(i) / float(samples - 1) - 0.5;
        sum += texture(color_tex, f_coords + velocity * t).rgb;
    }
    out_color = vec4(sum / float(samples), 1.0);
}
