// Tone mapping of the linear scene picture into the output range.
#texture (color_tex, 0, RGB)
uniform sampler2D color_tex;
in vec2 f_coords;
layout(location = 0) out vec4 out_color;

void main() {
    vec3 color = texture(color_tex, f_coords).rgb;
    vec3 mapped = color / (color + vec3(1.0));
    out_color = FBOUT(vec4(mapped, 1.0));
}
