// What the lit materials share: the sun with its cascaded shadow, the head-lights with their pattern, emission and fog.
#if SHADOWMAP_ENABLED
uniform highp sampler2DArrayShadow shadowmap;
#endif
uniform sampler2D headlightmap;

// 1 lit, 0 in an occluder's shadow; outside every cascade lit.
float sun_visibility(vec3 view_position) {
#if SHADOWMAP_ENABLED
    float distance2 = dot(view_position, view_position);
    int cascade = distance2 < cascade_end.x ? 0 : distance2 < cascade_end.y ? 1 : distance2 < cascade_end.z ? 2 : 3;
    if (cascade > 2) {
        return 1.0;
    }
    vec4 coords = lightview[cascade] * vec4(view_position, 1.0);
    coords.xyz /= coords.w;
    if (any(lessThan(coords.xy, vec2(0.0))) || any(greaterThan(coords.xy, vec2(1.0)))) {
        return 1.0;
    }
    // reversed depth: an occluder stores a larger depth; the stored-or-farther test reads 1 in shadow
    float bias = 0.0005 * float(cascade + 1);
    return 1.0 - texture(shadowmap, vec4(coords.xy, float(cascade), coords.z + bias));
#else
    return 1.0;
#endif
}

vec3 headlight_light(light_s light, vec3 position, vec3 normal) {
    vec3 to_light = light.pos - position;
    float distance = length(to_light);
    vec3 direction = to_light / max(distance, 1e-4);
    float cone = dot(-direction, normalize(light.dir));
    float spot = smoothstep(light.out_cutoff, light.in_cutoff, cone);
    float attenuation = 1.0 / (1.0 + light.linear * distance + light.quadratic * distance * distance);
    vec4 projected = light.headlight_projection * vec4(position, 1.0);
    float pattern = 1.0;
    if (projected.w > 0.0) {
        vec3 lamps = texture(headlightmap, projected.xy / projected.w).rgb;
        float weights = dot(light.headlight_weights.rgb, vec3(1.0));
        pattern = weights > 0.0 ? dot(lamps, light.headlight_weights.rgb) / weights : 1.0;
    }
    float facing = max(dot(normal, direction), 0.0);
    return light.color * light.intensity * spot * attenuation * (pattern * facing + light.ambient);
}

// The surface's colour under the frame's lights, emission and fog.
vec3 lit_colour(vec3 base, vec3 normal, vec3 position) {
    vec3 light = ambient;
    float sun = max(dot(normal, -normalize(lights[0].dir)), 0.0);
    light += lights[0].color * sun * mix(shadow_tone, 1.0, sun_visibility(position));
    for (uint i = 1U; i < lights_count; ++i) {
        if (lights[i].type == LIGHT_HEADLIGHTS) {
            light += headlight_light(lights[i], position, normal);
        }
    }
    vec3 colour = base * light + base * emission;
    float fog = clamp(exp(-fog_density * length(position)), 0.0, 1.0);
    return mix(fog_color, colour, fog);
}
