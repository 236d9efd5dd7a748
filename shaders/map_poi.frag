// A map marker's icon; the picture is plain RGB8, so the sRGB texel goes back to its stored value.
#include <common>

#texture (icons, 0, sRGB_A)
uniform sampler2D icons;

in vec2 f_coord;
layout(location = 0) out vec4 out_color;

void main() {
    vec4 texel = texture(icons, f_coord);
    if (texel.a < 0.5) {
        discard;
    }
    vec3 low = texel.rgb * 12.92;
    vec3 high = 1.055 * pow(texel.rgb, vec3(1.0 / 2.4)) - 0.055;
    out_color = vec4(mix(low, high, step(vec3(0.0031308), texel.rgb)), 1.0);
}
