// Halves the previous layer: four bilinear taps.
#include <bloom_common.glsl>
#texture (source, 0, RGB)
uniform sampler2D source;

void main() {
    vec2 texel = 1.0 / src_size;
    vec3 sum = texture(source, f_coords + texel * vec2(-0.5, -0.5)).rgb;
    sum += texture(source, f_coords + texel * vec2(0.5, -0.5)).rgb;
    sum += texture(source, f_coords + texel * vec2(-0.5, 0.5)).rgb;
    sum += texture(source, f_coords + texel * vec2(0.5, 0.5)).rgb;
    out_color = vec4(sum * 0.25, 1.0);
}
