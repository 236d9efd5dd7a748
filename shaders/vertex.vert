// The material programs' vertex stage: eye-space position, normal, tangent frame and clip positions.
#include <common>

layout(location = 0) in vec3 v_vert;
layout(location = 1) in vec3 v_normal;
layout(location = 2) in vec2 v_coord;
layout(location = 3) in vec4 v_tangent;

out vec3 f_normal;
out vec2 f_coord;
out vec4 f_pos;
out mat3 f_tbn;
out vec4 f_clip_pos;
out vec4 f_clip_future_pos;

void main() {
    f_normal = normalize(modelviewnormal * v_normal);
    f_coord = v_coord;
    f_pos = modelview * vec4(v_vert, 1.0);
    vec3 tangent = normalize(modelviewnormal * v_tangent.xyz);
    vec3 bitangent = cross(f_normal, tangent) * (v_tangent.w < 0.0 ? -1.0 : 1.0);
    f_tbn = mat3(tangent, bitangent, f_normal);
    f_clip_pos = projection * f_pos;
    // `future` moves eye-space points by the frame's motion: identity for a still view
    f_clip_future_pos = projection * future * f_pos;
    gl_Position = f_clip_pos;
}
