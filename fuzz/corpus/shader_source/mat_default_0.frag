// Default material without textures: the diffuse colour with a simple directional light.
#include <common>
#include <material_common.glsl>
#param (color, 0, 0, 4, diffuse)

void main() {
    float lit = max(dot(normalize(f_normal), vec3(0.0, 0.0, 1.0)), 0.0);
    write_outputs(vec4(param[0].rgb * (ambient + lit), param[0].a * alpha_mult));
}
