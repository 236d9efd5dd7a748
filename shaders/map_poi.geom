// A map marker: one point becomes a quad of fixed pixel size (the scale in cascade_end), textured
// with its cell of the icon strip.
#include <common>

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in vec2 g_cell[];
out vec2 f_coord;

// half the icon's edge per unit of the scale slot (200 / picture size): 20 pixels across
const float half_edge = 0.1;

void main() {
    vec4 centre = gl_in[0].gl_Position;
    vec2 half_size = cascade_end.xy * half_edge * centre.w;
    // textures are stored bottom row first: t = 1 is the icon's top
    gl_Position = centre + vec4(-half_size.x, -half_size.y, 0.0, 0.0);
    f_coord = vec2(g_cell[0].x, 0.0);
    EmitVertex();
    gl_Position = centre + vec4(half_size.x, -half_size.y, 0.0, 0.0);
    f_coord = vec2(g_cell[0].y, 0.0);
    EmitVertex();
    gl_Position = centre + vec4(-half_size.x, half_size.y, 0.0, 0.0);
    f_coord = vec2(g_cell[0].x, 1.0);
    EmitVertex();
    gl_Position = centre + vec4(half_size.x, half_size.y, 0.0, 0.0);
    f_coord = vec2(g_cell[0].y, 1.0);
    EmitVertex();
    EndPrimitive();
}
