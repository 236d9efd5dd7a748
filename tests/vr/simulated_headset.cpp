// The simulated headset's runtime calls.
#include "tests/vr/simulated_headset.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

#include <glad/gl.h>
#include <glm/geometric.hpp>

namespace vr_test {

// Answers the runtime's calls from a headset_state that the test fills in, and records in the same
// state what was asked, so a test can steer a back-end without a device. Many calls leave a string
// in calls through note(); others have counters or lists of their own, and simple device queries
// leave no trace. Order matters for actions: set_action_manifest_path must have read the manifest
// before action_set_handle or action_handle can find a name. installed_headset offers the same
// state to back-ends built through the runtime maker, and the two builders at the end supply small
// models and textures to load.
int headset_state::count(std::string const &call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// A mat4x3 has four columns of three rows: the rotation fills columns 0 to 2 and the position
// column 3. The device's kind is left alone, so a controller needs that set separately. An index
// past the slots throws from at().
void headset_state::place(std::uint32_t device, glm::vec3 const &position, glm::mat3 const &rotation) {
    auto &pose = devices.at(device).pose;
    pose.device_to_absolute = glm::mat4x3(rotation[0], rotation[1], rotation[2], position);
    pose.valid = true;
    pose.connected = true;
}

void headset_state::add_display() {
    devices[0].kind = rt::device_class::head_mounted_display;
    place(0, glm::vec3(0.f));
}

int simulated_headset::init_scene_application() {
    note("init");
    return state_.init_result;
}

// The version becomes part of the note, so a test must count the full string, such as
// "interface:IVRSystem_022". With interface_valid off even the matching version is refused.
bool simulated_headset::is_interface_version_valid(std::string const &version) {
    note("interface:" + version);
    return state_.interface_valid && version == "IVRSystem_022";
}

void simulated_headset::shutdown() { note("shutdown"); }

glm::uvec2 simulated_headset::recommended_render_target_size() {
    note("target_size");
    return state_.target_size;
}

// Both eyes get the same tangents; they differ only in eye_to_head_transform.
rt::projection_tangents simulated_headset::projection_raw(bool) {
    note("projection");
    return state_.tangents;
}

glm::mat4x3 simulated_headset::eye_to_head_transform(bool right_eye) {
    note("eye_to_head");
    glm::mat4x3 transform(1.f);
    // Each eye moves half the separation along x: with 0.064 the left eye sits at -0.032 and the
    // right at +0.032.
    transform[3] = glm::vec3((right_eye ? 0.5f : -0.5f) * state_.eye_separation, 0.f, 0.f);
    return transform;
}

std::vector<glm::vec2> simulated_headset::hidden_area_mesh(bool right_eye) {
    note("hidden_area");
    return state_.hidden_area[right_eye ? 1 : 0];
}

// An index past the last slot answers invalid instead of reading outside the array; the next two
// queries guard the same way.
rt::device_class simulated_headset::tracked_device_class(std::uint32_t device) {
    return device < rt::max_tracked_devices ? state_.devices[device].kind : rt::device_class::invalid;
}

rt::controller_role simulated_headset::controller_role_hint(std::uint32_t device) {
    return device < rt::max_tracked_devices ? state_.devices[device].role : rt::controller_role::invalid;
}

std::string simulated_headset::render_model_name_property(std::uint32_t device) {
    return device < rt::max_tracked_devices ? state_.devices[device].render_model : std::string();
}

bool simulated_headset::is_drawing_controllers() { return state_.drawing_controllers; }

std::optional<std::uint32_t> simulated_headset::poll_next_event() {
    if (state_.events.empty()) {
        return std::nullopt;
    }
    // A copy, because pop_front destroys the element that front() refers to.
    auto const event = state_.events.front();
    state_.events.pop_front();
    return event;
}

void simulated_headset::acknowledge_quit_exiting() { ++state_.acknowledged_quits; }

void simulated_headset::set_tracking_space_seated() { note("seated"); }

// Copies the poses as they stand, without waiting for a frame, so what a test changes between two
// calls shows up in the second.
void simulated_headset::wait_get_poses(std::array<rt::device_pose, rt::max_tracked_devices> &poses) {
    note("poses");
    for (std::size_t device = 0; device < poses.size(); ++device) {
        poses[device] = state_.devices[device].pose;
    }
}

int simulated_headset::submit(bool right_eye, rt::eye_texture const &texture) {
    submitted_eye eye{right_eye, texture, 0, 0, {}};
    // GL is touched only when pictures are wanted. Otherwise the size stays 0 and the pixels
    // empty, and a test can submit any texture name without a GL context.
    if (state_.read_back_pictures) {
        // Remembers the caller's binding, since the read-back has to bind the eye texture in its
        // place.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, texture.gl_name);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &eye.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &eye.height);
        // Sized before glGetTexImage writes through the pointer: four bytes a texel, so a 128 x
        // 128 picture takes 65536 bytes.
        eye.rgba.resize(static_cast<std::size_t>(eye.width) * static_cast<std::size_t>(eye.height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, eye.rgba.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    }
    // The eye is recorded even when submit_result is an error code; moving it avoids copying the
    // pixels.
    state_.submitted.push_back(std::move(eye));
    return state_.submit_result;
}

void simulated_headset::post_present_handoff() { ++state_.handoffs; }

std::uint64_t simulated_headset::input_source_handle(std::string const &path) {
    note("source:" + path);
    return path == "/user/hand/left" ? left_hand : path == "/user/hand/right" ? right_hand : 0;
}

int simulated_headset::set_action_manifest_path(std::string const &path) {
    note("manifest");
    state_.manifest_path = path;
    std::ifstream file(path);
    // A file that can't be opened yields empty text, so no names are found and the result below is
    // 1.
    std::string const text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::regex const name("\"name\"\\s*:\\s*\"(/actions/[^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it) {
        // Group 1 is the name without its quotes. Names are appended, so a second manifest would
        // add to the first.
        state_.manifest_names.push_back((*it)[1].str());
    }
    return file ? 0 : 1;
}

std::uint64_t simulated_headset::action_set_handle(std::string const &name) {
    note("set:" + name);
    auto const &names = state_.manifest_names;
    // Both conditions must hold: the manifest lists the name and it is the one set known here.
    // Before a manifest is read the answer is 0.
    return std::find(names.begin(), names.end(), name) != names.end() && name == "/actions/main" ? main_set : 0;
}

std::uint64_t simulated_headset::action_handle(std::string const &name) {
    note("action:" + name);
    auto const &names = state_.manifest_names;
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        return 0;
    }
    // A name the manifest lists still gets 0 unless it is one of these two.
    return name == "/actions/main/in/PrimaryAction"     ? primary_action
           : name == "/actions/main/in/SecondaryAction" ? secondary_action
                                                        : 0;
}

void simulated_headset::update_action_state(std::uint64_t action_set) {
    note(action_set == main_set ? "update_actions" : "update_actions:unknown");
}

rt::digital_action simulated_headset::digital_action_data(std::uint64_t action) {
    // Any handle other than primary_action reads the secondary data. The answer is copied before
    // the flag is cleared, so the caller still sees the change.
    auto &data = action == primary_action ? state_.primary : state_.secondary;
    auto const answer = data;
    data.changed = false; // a change is reported once
    return answer;
}

std::uint32_t simulated_headset::origin_device_index(std::uint64_t origin) {
    auto const found = state_.origin_devices.find(origin);
    // The fallback lies beyond the device slots, so it can't be mistaken for a real index.
    return found != state_.origin_devices.end() ? found->second : 0xffffffffu;
}

std::uint32_t simulated_headset::component_count(std::string const &render_model) {
    auto const found = state_.model_components.find(render_model);
    return found != state_.model_components.end() ? static_cast<std::uint32_t>(found->second.size()) : 0;
}

std::string simulated_headset::component_name(std::string const &render_model, std::uint32_t component) {
    auto const found = state_.model_components.find(render_model);
    if (found == state_.model_components.end() || component >= found->second.size()) {
        return {};
    }
    return found->second[component].name;
}

// The result points into the state's own vector and holds until that vector changes. If two
// components share a name, the first wins.
simulated_component const *simulated_headset::find_component(std::string const &render_model,
                                                              std::string const &component) const {
    auto const found = state_.model_components.find(render_model);
    if (found == state_.model_components.end()) {
        return nullptr;
    }
    for (auto const &entry : found->second) {
        if (entry.name == component) {
            return &entry;
        }
    }
    return nullptr;
}

std::string simulated_headset::component_render_model_name(std::string const &render_model,
                                                           std::string const &component) {
    auto const *entry = find_component(render_model, component);
    return entry != nullptr ? entry->render_model : std::string();
}

// Counts down one step per request: with loading_frames at 1 the first call answers loading and
// the second ready. A failing entry also goes through its loading answers first. The out pointer
// is set only on ready and refers to data the state still owns.
template <typename value> rt::load_state answer(delayed<value> &entry, value const *&out) {
    if (entry.loading_frames > 0) {
        --entry.loading_frames;
        return rt::load_state::loading;
    }
    if (entry.fails) {
        return rt::load_state::error;
    }
    out = &entry.data;
    return rt::load_state::ready;
}

rt::load_state simulated_headset::load_render_model(std::string const &name, rt::render_model const *&model) {
    // Noted per request, not per finished load, so a model that answers loading once appears
    // twice.
    state_.model_loads.push_back(name);
    auto const found = state_.render_models.find(name);
    if (found == state_.render_models.end()) {
        return rt::load_state::error;
    }
    return answer(found->second, model);
}

// Only counts: the data stays in the state and can be loaded again.
void simulated_headset::free_render_model(rt::render_model const *) { ++state_.models_freed; }

rt::load_state simulated_headset::load_texture(std::int32_t texture_id, rt::model_texture const *&texture) {
    state_.texture_loads.push_back(texture_id);
    auto const found = state_.textures.find(texture_id);
    if (found == state_.textures.end()) {
        return rt::load_state::error;
    }
    return answer(found->second, texture);
}

void simulated_headset::free_texture(rt::model_texture const *) { ++state_.textures_freed; }

rt::component_state simulated_headset::component_state_of(std::string const &render_model,
                                                          std::string const &component, std::uint64_t,
                                                          rt::controller_mode) {
    auto const *entry = find_component(render_model, component);
    return entry != nullptr ? entry->state : rt::component_state{};
}

installed_headset::installed_headset(headset_state &state) {
    // The maker captures the state by reference, so the state must outlive the maker and the
    // headsets it makes, which all share it.
    installed_vr_runtime_maker() = [&state] { return std::make_unique<simulated_headset>(state); };
}

// Clears the maker rather than bringing back an earlier one.
installed_headset::~installed_headset() { installed_vr_runtime_maker() = nullptr; }

rt::render_model box_model(glm::vec3 const &half_size, std::int32_t texture_id) {
    rt::render_model model;
    model.diffuse_texture_id = texture_id;
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z: corner 5 (binary
        // 101) is +x, -y, +z.
        glm::vec3 const sign((corner & 1) != 0 ? 1.f : -1.f, (corner & 2) != 0 ? 1.f : -1.f,
                             (corner & 4) != 0 ? 1.f : -1.f);
        // Eight corners serve all six faces, so each normal points diagonally out from the centre.
        // The texture coordinates are 0 or 1 from the x and y signs.
        model.vertices.push_back({sign * half_size, glm::normalize(sign), glm::vec2(sign.x > 0.f, sign.y > 0.f)});
    }
    // two triangles per face, corners numbered by their x, y, z bits
    model.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return model;
}

rt::model_texture square_texture(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    rt::model_texture texture;
    texture.width = 4;
    texture.height = 4;
    for (int texel = 0; texel < 16; ++texel) {
        // Sixteen opaque texels of four bytes make 64 bytes. The format keeps its default.
        texture.pixels.insert(texture.pixels.end(), {red, green, blue, 255});
    }
    return texture;
}

} // namespace vr_test
