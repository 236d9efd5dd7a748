// Default material with a texture and a normal map, under the frame's lights.
#include <common>
#include <material_common.glsl>
#include <lighting.glsl>
#texture (diffuse, 0, sRGB_A)
#texture (normalmap, 1, RGBA)
uniform sampler2D diffuse;
uniform sampler2D normalmap;
#param (color, 0, 0, 4, diffuse)

void main() {
    vec4 texel = texture(diffuse, f_coord);
    if (alpha_rejected(texel.a)) {
        discard;
    }
    vec3 normal = normalize(f_tbn * (texture(normalmap, f_coord).rgb * 2.0 - 1.0));
    write_outputs(vec4(lit_colour(texel.rgb * param[0].rgb, normal, f_pos.xyz), texel.a * alpha_mult));
}
