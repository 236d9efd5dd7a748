// A screen viewer window: a full-window strip from the vertex index, the shown part of the screen through the transform.
layout(std140) uniform scene_ubo {
    mat4 projection; // the viewer's (1/c, 1/d) scale and (a/c, b/d) offset; the rest of the block is unused
};
out vec2 f_coords;

void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    f_coords = (projection * vec4(corner, 1.0, 0.0)).xy;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
