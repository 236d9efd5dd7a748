// The picture's log luminance, the input of an exposure adaptation.
#texture (color_tex, 0, RGB)
uniform sampler2D color_tex;
in vec2 f_coords;
layout(location = 0) out vec4 out_color;

void main() {
    vec3 color = texture(color_tex, f_coords).rgb;
    float luminance = dot(color, vec3(0.2126, 0.7152, 0.0722));
    out_color = vec4(vec3(log(max(luminance, 1e-4))), 1.0);
}
