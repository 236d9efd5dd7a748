// The VR back-end interface the renderer drives; the back-ends in vr/ implement it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class TModel3d;

class vr_interface {
public:
    // Head-space points of the eye's image plane at unit distance: (left, top), (right, top),
    // (left, bottom) of the tangents, then the eye itself.
    using projection_record = std::array<glm::vec3, 4>;

    // The slots in this order; the renderer's eye flags are false for the left eye.
    virtual projection_record eye_projection(bool right_eye) = 0;
    // The area of the eye's picture the lenses hide ("__root"); null when the headset has none.
    virtual TModel3d *eye_mask_mesh(int eye) = 0;
    // Width and height of each eye's picture; 0 x 0 means no headset.
    virtual glm::uvec2 eye_target_size() = 0;
    virtual void poll() = 0;
    // GL name of the eye's finished picture; the back-end's error code, 0 on success.
    virtual int submit_eye_texture(bool right_eye, std::uint32_t texture) = 0;
    // Controller models ready to draw; empty while the headset's software draws them.
    virtual std::vector<TModel3d *> controller_models() = 0;
    // Tracking-space pose of the controller that last aimed at the cab.
    virtual glm::mat4 pointer_transform() = 0;
    // After the buffer swaps of a frame.
    virtual void hand_off_frame() = 0;
    // Destruction releases the headset; its models own renderer geometry, so the GL context is current.
    virtual ~vr_interface() = default;
};
