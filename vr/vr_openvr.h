// vr_openvr: the "openvr" back-end: headset and controller tracking, controller models with a pointer
// ray, two controller actions operating cab controls, and the eye pictures handed to the compositor.
// It has no lens distortion, pacing, haptics or bindings of its own: those are the runtime's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "core/command_types.h"
#include "gfx/vr_interface.h"
#include "resources/model3d.h"
#include "vr/vr_runtime.h"

class TSubModel;

class vr_openvr : public vr_interface {
public:
    struct controller_info {
        std::unique_ptr<TModel3d> model;
        std::string render_model_name; // cut to the runtime's name length
        // -1: the whole render model as one piece.
        std::vector<std::int32_t> pending_components;
        std::vector<TSubModel *> animated_components;
        std::vector<std::pair<TSubModel *, std::int32_t>> pending_textures;
        std::uint64_t hand_source = 0; // 0: neither hand
    };

    // The runtime is the installed maker's; without one start-up fails.
    explicit vr_openvr(std::unique_ptr<vr_runtime> runtime);
    ~vr_openvr() override;
    vr_openvr(vr_openvr const &) = delete;
    vr_openvr &operator=(vr_openvr const &) = delete;

    static std::unique_ptr<vr_interface> create();

    projection_record eye_projection(bool right_eye) override;
    TModel3d *eye_mask_mesh(int eye) override;
    glm::uvec2 eye_target_size() override;
    void poll() override;
    int submit_eye_texture(bool right_eye, std::uint32_t texture) override;
    std::vector<TModel3d *> controller_models() override;
    glm::mat4 pointer_transform() override;
    void hand_off_frame() override;

    // The renderer's answer to a pick queued by a press.
    void send_control_command(TSubModel const *picked, glm::vec2 position, bool primary);

    // Null when start-up failed.
    vr_runtime *system = nullptr;
    std::array<std::shared_ptr<controller_info>, vr_runtime_types::max_tracked_devices> controllers;
    std::uint64_t left_hand_source = 0;
    std::uint64_t right_hand_source = 0;
    std::array<std::unique_ptr<TModel3d>, 2> hidden_area;
    std::uint32_t pointer_device = 0;
    glm::mat4 pointer_pose{1.f};
    command_id held_command = -1;
    std::uint64_t action_set = 0;
    std::uint64_t primary_action = 0;
    std::uint64_t secondary_action = 0;
    bool draw_controllers = false;

private:
    bool start_up();
    void build_hidden_area(int eye);
    void update_device(std::uint32_t device, vr_runtime_types::device_pose const &pose);
    std::shared_ptr<controller_info> make_controller(std::uint32_t device);
    void load_pending_components(controller_info &controller);
    // True when the entry is done with.
    bool load_component(controller_info &controller, std::int32_t component);
    void load_pending_textures(controller_info &controller);
    bool load_texture(TSubModel &submodel, std::int32_t texture_id);
    void place_controller(controller_info &controller, vr_runtime_types::device_pose const &pose);
    void update_actions();
    void take_events();

    std::unique_ptr<vr_runtime> runtime_;
    // Picks queued with the renderer may come back after the back-end is gone.
    std::shared_ptr<vr_openvr *> self_ = std::make_shared<vr_openvr *>(this);
};
