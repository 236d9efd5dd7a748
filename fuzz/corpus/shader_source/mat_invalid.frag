// The fallback material: opaque magenta.
#include <common>
#include <material_common.glsl>

void main() {
    write_outputs(vec4(1.0, 0.0, 1.0, 1.0));
}
