// Default material with one texture, under the frame's lights.
#include <common>
#include <material_common.glsl>
#include <lighting.glsl>
#texture (diffuse, 0, sRGB_A)
uniform sampler2D diffuse;
#param (color, 0, 0, 4, diffuse)

void main() {
    vec4 texel = texture(diffuse, f_coord);
    if (alpha_rejected(texel.a)) {
        discard;
    }
    write_outputs(vec4(lit_colour(texel.rgb * param[0].rgb, normalize(f_normal), f_pos.xyz), texel.a * alpha_mult));
}
