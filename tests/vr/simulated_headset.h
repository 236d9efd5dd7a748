// A simulated headset behind the VR runtime layer: a seated display, up to 16 devices, render models
// and textures that load over frames, two digital actions, events, and a compositor that keeps what it
// was handed (and, when asked, reads the eye pictures back).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat3x3.hpp>

#include "vr/vr_runtime.h"

namespace vr_test {

namespace rt = vr_runtime_types;

struct simulated_device {
    rt::device_class kind = rt::device_class::invalid;
    rt::controller_role role = rt::controller_role::invalid;
    std::string render_model;
    rt::device_pose pose;
};

struct simulated_component {
    std::string name;
    std::string render_model; // empty: none
    rt::component_state state;
};

// A loadable thing: answers "loading" this many more times, then its result.
template <typename value> struct delayed {
    value data;
    int loading_frames = 0;
    bool fails = false;
};

struct submitted_eye {
    bool right_eye = false;
    rt::eye_texture texture;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // read back when the headset reads pictures
};

// Everything the test sets and reads; the runtime object the back-end owns points here.
struct headset_state {
    // What the test sets.
    int init_result = 0;
    bool interface_valid = true;
    glm::uvec2 target_size{128, 128};
    float eye_separation = 0.064f; // metres between the eyes
    rt::projection_tangents tangents{-1.f, 1.f, -1.f, 1.f};
    std::array<std::vector<glm::vec2>, 2> hidden_area;
    std::array<simulated_device, rt::max_tracked_devices> devices;
    std::map<std::string, std::vector<simulated_component>> model_components;
    std::map<std::string, delayed<rt::render_model>> render_models;
    std::map<std::int32_t, delayed<rt::model_texture>> textures;
    rt::digital_action primary;
    rt::digital_action secondary;
    std::map<std::uint64_t, std::uint32_t> origin_devices;
    std::deque<std::uint32_t> events;
    bool drawing_controllers = false;
    int submit_result = 0;
    bool read_back_pictures = false;

    // What the back-end did.
    std::vector<std::string> calls; // every call's name, in order
    std::string manifest_path;
    std::vector<std::string> manifest_names; // the quoted "/actions/..." names the manifest holds
    std::vector<std::string> model_loads;    // names asked for, in order
    std::vector<std::int32_t> texture_loads;
    int models_freed = 0;
    int textures_freed = 0;
    std::vector<submitted_eye> submitted;
    int handoffs = 0;
    int acknowledged_quits = 0;

    int count(std::string const &call) const;
    // The device's pose at this position with this rotation.
    void place(std::uint32_t device, glm::vec3 const &position, glm::mat3 const &rotation = glm::mat3(1.f));
    // A seated display at index 0.
    void add_display();
};

class simulated_headset : public vr_runtime {
public:
    explicit simulated_headset(headset_state &state) : state_(state) {}

    int init_scene_application() override;
    bool is_interface_version_valid(std::string const &version) override;
    void shutdown() override;
    glm::uvec2 recommended_render_target_size() override;
    rt::projection_tangents projection_raw(bool right_eye) override;
    glm::mat4x3 eye_to_head_transform(bool right_eye) override;
    std::vector<glm::vec2> hidden_area_mesh(bool right_eye) override;
    rt::device_class tracked_device_class(std::uint32_t device) override;
    rt::controller_role controller_role_hint(std::uint32_t device) override;
    std::string render_model_name_property(std::uint32_t device) override;
    bool is_drawing_controllers() override;
    std::optional<std::uint32_t> poll_next_event() override;
    void acknowledge_quit_exiting() override;
    void set_tracking_space_seated() override;
    void wait_get_poses(std::array<rt::device_pose, rt::max_tracked_devices> &poses) override;
    int submit(bool right_eye, rt::eye_texture const &texture) override;
    void post_present_handoff() override;
    std::uint64_t input_source_handle(std::string const &path) override;
    int set_action_manifest_path(std::string const &path) override;
    std::uint64_t action_set_handle(std::string const &name) override;
    std::uint64_t action_handle(std::string const &name) override;
    void update_action_state(std::uint64_t action_set) override;
    rt::digital_action digital_action_data(std::uint64_t action) override;
    std::uint32_t origin_device_index(std::uint64_t origin) override;
    std::uint32_t component_count(std::string const &render_model) override;
    std::string component_name(std::string const &render_model, std::uint32_t component) override;
    std::string component_render_model_name(std::string const &render_model, std::string const &component) override;
    rt::load_state load_render_model(std::string const &name, rt::render_model const *&model) override;
    void free_render_model(rt::render_model const *model) override;
    rt::load_state load_texture(std::int32_t texture_id, rt::model_texture const *&texture) override;
    void free_texture(rt::model_texture const *texture) override;
    rt::component_state component_state_of(std::string const &render_model, std::string const &component,
                                           std::uint64_t input_source, rt::controller_mode mode) override;

    // Handles the simulated runtime gives out.
    static constexpr std::uint64_t left_hand = 11;
    static constexpr std::uint64_t right_hand = 12;
    static constexpr std::uint64_t main_set = 21;
    static constexpr std::uint64_t primary_action = 22;
    static constexpr std::uint64_t secondary_action = 23;

private:
    void note(std::string const &call) { state_.calls.push_back(call); }
    simulated_component const *find_component(std::string const &render_model, std::string const &component) const;

    headset_state &state_;
};

// Installs a maker of simulated headsets over the state for the life of this object.
class installed_headset {
public:
    explicit installed_headset(headset_state &state);
    ~installed_headset();
    installed_headset(installed_headset const &) = delete;
    installed_headset &operator=(installed_headset const &) = delete;
};

// A render model of one box (12 triangles) of this size, optionally textured.
rt::render_model box_model(glm::vec3 const &half_size, std::int32_t texture_id);
// A 4 x 4 RGBA picture of one colour.
rt::model_texture square_texture(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

} // namespace vr_test
