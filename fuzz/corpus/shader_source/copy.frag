// Copies a texture to the target.
#texture (color_tex, 0, RGB)
uniform sampler2D color_tex;
in vec2 f_coords;
layout(location = 0) out vec4 out_color;

void main() {
    out_color = FBOUT(vec4(texture(color_tex, f_coords).rgb, 1.0));
}
