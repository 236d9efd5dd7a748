// A screen viewer window: the screen's picture as it is.
#texture (screen_tex, 0, sRGB)
uniform sampler2D screen_tex;
in vec2 f_coords;
layout(location = 0) out vec4 out_color;

void main() {
    out_color = FBOUT(vec4(texture(screen_tex, f_coords).rgb, 1.0));
}
