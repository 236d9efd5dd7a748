// Keeps what is brighter than the threshold, with a soft knee.
#include <bloom_common.glsl>
#texture (source, 0, RGB)
uniform sampler2D source;

void main() {
    vec3 color = texture(source, f_coords).rgb;
    float brightness = max(color.r, max(color.g, color.b));
    float soft = clamp(brightness - threshold_knee, 0.0, knee2);
    soft = knee_quarter * soft * soft;
    float weight = max(soft, brightness - threshold) / max(brightness, 1e-4);
    out_color = vec4(color * weight, 1.0);
}
