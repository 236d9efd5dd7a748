// The source with the bloom added at the mix strength.
layout(std140) uniform mix_ubo {
    float mix_amount;
};
#texture (source, 0, RGB)
#texture (bloom, 1, RGB)
uniform sampler2D source;
uniform sampler2D bloom;
in vec2 f_coords;
layout(location = 0) out vec4 out_color;

void main() {
    out_color = vec4(texture(source, f_coords).rgb + texture(bloom, f_coords).rgb * mix_amount, 1.0);
}
