// The pick colour of the drawn object, written as it is: a gamma curve would change the index.
#include <common>
layout(location = 0) out vec4 out_color;

void main() {
    out_color = vec4(param[0].rgb, 1.0);
}
