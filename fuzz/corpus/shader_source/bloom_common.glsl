// The bloom pass block (binding 0) and the quad coordinates.
layout(std140) uniform bloom_ubo {
    vec2 dst_size;
    vec2 src_size;
    float threshold;
    float threshold_knee;
    float knee2;
    float knee_quarter;
};
in vec2 f_coords;
layout(location = 0) out vec4 out_color;
