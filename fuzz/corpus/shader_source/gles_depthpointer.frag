// Writes the depth under each pixel as a 16-bit integer, which GLES can read back where it cannot read depth.
#texture (depth_tex, 0, R)
uniform highp sampler2D depth_tex;
in vec2 f_coords;
layout(location = 0) out uvec4 out_depth;

void main() {
    float depth = texture(depth_tex, f_coords).r;
    out_depth = uvec4(uint(depth * 65535.0 + 0.5), 0u, 0u, 0u);
}
