// Default material with one texture.
#include <common>
#include <material_common.glsl>
#texture (diffuse, 0, sRGB_A)
uniform sampler2D diffuse;
#param (color, 0, 0, 4, diffuse)

void main() {
    vec4 texel = texture(diffuse, f_coord);
    if (alpha_rejected(texel.a)) {
        discard;
    }
    float lit = max(dot(normalize(f_normal), vec3(0.0, 0.0, 1.0)), 0.0);
    write_outputs(vec4(texel.rgb * param[0].rgb * (ambient + lit), texel.a * alpha_mult));
}
