// The VR back-end interface the renderer drives; the back-ends in vr/ implement it (none is built yet).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class TModel3d;

class vr_interface {
public:
    // A hidden-area mesh: clip-space triangles of the part of an eye's picture nobody sees.
    using mask_mesh = std::vector<glm::vec3>;

    // Destruction releases the headset.
    virtual ~vr_interface() = default;
    // Width and height of each eye's picture.
    virtual glm::ivec2 eye_target_size() = 0;
    // Screen corners (bottom-left, bottom-right, top-left) and the eye, 12 floats, of eye 0 or 1.
    virtual std::array<float, 12> eye_projection(int eye) = 0;
    virtual std::optional<mask_mesh> eye_mask_mesh(int eye) = 0;
    virtual void poll() = 0;
    // GL name of the eye's finished picture.
    virtual void submit_eye_texture(int eye, std::uint32_t texture) = 0;
    // After the buffer swaps of a frame.
    virtual void hand_off_frame() = 0;
    virtual std::vector<TModel3d *> controller_models() = 0;
    virtual glm::mat4 head_transform() = 0;
};
