// Shifts red and blue apart towards the picture's edges.
#texture (color_tex, 0, RGB)
uniform sampler2D color_tex;
in vec2 f_coords;
layout(location = 0) out vec4 out_color;

void main() {
    vec2 offset = (f_coords - 0.5) * 0.004;
    float red = texture(color_tex, f_coords + offset).r;
    float green = texture(color_tex, f_coords).g;
    float blue = texture(color_tex, f_coords - offset).b;
    out_color = vec4(red, green, blue, 1.0);
}
