// What every material fragment stage shares: the vertex stage's outputs and the outputs of the pass.
in vec3 f_normal;
in vec2 f_coord;
in vec4 f_pos;
in mat3 f_tbn;
in vec4 f_clip_pos;
in vec4 f_clip_future_pos;

layout(location = 0) out vec4 out_color;
#if MOTIONBLUR_ENABLED
layout(location = 1) out vec4 out_motion;
#endif

void write_outputs(vec4 color) {
    out_color = FBOUT(color);
#if MOTIONBLUR_ENABLED
    vec2 now = f_clip_pos.xy / f_clip_pos.w;
    vec2 later = f_clip_future_pos.xy / f_clip_future_pos.w;
    out_motion = vec4((later - now) * 0.5, 0.0, 1.0);
#endif
}

// The material's alpha against the pass: translucent passes draw what opaque passes leave out.
bool alpha_rejected(float alpha) {
    float limit = abs(opacity);
    return opacity < 0.0 ? alpha >= limit : alpha < limit;
}
