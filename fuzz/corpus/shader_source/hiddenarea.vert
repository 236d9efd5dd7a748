// A VR eye's hidden-area mesh, given in clip space.
layout(location = 0) in vec3 v_vert;

void main() {
    gl_Position = vec4(v_vert.xy, 1.0, 1.0);
}
