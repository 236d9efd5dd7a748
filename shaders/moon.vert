// The moon: a view-space sprite at param[1].xyz of half size param[1].w, from the vertex index.
#include <common>

out vec2 f_coord;

void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    f_coord = corner;
    vec3 centre = param[1].xyz;
    gl_Position = projection * vec4(centre + vec3((corner * 2.0 - 1.0) * param[1].w * length(centre), 0.0), 1.0);
}
