// Matrix stack operations and the off-axis screen projection.
#include "gfx/transform_stacks.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "gl/capabilities.h"

namespace gfx {

namespace {

// Keeps a matrix stack for each of three GL matrix modes and builds projections for a screen seen
// from a free eye position. Calls on transform_stacks go to the stack selected by mode, together
// with the upload target; that stack edits its top and then hands the new value to the hook, if
// there is one. The projection code is independent of the stacks and returns its matrices to the
// caller.
constexpr int gl_modelview = 0x1700;
constexpr int gl_projection = 0x1701;
constexpr int gl_texture = 0x1702;

} // namespace

transform_stack::transform_stack() : matrices{glm::mat4(1.f)} {}

void transform_stack::changed(upload_target upload) const {
    if (upload != nullptr) {
        (*upload)(top());
    }
}

// The new top equals the old one, so there is nothing to upload.
void transform_stack::push() {
    glm::mat4 const top_copy = matrices.back();
    matrices.push_back(top_copy);
}

void transform_stack::pop(upload_target upload) {
    // The last matrix stays, because top and the edits below use back() without checking for an
    // empty vector.
    if (matrices.size() < 2) {
        return;
    }
    matrices.pop_back();
    changed(upload);
}

void transform_stack::load(glm::mat4 const &matrix, upload_target upload) {
    matrices.back() = matrix;
    changed(upload);
}

void transform_stack::multiply(glm::mat4 const &matrix, upload_target upload) {
    // Multiplied on the right, so the new matrix acts on a vertex before the transforms already on
    // the stack.
    matrices.back() *= matrix;
    changed(upload);
}

void transform_stack::rotate(float radians, glm::vec3 const &axis, upload_target upload) {
    matrices.back() = glm::rotate(matrices.back(), radians, axis);
    changed(upload);
}

void transform_stack::scale(float x, float y, float z, upload_target upload) {
    auto &matrix = matrices.back();
    // Equals multiplying by a scale matrix on the right; the translation column is untouched.
    matrix[0] *= x;
    matrix[1] *= y;
    matrix[2] *= z;
    changed(upload);
}

void transform_stack::translate(glm::vec3 const &offset, upload_target upload) {
    matrices.back() = glm::translate(matrices.back(), offset);
    changed(upload);
}

transform_stacks::transform_stacks() = default;

void transform_stacks::push() { current().push(); }
void transform_stacks::pop() { current().pop(target()); }
void transform_stacks::load_identity() { current().load(glm::mat4(1.f), target()); }
void transform_stacks::load(glm::mat4 const &matrix) { current().load(matrix, target()); }
void transform_stacks::multiply(glm::mat4 const &matrix) { current().multiply(matrix, target()); }
// The product runs in float, as the matrix is narrowed first.
void transform_stacks::multiply_double(glm::dmat4 const &matrix) { multiply(glm::mat4(matrix)); }

void transform_stacks::rotate(double degrees, double x, double y, double z) {
    // the degree conversion runs in double, as the callers' angles are doubles
    auto const radians = static_cast<float>(degrees * 0.017453292519943295);
    current().rotate(radians, glm::vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)),
                     target());
}

void transform_stacks::translate(float x, float y, float z) { current().translate({x, y, z}, target()); }

// Reads by GL mode value regardless of the selected mode, so a caller can fetch the projection
// while model-view is current.
glm::mat4 const &transform_stacks::top(int gl_matrix_mode) const {
    switch (gl_matrix_mode) {
    case gl_modelview:
        return stacks[modelview].top();
    case gl_projection:
        return stacks[projection].top();
    case gl_texture:
        return stacks[texture].top();
    default:
        return current().top();
    }
}

transform_stacks &global_transform_stacks() {
    static transform_stacks stacks;
    return stacks;
}

off_axis_result off_axis_projection(screen_definition const &screen, float n, float f, bool clip_control) {
    auto const vr = glm::normalize(screen.pb - screen.pa);
    auto const vu = glm::normalize(screen.pc - screen.pa);
    // Points from the screen towards the eye for the corner order given, which makes d below the
    // positive eye-to-screen distance.
    auto const vn = glm::normalize(glm::cross(vr, vu));
    auto const va = screen.pa - screen.pe;
    auto const vb = screen.pb - screen.pe;
    auto const vc = screen.pc - screen.pe;
    float const d = -glm::dot(va, vn);
    // Scales the screen edge to the near plane. For a screen 2 wide, centred, 2 away and n = 0.5,
    // l = -1 * 0.5 / 2 = -0.25 and r = 0.25.
    float const l = glm::dot(vr, va) * n / d;
    float const r = glm::dot(vr, vb) * n / d;
    float const b = glm::dot(vu, va) * n / d;
    float const t = glm::dot(vu, vc) * n / d;

    glm::mat4 p(0.f);
    p[0][0] = 2.f * n / (r - l);
    p[1][1] = 2.f * n / (t - b);
    p[2][0] = (r + l) / (r - l);
    p[2][1] = (t + b) / (t - b);
    p[2][2] = -(f + n) / (f - n);
    p[2][3] = -1.f;
    p[3][2] = -2.f * f * n / (f - n);

    glm::mat4 m(1.f);
    for (int column = 0; column < 3; ++column) {
        // The screen axes become the rows, so m rotates world directions into screen space; the
        // eye is moved to the origin first.
        m[column][0] = vr[column];
        m[column][1] = vu[column];
        m[column][2] = vn[column];
    }
    auto const placement = m * glm::translate(glm::mat4(1.f), -screen.pe);

    glm::mat4 drawing_p = p;
    glm::mat4 depth(1.f);
    if (clip_control) {
        // far plane at infinity, remapped to reversed zero-to-one depth
        drawing_p[2][2] = -1.f;
        // With the remap below, depth comes out as n divided by the distance: 1 at the near plane,
        // 0.5 at 2n, approaching 0 far away.
        drawing_p[3][2] = -2.f * n;
        depth[2] = glm::vec4(0.f, 0.f, -0.5f, 0.f);
        depth[3] = glm::vec4(0.f, 0.f, 0.5f, 1.f);
    } else {
        // Without clip control the range stays -1 to 1 and is only negated, putting near at 1 and
        // far at -1.
        depth[2] = glm::vec4(0.f, 0.f, -1.f, 0.f);
    }
    // Culling keeps the finite far plane even when drawing uses an infinite one.
    return {depth * drawing_p * placement, p * placement};
}

off_axis_result off_axis_projection(screen_definition const &screen, float near_plane, float far_plane) {
    return off_axis_projection(screen, near_plane, far_plane, gl::capabilities().clip_control);
}

} // namespace gfx
