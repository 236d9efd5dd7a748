// The OpenVR back-end over the installed runtime: start-up, per-frame tracking, controller models and actions.
#include "vr/vr_openvr.h"

#include <algorithm>
#include <filesystem>

#include <glm/mat3x3.hpp>
#include <glm/vec4.hpp>

#include "application/application.h"
#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/logs.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/mesh_vertex.h"
#include "resources/material.h"
#include "resources/submodel.h"
#include "resources/texture.h"
#include "vr/vr_backend_registry.h"
#include "vr/vr_control_table.h"

namespace {

using namespace vr_runtime_types;

// The runtime's buffer lengths for these names.
constexpr std::size_t render_model_name_length = 255;
constexpr std::size_t component_name_length = 128;
constexpr std::size_t component_model_name_length = 256;
constexpr unsigned int triangles = 4; // GL_TRIANGLES

// The initialiser is there for its side effect, the registration; the bool itself is not read.
[[maybe_unused]] bool const registered = vr_backend_registry::add("openvr", vr_openvr::create);

std::string cut(std::string text, std::size_t length) {
    if (text.size() > length) {
        text.resize(length);
    }
    return text;
}

// Fills in the bottom row 0, 0, 0, 1 that the runtime's 4x3 matrices leave out.
glm::mat4 completed(glm::mat4x3 const &affine) { return glm::mat4(affine); }

void post(command_id command, int action) {
    glm::vec3 location{0.f};
    global_command_bus().post(command, 0.0, 0.0, action, 0, location);
}

gfx::mesh_vertex vertex_at(glm::vec3 const &position) {
    gfx::mesh_vertex vertex;
    vertex.position = position;
    return vertex;
}

// A ray 1 cm wide and 2 m long along -z.
gfx::vertex_list pointer_ray() {
    // The same triangle twice with opposite winding, so one of them faces the viewer from either
    // side when back faces are culled.
    return {vertex_at({0.005f, 0.f, 0.f}),  vertex_at({-0.005f, 0.f, 0.f}), vertex_at({0.f, 0.f, -2.f}),
            vertex_at({0.f, 0.f, -2.f}),    vertex_at({-0.005f, 0.f, 0.f}), vertex_at({0.005f, 0.f, 0.f})};
}

} // namespace

std::unique_ptr<vr_interface> vr_openvr::create() {
    auto const &maker = installed_vr_runtime_maker();
    // With no maker installed the object is still created, around a null runtime; start_up then
    // fails and the object stays inert.
    return std::make_unique<vr_openvr>(maker ? maker() : nullptr);
}

vr_openvr::vr_openvr(std::unique_ptr<vr_runtime> runtime) : runtime_(std::move(runtime)) {
    if (!start_up()) {
        report_error("failed to init openvr!", log_types::generic);
    }
}

// Clearing the shared self pointer comes first, so that a pick callback still waiting in the
// renderer finds null and does not call into a dying object.
vr_openvr::~vr_openvr() {
    *self_ = nullptr;
    if (system != nullptr) {
        system->shutdown();
    }
    hidden_area = {};
    controllers = {};
}

// Sets system only once the runtime is initialised and its interface version accepted. The other
// methods take a null system to mean that there is no session.
bool vr_openvr::start_up() {
    if (!runtime_ || runtime_->init_scene_application() != 0) {
        return false;
    }
    if (!runtime_->is_interface_version_valid("IVRSystem_022")) {
        // Initialisation has already succeeded here, so it is undone on the spot; system is still
        // null and the destructor will not shut down a second time.
        runtime_->shutdown();
        return false;
    }
    // A non-owning alias: runtime_ keeps the ownership and has to outlive each use of system.
    system = runtime_.get();
    system->set_tracking_space_seated();
    left_hand_source = system->input_source_handle("/user/hand/left");
    right_hand_source = system->input_source_handle("/user/hand/right");
    // The path is built from the working directory, so the process has to run from the folder that
    // holds openvrconfig. The manifest has to be set before poll first updates the action state.
    system->set_action_manifest_path(
        (std::filesystem::absolute(std::filesystem::current_path()) / "openvrconfig" / "openvr_actions.json")
            .string());
    action_set = system->action_set_handle("/actions/main");
    primary_action = system->action_handle("/actions/main/in/PrimaryAction");
    secondary_action = system->action_handle("/actions/main/in/SecondaryAction");
    build_hidden_area(0);
    build_hidden_area(1);
    return true;
}

void vr_openvr::build_hidden_area(int eye) {
    auto const mesh = system->hidden_area_mesh(eye != 0);
    // Rounds down to whole triangles: 8 corners give 6, and fewer than 3 give 0, which leaves this
    // eye without a mask.
    auto const corners = mesh.size() / 3 * 3;
    if (corners == 0) {
        return;
    }
    gfx::vertex_list vertices;
    vertices.reserve(corners);
    for (std::size_t corner = 0; corner < corners; ++corner) {
        vertices.push_back(vertex_at({mesh[corner].x, mesh[corner].y, 0.f}));
    }
    auto model = std::make_unique<TModel3d>();
    model->AddSubModelFromMesh("__root", "none", vertices, {});
    model->PrepareForUse();
    hidden_area[static_cast<std::size_t>(eye)] = std::move(model);
}

// Gives three corners of the view plane one unit in front of the eye, then the eye itself, all in
// head space.
vr_interface::projection_record vr_openvr::eye_projection(bool right_eye) {
    if (system == nullptr) {
        // Without a session the tangents are 1 to each side, a 90 degree view from the head's
        // centre.
        return {glm::vec3(-1.f, -1.f, -1.f), glm::vec3(1.f, -1.f, -1.f), glm::vec3(-1.f, 1.f, -1.f), glm::vec3(0.f)};
    }
    auto const tangents = system->projection_raw(right_eye);
    auto const eye_to_head = system->eye_to_head_transform(right_eye);
    // The fourth component of 1 makes the matrix apply the eye's offset from the head as well as
    // its rotation.
    return {eye_to_head * glm::vec4(tangents.left, tangents.top, -1.f, 1.f),
            eye_to_head * glm::vec4(tangents.right, tangents.top, -1.f, 1.f),
            eye_to_head * glm::vec4(tangents.left, tangents.bottom, -1.f, 1.f),
            eye_to_head * glm::vec4(0.f, 0.f, 0.f, 1.f)};
}

// Null for an index other than 0 or 1, and also when no mask was built for that eye.
TModel3d *vr_openvr::eye_mask_mesh(int eye) {
    return eye == 0 || eye == 1 ? hidden_area[static_cast<std::size_t>(eye)].get() : nullptr;
}

glm::uvec2 vr_openvr::eye_target_size() {
    return system != nullptr ? system->recommended_render_target_size() : glm::uvec2(0);
}

int vr_openvr::submit_eye_texture(bool right_eye, std::uint32_t texture) {
    if (system == nullptr) {
        return 1;
    }
    return system->submit(right_eye, {texture, texture_type::opengl, colour_space::gamma});
}

// Lists a controller only after its last component has been dealt with, since its model is
// prepared at that point. Textures may still be loading. The pointers stay owned by the
// controllers, and a disconnect seen by poll frees them.
std::vector<TModel3d *> vr_openvr::controller_models() {
    std::vector<TModel3d *> models;
    if (!draw_controllers) {
        return models;
    }
    for (auto const &controller : controllers) {
        if (controller && controller->model && controller->pending_components.empty()) {
            models.push_back(controller->model.get());
        }
    }
    return models;
}

glm::mat4 vr_openvr::pointer_transform() { return pointer_pose; }

void vr_openvr::hand_off_frame() {
    if (system != nullptr) {
        system->post_present_handoff();
    }
}

// Runs one frame of tracking. Poses come first because the actions may move the pointer to another
// device, whose pose must already be known.
void vr_openvr::poll() {
    if (system == nullptr) {
        return;
    }
    std::array<device_pose, max_tracked_devices> poses{};
    // Blocks until the compositor hands out the poses for the next frame, which paces the caller.
    system->wait_get_poses(poses);
    for (std::uint32_t device = 0; device < max_tracked_devices; ++device) {
        update_device(device, poses[device]);
    }
    auto const pointer_before = pointer_device;
    update_actions();
    if (pointer_device != pointer_before && poses[pointer_device].connected) {
        // the pick just queued looks along the new pointer, not this frame's old one
        pointer_pose = completed(poses[pointer_device].device_to_absolute);
    }
    // While the runtime draws the controllers itself, controller_models returns an empty list, so
    // they do not appear twice.
    draw_controllers = !system->is_drawing_controllers();
    take_events();
}

void vr_openvr::update_device(std::uint32_t device, device_pose const &pose) {
    auto &slot = controllers[device];
    if (!pose.connected) {
        // Drops the model together with its unfinished loads; on reconnection make_controller
        // starts from the beginning.
        slot.reset();
        return;
    }
    auto const kind = system->tracked_device_class(device);
    if (kind == device_class::head_mounted_display) {
        auto &settings = global_settings();
        // Column 3 is the translation. The headset is device 0 in OpenVR, so poll's rising loop
        // stores this offset before place_controller subtracts it in the same frame.
        settings.head_offset = pose.device_to_absolute[3];
        settings.head_rotation = glm::mat3(pose.device_to_absolute);
    } else if (kind == device_class::controller) {
        if (!slot) {
            slot = make_controller(device);
        }
        // Called every frame because the runtime loads in the background; once the pending lists
        // are empty both calls do nothing.
        load_pending_components(*slot);
        load_pending_textures(*slot);
        place_controller(*slot, pose);
    }
    if (device == pointer_device) {
        pointer_pose = completed(pose.device_to_absolute);
    }
}

// Role, model name and component list are read once and kept until the device disconnects.
// Geometry arrives later through load_pending_components.
std::shared_ptr<vr_openvr::controller_info> vr_openvr::make_controller(std::uint32_t device) {
    auto controller = std::make_shared<controller_info>();
    auto const role = system->controller_role_hint(device);
    controller->hand_source = role == controller_role::left_hand    ? left_hand_source
                              : role == controller_role::right_hand ? right_hand_source
                                                                    : 0;
    controller->render_model_name = cut(system->render_model_name_property(device), render_model_name_length);
    auto const count = system->component_count(controller->render_model_name);
    // A left-hand controller with 3 components queues 0, 1 and 2. Without components or without a
    // role it queues -1, which makes load_component fetch the whole model as one piece.
    if (count > 0 && role != controller_role::invalid) {
        for (std::uint32_t component = 0; component < count; ++component) {
            controller->pending_components.push_back(static_cast<std::int32_t>(component));
        }
    } else {
        controller->pending_components.push_back(-1);
    }
    controller->model = std::make_unique<TModel3d>();
    // The root has to exist first, because the ray and the loaded pieces name it as their parent
    // and move with its matrix.
    controller->model->AddSubModelFromMesh("__root", "none", {}, {});
    controller->model->AddSubModelFromMesh("__pointer", "__root", pointer_ray(), {});
    return controller;
}

void vr_openvr::load_pending_components(controller_info &controller) {
    // Keeps PrepareForUse from running again on each later frame.
    if (controller.pending_components.empty()) {
        return;
    }
    auto &pending = controller.pending_components;
    // Goes backwards so that erasing an entry shifts only those already visited.
    for (auto index = pending.size(); index-- > 0;) {
        if (load_component(controller, pending[index])) {
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    if (pending.empty()) {
        controller.model->PrepareForUse();
    }
}

// True means the component needs no further attempt, whether it was added, has no model or failed
// to load. Only a load still in progress returns false and is tried again next frame.
bool vr_openvr::load_component(controller_info &controller, std::int32_t component) {
    auto const &model_name = controller.render_model_name;
    std::string piece_name = model_name;
    std::string load_name = model_name;
    if (component >= 0) {
        // This name is also given to the sub-model, and place_controller uses it to ask the
        // runtime for the component's state, so the two must stay equal.
        piece_name = cut(system->component_name(model_name, static_cast<std::uint32_t>(component)), component_name_length);
        load_name = cut(system->component_render_model_name(model_name, piece_name), component_model_name_length);
        if (load_name.empty()) {
            return true; // a component without a render model
        }
    }
    render_model const *loaded = nullptr;
    auto const state = system->load_render_model(load_name, loaded);
    if (state == load_state::loading) {
        return false;
    }
    // A failed piece counts as finished; otherwise it would stay pending and keep the whole
    // controller out of controller_models.
    if (state != load_state::ready || loaded == nullptr) {
        return true;
    }
    gfx::vertex_list vertices;
    vertices.reserve(loaded->vertices.size());
    for (auto const &source : loaded->vertices) {
        gfx::mesh_vertex vertex;
        vertex.position = source.position;
        vertex.normal = source.normal;
        vertex.texture = source.texture_coords;
        vertices.push_back(vertex);
    }
    // a triangle naming a vertex the model lacks would be read past the vertices: it is left out
    gfx::index_list indices;
    indices.reserve(loaded->indices.size());
    // Leftover indices at the end are dropped: with 8 indices, triangles start at 0 and 3, and 6 +
    // 3 exceeds 8.
    for (std::size_t first = 0; first + 3 <= loaded->indices.size(); first += 3) {
        auto const *corner = &loaded->indices[first];
        if (std::max({corner[0], corner[1], corner[2]}) < vertices.size()) {
            indices.insert(indices.end(), corner, corner + 3);
        }
    }
    gfx::compute_tangents(vertices, indices, triangles);
    auto *submodel = controller.model->AddSubModelFromMesh(piece_name, "__root", vertices, indices);
    // A negative id means that the piece has no texture.
    if (loaded->diffuse_texture_id >= 0) {
        controller.pending_textures.emplace_back(submodel, loaded->diffuse_texture_id);
    }
    // Released only after vertices, indices and texture id have been taken from it; loaded must
    // not be read below this line.
    system->free_render_model(loaded);
    if (component >= 0) {
        auto const component_state = system->component_state_of(model_name, piece_name, controller.hand_source,
                                                                controller_mode::default_mode);
        // Only movable parts, such as triggers, need a new matrix each frame; static ones keep the
        // place they were loaded with.
        if (!component_state.is_static) {
            controller.animated_components.push_back(submodel);
        }
    }
    return true;
}

void vr_openvr::load_pending_textures(controller_info &controller) {
    auto &pending = controller.pending_textures;
    for (auto index = pending.size(); index-- > 0;) {
        if (load_texture(*pending[index].first, pending[index].second)) {
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
}

// Like load_component, returns false only while the runtime is still loading; any other outcome
// ends the attempts.
bool vr_openvr::load_texture(TSubModel &submodel, std::int32_t texture_id) {
    auto &renderer = *global_renderer();
    // The name is assigned on the first attempt; later ones find the texture already set. Id 7
    // gives "internal_src:OPENVR7".
    if (renderer.Material_Data(submodel.material).textures[0] == 0) {
        submodel.AssignMaterialByName("internal_src:OPENVR" + std::to_string(texture_id));
    }
    auto const texture = renderer.Material_Data(submodel.material).textures[0];
    // Either there is no texture to fill, or it already holds a real picture.
    if (texture == 0 || !renderer.Texture_Data(texture).is_placeholder) {
        return true;
    }
    model_texture const *loaded = nullptr;
    auto const state = system->load_texture(texture_id, loaded);
    if (state == load_state::loading) {
        return false;
    }
    if (state == load_state::ready && loaded != nullptr) {
        if (loaded->format == 0) {
            // the texture takes a square; a short or non-square picture is padded, never over-read
            auto const side = std::max<std::size_t>(loaded->width, loaded->height);
            std::vector<std::uint8_t> square(side * side * 4, 0);
            auto const row = std::size_t{loaded->width} * 4;
            // A picture 2 wide and 4 high gets side 4: rows of 8 bytes are copied to offsets 0,
            // 16, 32 and 48, and the right half stays zero. Copying stops at the first row the
            // pixel data does not fully cover.
            for (std::size_t y = 0; y < loaded->height && (y + 1) * row <= loaded->pixels.size(); ++y) {
                std::copy_n(loaded->pixels.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                            square.begin() + static_cast<std::ptrdiff_t>(y * side * 4));
            }
            renderer.Texture_Data(texture).set_square_rgba(static_cast<int>(side), square.data());
        } else {
            report_error("openvr texture format " + std::to_string(loaded->format) + " not supported",
                         log_types::generic);
        }
        // Also reached for an unsupported format, so whatever was loaded is given back.
        system->free_texture(loaded);
    }
    return true;
}

void vr_openvr::place_controller(controller_info &controller, device_pose const &pose) {
    if (!controller.model || controller.model->root == nullptr) {
        return;
    }
    glm::vec3 const position = pose.device_to_absolute[3];
    glm::mat4 root(glm::mat3(pose.device_to_absolute));
    // The rotation stays in tracking space but the position becomes relative to the head: a
    // controller at height 1.0 with the head at 1.2 lands at -0.2.
    root[3] = glm::vec4(position - global_settings().head_offset, 1.f);
    controller.model->root->OverwriteMatrix(root);
    auto const &model_name = controller.render_model_name;
    for (auto *component : controller.animated_components) {
        auto const state =
            system->component_state_of(model_name, component->name, controller.hand_source, controller_mode::default_mode);
        // The component's transform is relative to the controller, and the parent root already
        // carries the controller's pose.
        component->OverwriteMatrix(completed(state.tracking_to_component_render_model));
        component->visible = state.visible ? 1 : 0;
    }
}

// Works as two states. With held_command at -1, a fresh press queues a pick; with a command held,
// presses are ignored until both buttons are up.
void vr_openvr::update_actions() {
    // Refreshes the action set first, as the two reads below return the state of the latest
    // update.
    system->update_action_state(action_set);
    auto const primary = system->digital_action_data(primary_action);
    auto const secondary = system->digital_action_data(secondary_action);
    if (held_command == -1) {
        // a release is a change too, but only a press picks
        bool const primary_pressed = primary.changed && primary.state;
        bool const secondary_pressed = secondary.changed && secondary.state;
        if (!primary_pressed && !secondary_pressed) {
            return;
        }
        // If both buttons go down in the same frame, the primary one decides which hand points.
        auto const device = system->origin_device_index(primary_pressed ? primary.origin : secondary.origin);
        // An origin that belongs to no tracked device leaves the previous pointer in place.
        if (device < max_tracked_devices) {
            pointer_device = device;
        }
        // The renderer answers the pick later, perhaps after this object is gone, so the callback
        // holds only a weak reference and checks it before the call.
        std::weak_ptr<vr_openvr *> const self = self_;
        global_renderer()->Queue_Control_Pick([self, primary_down = primary.state](TSubModel const *picked,
                                                                                   glm::vec2 position) {
            if (auto const alive = self.lock(); alive && *alive != nullptr) {
                (*alive)->send_control_command(picked, position, primary_down);
            }
        });
    } else if (!primary.state && !secondary.state) {
        // Releases the command stored at the press, whatever the pointer is aimed at by now.
        post(held_command, command_action::release);
        held_command = -1;
    }
}

void vr_openvr::take_events() {
    // Empties the queue each frame, so events do not pile up.
    while (auto const event = system->poll_next_event()) {
        if (*event == event_quit) {
            // Tells the runtime that the application is leaving by itself, so that it allows time
            // for the exit.
            system->acknowledge_quit_exiting();
            global_application().request_quit(true);
        }
    }
}

void vr_openvr::send_control_command(TSubModel const *picked, glm::vec2 position, bool primary) {
    // Checked again because several picks can be queued before the first is answered; the first to
    // set a command wins and the others are dropped.
    if (held_command != -1 || picked == nullptr) {
        return;
    }
    // Screens take the touch position even when there is no player cab or no command for the
    // control.
    if (picked->screen_touches) {
        picked->screen_touches->push_back(position);
    }
    if (simulation::player_cab == nullptr) {
        return;
    }
    auto const row = vr_control_table::find(simulation::player_cab->ControlNameOf(picked));
    if (!row) {
        return;
    }
    auto const command = primary ? row->first : row->second;
    // The control has no command for this button. Storing -1 would also read as nothing held.
    if (command == -1) {
        return;
    }
    // Remembered so that update_actions can post the matching release. If the button came up
    // before the pick was answered, the next update finds both buttons up and releases at once.
    held_command = command;
    post(command, command_action::press);
}
