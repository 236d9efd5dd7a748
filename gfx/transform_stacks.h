// The model-view, projection and texture matrix stacks, and the projection built from a screen.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace gfx {

// Loads a changed top into the fixed-function matrix of the current GL matrix mode. Core
// profiles have no glLoadMatrixf, so the renderer that wants it installs this.
using matrix_upload_hook = std::function<void(glm::mat4 const &)>;

// Where a changed top goes; null = nowhere.
using upload_target = matrix_upload_hook const *;

// Never empty: starts with one identity matrix; the top is the last element.
class transform_stack {
public:
    transform_stack();

    glm::mat4 const &top() const { return matrices.back(); }
    std::size_t depth() const { return matrices.size(); }

    void push();
    void pop(upload_target upload);
    void load(glm::mat4 const &matrix, upload_target upload);
    void multiply(glm::mat4 const &matrix, upload_target upload);
    void rotate(float radians, glm::vec3 const &axis, upload_target upload);
    // Multiplies the first three columns of the top by x, y and z.
    void scale(float x, float y, float z, upload_target upload);
    void translate(glm::vec3 const &offset, upload_target upload);

private:
    void changed(upload_target upload) const;

    // A vector keeps its capacity after pops, so steady drawing allocates nothing.
    std::vector<glm::mat4> matrices;
};

class transform_stacks {
public:
    enum stack_mode : int { modelview = 0, projection = 1, texture = 2 };

    transform_stacks();
    transform_stacks(transform_stacks const &) = delete;
    transform_stacks &operator=(transform_stacks const &) = delete;

    void push();
    void pop();
    void load_identity();
    void load(glm::mat4 const &matrix);
    void multiply(glm::mat4 const &matrix);
    void multiply_double(glm::dmat4 const &matrix);
    void rotate(double degrees, double x, double y, double z);
    void translate(float x, float y, float z);
    // GL_MODELVIEW, GL_PROJECTION or GL_TEXTURE; any other value gives the current stack's top.
    glm::mat4 const &top(int gl_matrix_mode) const;

    transform_stack &current() { return stacks[mode]; }
    transform_stack const &current() const { return stacks[mode]; }

    // Empty: nothing is uploaded even while the flag is set.
    void set_upload_hook(matrix_upload_hook hook) { upload_hook = std::move(hook); }

    int mode = projection; // switched by assignment; callers also switch the GL matrix mode
    bool upload = true;    // the modern renderer clears it at start-up
    transform_stack stacks[3];

private:
    upload_target target() const { return (upload && upload_hook) ? &upload_hook : nullptr; }

    matrix_upload_hook upload_hook;
};

// The program's one set of stacks.
transform_stacks &global_transform_stacks();

struct screen_definition {
    glm::vec3 pa{}; // bottom-left corner
    glm::vec3 pb{}; // bottom-right corner
    glm::vec3 pc{}; // top-left corner
    glm::vec3 pe{}; // eye
};

struct off_axis_result {
    glm::mat4 drawing{1.f}; // reversed depth
    glm::mat4 culling{1.f}; // plain, for the view volume
};

// Clip-control availability read from the GL layer.
off_axis_result off_axis_projection(screen_definition const &screen, float near_plane, float far_plane);
off_axis_result off_axis_projection(screen_definition const &screen, float near_plane, float far_plane,
                                    bool clip_control);

} // namespace gfx
