// A nine-tap horizontal Gaussian blur.
#include <bloom_common.glsl>
#texture (source, 0, RGB)
uniform sampler2D source;

const float weights[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);

void main() {
    vec2 step = vec2(1.0 / dst_size.x, 0.0);
    vec3 sum = texture(source, f_coords).rgb * weights[0];
    for (int i = 1; i < 5; ++i) {
        sum += texture(source, f_coords + step * float(i)).rgb * weights[i];
        sum += texture(source, f_coords - step * float(i)).rgb * weights[i];
    }
    out_color = vec4(sum, 1.0);
}
