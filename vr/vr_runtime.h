// vr_runtime: the system, compositor, input and render-model calls of the OpenVR back-end, in GLM types.
// No VR runtime is packaged for this platform, so none is built in: a program or a test installs one
// through installed_vr_runtime_maker(); without one the back-end reports that the headset failed to start.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat4x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace vr_runtime_types {

constexpr std::uint32_t max_tracked_devices = 16;
// The runtime's event asking the application to quit.
constexpr std::uint32_t event_quit = 700;

enum class device_class { invalid, head_mounted_display, controller, other };
enum class controller_role { invalid, left_hand, right_hand };
enum class load_state { loading, ready, error };
enum class texture_type { opengl };
enum class colour_space { automatic, gamma, linear };
enum class controller_mode { default_mode, scroll_wheel };

// Affine poses are 3 x 4: three rows, the translation in column 3.
struct device_pose {
    glm::mat4x3 device_to_absolute{1.f};
    bool valid = false;
    bool connected = false;
};

// Tangents of the eye's image edges; top is the lower edge's (negative) one, as the runtime gives it.
struct projection_tangents {
    float left = 0.f;
    float right = 0.f;
    float top = 0.f;
    float bottom = 0.f;
};

struct model_vertex {
    glm::vec3 position{0.f};
    glm::vec3 normal{0.f};
    glm::vec2 texture_coords{0.f};
};

struct render_model {
    std::vector<model_vertex> vertices;
    std::vector<std::uint16_t> indices; // three per triangle
    std::int32_t diffuse_texture_id = -1; // negative: none
};

struct model_texture {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int32_t format = 0; // 0: 8-bit RGBA
    std::vector<std::uint8_t> pixels;
};

struct component_state {
    glm::mat4x3 tracking_to_component_render_model{1.f};
    bool visible = false;
    bool is_static = false;
};

struct digital_action {
    bool state = false;
    bool changed = false;
    std::uint64_t origin = 0;
};

struct eye_texture {
    std::uint32_t gl_name = 0;
    texture_type type = texture_type::opengl;
    colour_space space = colour_space::gamma;
};

} // namespace vr_runtime_types

class vr_runtime {
public:
    virtual ~vr_runtime() = default;

    // System.
    // 0 when the runtime started as a scene application.
    virtual int init_scene_application() = 0;
    virtual bool is_interface_version_valid(std::string const &version) = 0;
    virtual void shutdown() = 0;
    virtual glm::uvec2 recommended_render_target_size() = 0;
    virtual vr_runtime_types::projection_tangents projection_raw(bool right_eye) = 0;
    virtual glm::mat4x3 eye_to_head_transform(bool right_eye) = 0;
    // The standard hidden-area mesh: three points per triangle.
    virtual std::vector<glm::vec2> hidden_area_mesh(bool right_eye) = 0;
    virtual vr_runtime_types::device_class tracked_device_class(std::uint32_t device) = 0;
    virtual vr_runtime_types::controller_role controller_role_hint(std::uint32_t device) = 0;
    virtual std::string render_model_name_property(std::uint32_t device) = 0;
    virtual bool is_drawing_controllers() = 0;
    // The next pending event's type; none when no event waits.
    virtual std::optional<std::uint32_t> poll_next_event() = 0;
    virtual void acknowledge_quit_exiting() = 0;

    // Compositor.
    virtual void set_tracking_space_seated() = 0;
    virtual void wait_get_poses(std::array<vr_runtime_types::device_pose, vr_runtime_types::max_tracked_devices> &poses) = 0;
    // No bounds, no flags.
    virtual int submit(bool right_eye, vr_runtime_types::eye_texture const &texture) = 0;
    virtual void post_present_handoff() = 0;

    // Input.
    virtual std::uint64_t input_source_handle(std::string const &path) = 0;
    virtual int set_action_manifest_path(std::string const &path) = 0;
    virtual std::uint64_t action_set_handle(std::string const &name) = 0;
    virtual std::uint64_t action_handle(std::string const &name) = 0;
    virtual void update_action_state(std::uint64_t action_set) = 0;
    virtual vr_runtime_types::digital_action digital_action_data(std::uint64_t action) = 0;
    // The tracked-device index an action origin belongs to.
    virtual std::uint32_t origin_device_index(std::uint64_t origin) = 0;

    // Render models. A load answers loading (ask again next frame), ready (the result stays the
    // runtime's until freed) or error.
    virtual std::uint32_t component_count(std::string const &render_model) = 0;
    virtual std::string component_name(std::string const &render_model, std::uint32_t component) = 0;
    // Empty when the component has no render model.
    virtual std::string component_render_model_name(std::string const &render_model,
                                                    std::string const &component) = 0;
    virtual vr_runtime_types::load_state load_render_model(std::string const &name,
                                                           vr_runtime_types::render_model const *&model) = 0;
    virtual void free_render_model(vr_runtime_types::render_model const *model) = 0;
    virtual vr_runtime_types::load_state load_texture(std::int32_t texture_id,
                                                      vr_runtime_types::model_texture const *&texture) = 0;
    virtual void free_texture(vr_runtime_types::model_texture const *texture) = 0;
    virtual vr_runtime_types::component_state component_state_of(std::string const &render_model,
                                                                 std::string const &component,
                                                                 std::uint64_t input_source,
                                                                 vr_runtime_types::controller_mode mode) = 0;
};

// The maker the OpenVR back-end takes its runtime from; empty in the shipped program.
using vr_runtime_maker = std::function<std::unique_ptr<vr_runtime>()>;
vr_runtime_maker &installed_vr_runtime_maker();
