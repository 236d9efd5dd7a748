// The driving mode's camera: the per-frame step, the cab seat, free fly and the views around the train.
#include "application/driver_mode.h"

#include <algorithm>
#include <cmath>

#include <GLFW/glfw3.h>

#include "application/application.h"
#include "cab/driver_cab.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "scene/world_region.h"
#include "vehicle/dynamic_object.h"

namespace {

// Builds the camera pose for a frame from mouse, key and cab state and copies it into the global
// settings record. update_camera runs look and zoom, advances the active camera and then, when the
// main camera has an owner vehicle, derives position, target and up vector from the owner-relative
// offset. A null owner means a free camera whose world position stands by itself. For the seated
// view the cab holds the lasting offset and angles, copied into the camera before it advances and
// back afterwards. The external views keep theirs in view_slots_, so switching views and the
// per-frame step share that state.
constexpr double pi = 3.14159265358979323846;
constexpr double max_zoom = 4.5;
// At this rate the whole range from 1 to 4.5 takes about 0.23 s.
constexpr double zoom_rate = 15.0; // zoom units per second

// Pressed or repeating, as the key events last said.
bool key_held(int key)
{
    return keyboard_input::key_state(key) != 0;
}

// The vehicle's cab direction: 1 front, -1 rear, 0 none.
int cab_direction(TDynamicObject const &vehicle)
{
    return vehicle.Physics != nullptr ? vehicle.Physics->ActiveCab : 0;
}

int reverser(TDynamicObject const &vehicle)
{
    return vehicle.Physics != nullptr ? vehicle.Physics->ReverserPos : 0;
}

// Stands in for a missing direction, so that products with it don't collapse to zero: with no
// occupied cab the vehicle counts as facing its front.
int or_one(int value) { return value == 0 ? 1 : value; }

glm::dvec3 vehicle_size(TDynamicObject const &vehicle) // width, length, height
{
    if (vehicle.Physics == nullptr) {
        return glm::dvec3{0.0};
    }
    return {vehicle.Physics->W, vehicle.Physics->L, vehicle.Physics->H};
}

// Roll from the first tilt angle, half the second off the pitch.
void add_vehicle_tilt(view_camera &camera, TDynamicObject const &vehicle)
{
    double roll = 0.0;
    double pitch = 0.0;
    vehicle.ViewShakeAngles(roll, pitch);
    // Roll is overwritten but pitch is adjusted in place, so a second call on the same pitch
    // subtracts again. The seated view avoids this because advance_cameras reloads pitch from the
    // cab.
    camera.roll = roll;
    camera.pitch -= 0.5 * pitch;
}

// The look-at point 5 m ahead of the eye, toward the occupied cab's end.
glm::dvec3 ahead_of(TDynamicObject const &vehicle, glm::dvec3 const &eye)
{
    return eye + 5.0 * static_cast<double>(or_one(cab_direction(vehicle))) * vehicle.AxisFront;
}

} // namespace

void driver_mode::update_camera(double dt)
{
    auto &settings = global_settings();
    if (!settings.mouse_control_active) {
        look_with_mouse();
    }
    bool const zooming = mouse_.button_state(GLFW_MOUSE_BUTTON_MIDDLE) != 0;
    // Zoom is held, not toggled: it grows while the middle button is down and falls back to 1
    // after release. With dt 0.02 a step is 0.3, so 1.0 becomes 1.3.
    double const zoom = settings.view_scale + (zooming ? zoom_rate : -zoom_rate) * dt;
    settings.view_scale = static_cast<float>(std::clamp(zoom, 1.0, max_zoom));

    // Read once, so that the advance and the placement below agree on the view for the whole
    // frame.
    bool const side_view = side_view_requested();
    advance_cameras(side_view);
    if (simulation::player_cab != nullptr && camera_.owner != nullptr && !debug_camera_active) {
        if (side_view) {
            place_side_view();
            // place_side_view has already published the camera, and follow_owner would replace its
            // position with the seat's.
            return;
        }
        follow_owner();
    }
    publish_camera();
}

void driver_mode::look_with_mouse()
{
    if (mouse_.button_state(GLFW_MOUSE_BUTTON_LEFT) != 0) {
        camera_.reset();
        if (camera_.owner == nullptr) {
            watch_nearest_vehicle();
        } else if (simulation::player_cab != nullptr) {
            // The cab needs the reset angles too: advance_cameras reloads the seated camera from
            // the cab and would otherwise undo the reset.
            simulation::player_cab->viewer_angles = {camera_.pitch, camera_.yaw, camera_.roll};
        }
    }
    if (mouse_.button_state(GLFW_MOUSE_BUTTON_RIGHT) != 0) {
        place_camera_in_cab();
    }
}

// The player's vehicle within 1500 m, else the nearest within 300 m, else within 1000 m; the
// watched one stays unless the new one is more than ten times closer.
void driver_mode::watch_nearest_vehicle()
{
    auto const distance_to = [this](TDynamicObject const *vehicle) {
        return glm::length(vehicle->Position - camera_.position);
    };
    if (watched_vehicle != nullptr && !watched_vehicle->OnTrack) {
        watched_vehicle = nullptr; // taken out of the simulation
    }
    TDynamicObject *candidate = simulation::player_vehicle();
    if (candidate != nullptr && distance_to(candidate) > 1500.0) {
        candidate = nullptr;
    }
    if (candidate == nullptr && simulation::region != nullptr) {
        candidate = simulation::region->nearest_vehicle(camera_.position, 300.f, false, false).vehicle;
        if (candidate == nullptr) {
            candidate = simulation::region->nearest_vehicle(camera_.position, 1000.f, false, false).vehicle;
        }
    }
    // The factor of ten stops the view from hopping between vehicles at similar distances: one
    // watched at 200 m gives way only to a candidate nearer than 20 m.
    if (candidate != nullptr &&
        (watched_vehicle == nullptr || 10.0 * distance_to(candidate) < distance_to(watched_vehicle))) {
        watched_vehicle = candidate;
    }
    if (watched_vehicle == nullptr) {
        return;
    }
    double const length = vehicle_size(*watched_vehicle).y;
    // Aims toward the front end instead of at Position itself: 8 m ahead of it for a vehicle 20 m
    // long.
    camera_.target = watched_vehicle->Position + 0.4 * length * watched_vehicle->AxisFront;
    camera_.face_target();
}

bool driver_mode::side_view_requested() const
{
    return simulation::player_cab != nullptr && !free_fly && global_settings().ctrl_pressed &&
           (key_held(GLFW_KEY_LEFT) || key_held(GLFW_KEY_RIGHT));
}

void driver_mode::advance_cameras(bool side_view)
{
    // While the debug camera is active it takes all the movement; the main camera, the cab's
    // viewer and the view slots stay as they were.
    if (debug_camera_active) {
        debug_camera_.advance();
        return;
    }
    auto *cab = simulation::player_cab;
    // The side view is left out so that its movement never reaches the cab's stored offset and
    // angles; on release the seat resumes from them.
    bool const seated = cab != nullptr && !free_fly && !side_view;
    if (seated) {
        camera_.offset = cab->viewer_offset;
        camera_.pitch = cab->viewer_angles.x;
        camera_.yaw = cab->viewer_angles.y;
        camera_.roll = cab->viewer_angles.z;
    }
    camera_.advance();
    if (seated) {
        // Clamping comes before the write-back, so the cab stores the corrected offset and the
        // next frame starts from it.
        camera_.offset = cab->ClampToCab(camera_.offset);
        cab->viewer_offset = camera_.offset;
        cab->viewer_angles = {camera_.pitch, camera_.yaw, camera_.roll};
    }
    // Saved before follow_owner adds the vehicle's tilt. The fourth external view has no owner, so
    // it isn't remembered here.
    if (free_fly && camera_.owner != nullptr) {
        view_slots_[external_view_index_] = {camera_.owner, camera_.offset, camera_.pitch, camera_.yaw, camera_.roll};
    }
}

void driver_mode::place_side_view()
{
    auto const *cab = simulation::player_cab;
    auto const &vehicle = *camera_.owner;
    // With both arrows held the right side wins.
    bool const right = key_held(GLFW_KEY_RIGHT);
    camera_.position = cab->MirrorViewPosition(right);
    camera_.yaw = 0.0;
    // back along the train; with shift, forward
    double const look = global_settings().shift_pressed ? 1.0 : -1.0;
    // The two signs multiply: from the rear cab without shift, -1 times -1 looks along AxisFront,
    // which is back along the train for that cab.
    camera_.target = camera_.position + look * 5.0 * or_one(cab_direction(vehicle)) * vehicle.AxisFront;
    camera_.up = vehicle.AxisUp;
    publish_camera();
}

void driver_mode::follow_owner()
{
    auto const &vehicle = *camera_.owner;
    glm::dvec3 const eye = vehicle.local_to_world(camera_.offset);
    double const shake_scale = free_fly ? 5.0 : 1.0;
    // The shake is weighted per axis and five times stronger outside: 0.01 on x shifts the eye by
    // 0.015 in the cab and by 0.075 in an external view.
    camera_.position = eye + vehicle.ViewShake * glm::dvec3{1.5, 2.0, 1.5} * shake_scale;
    if (global_settings().pause_flags == 0) {
        add_vehicle_tilt(camera_, vehicle);
    }
    // Taken from the unshaken eye, so the camera shakes against a steady look-at point.
    camera_.target = ahead_of(vehicle, eye);
    camera_.up = vehicle.AxisUp;
}

void driver_mode::publish_camera()
{
    auto &settings = global_settings();
    // Must precede the copies, or the shared record would miss what it changes in the camera.
    camera_.keep_look_direction();
    settings.camera = camera_;
    settings.debug_camera = debug_camera_;
}

void driver_mode::place_camera_in_cab()
{
    auto *cab = simulation::player_cab;
    if (free_fly || cab == nullptr || cab->Vehicle() == nullptr) {
        return;
    }
    auto &vehicle = *cab->Vehicle();
    // Makes the next cycle_external_view return to the current view instead of stepping past it.
    external_view_flag_ = false;
    camera_.reset();
    camera_.owner = &vehicle;
    // Uses the offset toggle_free_fly saved on leaving, so the viewer comes back to the same place
    // in the cab.
    camera_.offset = cab->saved_viewer_offset;
    camera_.pitch = cab->viewer_angles.x;
    camera_.yaw = cab->viewer_angles.y;
    camera_.roll = cab->viewer_angles.z;
    add_vehicle_tilt(camera_, vehicle);
    camera_.position = vehicle.local_to_world(camera_.offset);
    camera_.target = ahead_of(vehicle, camera_.position);
    camera_.up = vehicle.AxisUp;
    // advance_cameras reloads the offset from here on the next frame, so without this line the
    // restored seat would be lost.
    cab->viewer_offset = camera_.offset;
}

void driver_mode::toggle_free_fly()
{
    auto &settings = global_settings();
    free_fly = !free_fly;
    auto *cab = simulation::player_cab;
    TDynamicObject *vehicle = cab != nullptr ? cab->Vehicle() : nullptr;
    // Without a player vehicle there is no seat to return to, so the mode ends up in free fly
    // whichever way the flag was flipped.
    if (vehicle == nullptr) {
        free_fly = true;
        camera_.owner = nullptr;
        return;
    }
    if (free_fly) {
        cab->saved_viewer_offset = cab->viewer_offset;
        vehicle->CabViewActive = false;
        place_camera_outside(true);
        // The debug camera starts from the same pose as the main one.
        debug_camera_ = camera_;
    } else {
        vehicle->SetViewerOffset(glm::dvec3{0.0});
        vehicle->CabViewActive = true;
        // Relies on free_fly being false already; place_camera_in_cab returns at once otherwise.
        place_camera_in_cab();
    }
    std::string const vehicle_name = vehicle->Physics != nullptr ? vehicle->Physics->Name : std::string{};
    global_application().set_title(settings.application_name + " (" + vehicle_name + " @ " + settings.sceneryfile + ")");
}

void driver_mode::place_camera_outside(bool beside_cab)
{
    auto *cab = simulation::player_cab;
    TDynamicObject *vehicle = cab != nullptr && cab->Vehicle() != nullptr ? cab->Vehicle() : watched_vehicle;
    if (vehicle == nullptr) {
        return;
    }
    glm::dvec3 const &p = vehicle->Position;
    glm::dvec3 const &forward = vehicle->AxisFront;
    glm::dvec3 const &side = vehicle->AxisLeft;
    double const width = vehicle_size(*vehicle).x;
    int const c = cab_direction(*vehicle);
    double const c1 = or_one(c);
    glm::dvec3 eye;
    if (beside_cab) {
        // Steps sideways from where the camera is now, clear of the body: a 3 m wide vehicle gives
        // 4.25 m, with the sign following the occupied cab. Height comes from the vehicle, not
        // from the old eye.
        double const step = (width + 1.25) * c1;
        eye.x = camera_.position.x + step * side.x;
        eye.z = camera_.position.z + step * side.z;
        eye.y = p.y + width * c1 * side.y + 1.6;
    } else {
        // C, not C': with no occupied cab the eye stands 10 m beside the vehicle
        eye = p + 50.0 * c * forward - 10.0 * c1 * side;
        eye.y += 1.6;
    }
    camera_.position = eye;
    // With an owner left in place, follow_owner would overwrite this position on the next frame.
    camera_.owner = nullptr;
    camera_.target = p;
    camera_.face_target();
}

void driver_mode::cycle_external_view()
{
    auto *cab = simulation::player_cab;
    TDynamicObject *player = cab != nullptr ? cab->Vehicle() : nullptr;
    if (player == nullptr) {
        return;
    }
    player->CabViewActive = false;
    // Coming from the cab the flag is false, so view 1 is shown again; the next press goes to 2,
    // then 3, then 0.
    if (external_view_flag_) {
        external_view_index_ = (external_view_index_ + 1) % 4;
    }
    free_fly = true;
    external_view_flag_ = true;
    camera_.reset();

    if (external_view_index_ == 3) {
        place_camera_outside(false);
        return;
    }
    // Without a driver record the player's vehicle stands for both ends of its consist.
    TAutoDriver const *driver = player->Driver != nullptr ? player->Driver.get() : player->ControllingDriver;
    TDynamicObject *first = driver != nullptr && driver->FirstVehicle != nullptr ? driver->FirstVehicle : player;
    TDynamicObject *last = driver != nullptr && driver->LastVehicle != nullptr ? driver->LastVehicle : player;
    TDynamicObject *owner = external_view_index_ == 1 ? last : first;
    camera_.owner = owner;

    auto const &slot = view_slots_[external_view_index_];
    // A slot counts only for the vehicle it was saved with. If another vehicle now ends the
    // consist, the view starts from the default placement below.
    if (slot.owner == owner) {
        camera_.offset = slot.offset;
        camera_.pitch = slot.pitch;
        camera_.yaw = slot.yaw;
        camera_.roll = slot.roll;
    } else {
        glm::dvec3 const size = vehicle_size(*owner); // width, length, height
        // Mirrors the default offsets to suit the direction of travel: reverser -1 in cab -1 gives
        // +1. With k 1 and a vehicle 3 wide, 20 long and 4.4 high, view 0 gets the offset (4.5,
        // 5.5, -8).
        double const k = static_cast<double>(or_one(reverser(*player)) * or_one(cab_direction(*player)));
        bool const reversed = reverser(*player) < 0;
        double const lift = std::max(1.25 * size.z, 5.0);
        switch (external_view_index_) {
        case 0:
            camera_.offset = {1.5 * size.x * k, lift, -0.4 * size.y * k};
            camera_.yaw = reversed ? pi : 0.0;
            break;
        case 1:
            camera_.offset = {-1.5 * size.x * k, lift, -0.2 * size.y * k};
            camera_.yaw = reversed ? 0.0 : pi;
            break;
        default:
            camera_.offset = {-0.65 * size.x * k, 0.9, 0.15 * size.y * k};
            camera_.yaw = reversed ? pi : 0.0;
            break;
        }
    }
    // The world position isn't set here; follow_owner works it out from the owner and offset on
    // the next update.
    add_vehicle_tilt(camera_, *owner);
}
