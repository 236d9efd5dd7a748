// A layer's blur plus the next smaller layer's result, enlarged.
#include <bloom_common.glsl>
#texture (source, 0, RGB)
#texture (source2, 1, RGB)
uniform sampler2D source;
uniform sampler2D source2;

void main() {
    out_color = vec4(texture(source, f_coords).rgb + texture(source2, f_coords).rgb, 1.0);
}
