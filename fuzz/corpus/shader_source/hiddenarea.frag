// Nothing to see there: black, at the near plane so it hides what follows.
layout(location = 0) out vec4 out_color;

void main() {
    out_color = vec4(0.0, 0.0, 0.0, 1.0);
}
