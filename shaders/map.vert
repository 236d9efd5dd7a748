// The map: world positions through the map view (the scene block's projection slot), the icon cell span passed on.
#include <common>

layout(location = 0) in vec3 v_vert;
layout(location = 2) in vec2 v_coord;

out vec2 g_cell;

void main() {
    g_cell = v_coord;
    gl_Position = projection * vec4(v_vert, 1.0);
}
