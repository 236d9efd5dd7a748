// Depth only, with the holes of a texture's alpha left out.
#texture (alphamap, 0, sRGB_A)
uniform sampler2D alphamap;
in vec2 f_coord;

void main() {
    if (texture(alphamap, f_coord).a < 0.5) {
        discard;
    }
}
