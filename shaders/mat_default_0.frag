// Default material without textures: the diffuse colour under the frame's lights.
#include <common>
#include <material_common.glsl>
#include <lighting.glsl>
#param (color, 0, 0, 4, diffuse)

void main() {
    // the sub-model's opacity alone: colours read from text models carry alpha 1/255, no coverage
    float alpha = alpha_mult;
    if (alpha_rejected(alpha)) {
        discard;
    }
    write_outputs(vec4(lit_colour(param[0].rgb, normalize(f_normal), f_pos.xyz), alpha));
}
