// The map panel: its GL objects, controls, view, picture and pointer handling.
#include "ui/map_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <imgui.h>

#include "application/application.h"
#include "application/driver_mode.h"
#include "cab/driver_cab.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "gfx/gfx_renderer.h"
#include "gl/buffer.h"
#include "gl/capabilities.h"
#include "gl/draw_state.h"
#include "gl/framebuffer.h"
#include "gl/program.h"
#include "gl/shader.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "resources/shader_exception.h"
#include "resources/texture.h"
#include "scene/world_region.h"
#include "simulation/registries.h"
#include "ui/map_markers.h"
#include "simulation/map_objects.h"
#include "core/translation.h"
#include "ui/map_query.h"
#include "ui/map_windows.h"
#include "vehicle/dynamic_object.h"

namespace ui {

namespace {

// GL enumerants of the objects made here.
constexpr std::uint32_t gl_rgb8 = 0x8051;
constexpr std::uint32_t gl_rgb = 0x1907;
constexpr std::uint32_t gl_clamp_to_edge = 0x812F;
constexpr std::uint32_t gl_colour_attachment0 = 0x8CE0;
constexpr std::uint32_t gl_colour_buffer_bit = 0x4000;
constexpr std::uint32_t gl_dynamic_draw = 0x88E8;
constexpr std::uint32_t gl_srgb8_alpha8 = 0x8C42;

constexpr std::size_t block_size = sizeof(gl_blocks::scene_block);
// Divided by the zoom when picking, so the reach stays the same on screen: 3 m at zoom 0.01 and 30
// m at zoom 0.001.
constexpr float pick_radius_per_zoom = 0.03f; // metres at 1 view unit per metre
constexpr double obstacle_reach = 60.0;      // metres, horizontally

char const *translated(char const *text) { return global_translation_table().lookup_cstr(text); }

// The result is not normalised: its length shrinks as the camera tilts up or down, so callers can
// rely on its direction alone.
glm::vec2 camera_heading(camera_state const &camera) {
    glm::vec2 const look(static_cast<float>(camera.look_direction.x), static_cast<float>(camera.look_direction.z));
    if (glm::dot(look, look) > 0.f) {
        return look;
    }
    // straight down: the yaw still tells (yaw 0 looks along -z, positive yaw toward -x)
    return {static_cast<float>(-std::sin(camera.yaw)), static_cast<float>(-std::cos(camera.yaw))};
}

ImTextureID texture_id(opengl_texture const &texture) {
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture.id));
}

} // namespace

map_panel::map_panel(std::string name, bool is_open) : ui_panel(std::move(name), is_open) {
    title = translated("Map");
    size_min = {200, 200};
    size_max = {fb_size, fb_size};
    window_flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    // Without the modern renderer the panel still exists but stays uninitialised, and
    // draw_contents closes it whenever it is opened.
    auto *renderer = dynamic_cast<opengl33_renderer *>(global_renderer().get());
    if (renderer == nullptr) {
        report_error("map not supported on old renderer", log_types::generic);
        return;
    }
    initialised_ = create_gl_objects(*renderer);
    // Done after failure as well as success, since creation may stop halfway with one of its
    // objects still bound.
    gl::framebuffer::unbind();
    gl::program::unbind();
    if (initialised_) {
        renderer_ = renderer;
    }
}

// Defined here, where the GL classes are complete; the header merely declares them, and unique_ptr
// cannot delete an incomplete type.
map_panel::~map_panel() = default;

// Stops at the first failure and returns false. What was made until then stays in the members and
// is freed with the panel.
bool map_panel::create_gl_objects(opengl33_renderer &renderer) {
    auto const &settings = global_settings();
    try {
        map_program = std::make_unique<gl::program>(std::vector<std::shared_ptr<gl::shader>>{
            std::make_shared<gl::shader>("map.vert"), std::make_shared<gl::shader>("map.frag")});
        // the markers need a geometry stage, which GLES 3.0 lacks
        if (!settings.gfx_usegles) {
            // Under GLES this pointer stays null, and draw_markers takes that as its sign to draw
            // nothing.
            poi_program = std::make_unique<gl::program>(std::vector<std::shared_ptr<gl::shader>>{
                std::make_shared<gl::shader>("map.vert"), std::make_shared<gl::shader>("map_poi.frag"),
                std::make_shared<gl::shader>("map_poi.geom")});
            icon_texture = renderer.Lookup_Texture("map_icons", true, static_cast<int>(gl_srgb8_alpha8));
        }
    } catch (gl::shader_exception const &error) {
        report_error(std::string("map shaders: ") + error.what(), log_types::generic);
        return false;
    }
    colour_texture = make_opengl_texture();
    colour_texture->setup_render_target(gl_rgb8, gl_rgb, fb_size, fb_size, 1, 1, gl_clamp_to_edge);
    framebuffer = std::make_unique<gl::framebuffer>();
    framebuffer->attach_texture(*colour_texture, gl_colour_attachment0);
    framebuffer->set_draw_buffers(1);
    if (!framebuffer->check_status()) {
        report_error("map framebuffer incomplete", log_types::generic);
        return false;
    }
    // The setting is an exponent: 1, 2 and 3 give 2, 4 and 8 samples, and larger values count as
    // 3. At 0 the multisampled target is not made and the picture is drawn straight into the
    // texture.
    int const multisampling = std::clamp(settings.multisampling, 0, 3);
    if (multisampling > 0) {
        msaa_colour = std::make_unique<gl::renderbuffer>();
        // Format and size match the texture's, because the drawn rectangle is later copied across
        // one to one.
        msaa_colour->allocate_storage(gl_rgb8, fb_size, fb_size, 1 << multisampling);
        msaa_framebuffer = std::make_unique<gl::framebuffer>();
        msaa_framebuffer->attach_renderbuffer(*msaa_colour, gl_colour_attachment0);
        if (!msaa_framebuffer->check_status()) {
            report_error("map multisampling framebuffer incomplete", log_types::generic);
            return false;
        }
    }
    // the renderer probed the line width once, with the debug output off
    wide_lines = gl::capabilities().wide_lines;
    marker_buffer = std::make_unique<gl::buffer>();
    // One uniform buffer serves the line lists and the markers; upload_block refills it before
    // each of these draws.
    marker_buffer->allocate(gl::buffer::uniform_buffer, block_size, gl_dynamic_draw);
    return true;
}

void map_panel::draw_contents() {
    if (!initialised_) {
        is_open = false;
        return;
    }
    draw_controls();
    auto const available = ImGui::GetContentRegionAvail();
    // The picture cannot outgrow its texture: 1500 free pixels give 1024, and a negative remainder
    // gives 0.
    int const width = std::clamp(saturated_int(available.x), 0, fb_size);
    int const height = std::clamp(saturated_int(available.y), 0, fb_size);
    // follow_heading also moves the view's centre. As an argument it is evaluated before matrix
    // runs, so the matrix already uses this frame's centre.
    view_matrix_ = view_.matrix(width, height, follow_heading());
    auto const origin = ImGui::GetCursorScreenPos();
    // Stored before the size check, so the rectangle tells the present state even when the picture
    // has shrunk to nothing.
    picture_ = {origin.x, origin.y, static_cast<float>(width), static_cast<float>(height)};
    // ImGui does not accept an invisible button of zero width or height, so an empty picture ends
    // here.
    if (width < 1 || height < 1) {
        return;
    }
    draw_picture(width, height);
    glm::vec2 const size(static_cast<float>(width), static_cast<float>(height));
    // a button, so that a drag over the picture pans it instead of moving the window
    ImGui::InvisibleButton("##map_picture", ImVec2(size.x, size.y),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                               ImGuiButtonFlags_MouseButtonMiddle);
    // Both queries refer to the last item submitted, so they must directly follow the button. An
    // active button keeps the drag going even when the pointer leaves the picture.
    bool const hovered = ImGui::IsItemHovered();
    bool const dragging = ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left);
    // GL's row 0 is the picture's bottom
    float const edge = static_cast<float>(fb_size);
    // Just the used corner of the square texture is shown, upside down to ImGui: at a height of
    // 512, v runs from 0.5 at the top to 0 at the bottom.
    ImGui::GetWindowDrawList()->AddImage(texture_id(*colour_texture), origin, ImVec2(origin.x + size.x, origin.y + size.y),
                                         ImVec2(0.f, size.y / edge), ImVec2(size.x / edge, 0.f));
    draw_train_labels({origin.x, origin.y}, size);
    if (view_.mode == map_view::pan && dragging) {
        // ImGui reports the delta since the press. Resetting it leaves the movement since the last
        // frame; otherwise a drag of 10 and then 10 more pixels would pan by 10 and then by 20.
        auto const delta = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left);
        view_.drag(delta.x, delta.y, size.x, size.y);
        ImGui::ResetMouseDragDelta(ImGuiMouseButton_Left);
    } else if (hovered) {
        handle_pointer(size);
    }
}

void map_panel::draw_controls() {
    if (ImGui::Button("+")) {
        view_.scale(2.f);
    }
    ImGui::SameLine();
    if (ImGui::Button("-")) {
        view_.scale(0.5f);
    }
    ImGui::RadioButton(translated("Pan"), &view_.mode, map_view::pan);
    ImGui::SameLine();
    ImGui::RadioButton(translated("Follow camera"), &view_.mode, map_view::follow_camera);
    ImGui::SameLine();
    ImGui::RadioButton(translated("Follow vehicle"), &view_.mode, map_view::follow_vehicle);
}

// Besides returning the heading, this recentres the view in the follow modes, so it belongs before
// the matrix is built.
glm::vec2 map_panel::follow_heading() {
    auto const &camera = global_settings().camera;
    if (view_.mode == map_view::follow_vehicle) {
        auto const *vehicle = simulation::player_cab != nullptr ? simulation::player_cab->Vehicle() : nullptr;
        // Without a cab or a vehicle the centre stays where it was and the map turns north up.
        if (vehicle == nullptr) {
            return north;
        }
        view_.centre_on(vehicle->Position);
        // The vehicle gives the centre, but the map still turns with the camera's look direction.
        return camera_heading(camera);
    }
    if (view_.mode == map_view::follow_camera) {
        view_.centre_on(camera.position);
        return camera_heading(camera);
    }
    return north;
}

void map_panel::handle_pointer(glm::vec2 size) {
    auto &io = ImGui::GetIO();
    // The pointer goes from screen pixels to normalised picture coordinates and back through the
    // view matrix. The result's y is the world's z, as the map lies in the x-z plane.
    auto const world = unproject(view_matrix_, normalised_point({io.MousePos.x, io.MousePos.y}, picture_));
    if (io.MouseWheel != 0.f) {
        // One notch up doubles the scale and one notch down halves it, so equal turns either way
        // cancel out; fractional steps work as well.
        view_.scale_about(std::exp2(io.MouseWheel), world);
        global_application().set_cursor_pos(picture_.x + size.x / 2.f, picture_.y + size.y / 2.f);
        // One action per frame: the wheel goes before the middle button, and both go before
        // picking.
        return;
    }
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Middle)) {
        // The jump needs debug mode and a free camera. The camera's height is left alone, and a
        // non-finite point is refused before it can reach the camera position.
        if (debug_mode && free_fly && std::isfinite(world.x) && std::isfinite(world.y)) {
            if (auto *driving = dynamic_cast<driver_mode *>(global_application().top_mode())) {
                driving->main_camera().position.x = world.x;
                driving->main_camera().position.z = world.y;
            }
        }
        return;
    }
    // Runs on each hovered frame that got this far, so the tooltip follows the pointer without a
    // click.
    pick(world, ImGui::IsMouseClicked(ImGuiMouseButton_Right));
}

void map_panel::pick(glm::vec2 world_xz, bool right_click) {
    if (!std::isfinite(world_xz.x) || !std::isfinite(world_xz.y)) {
        return;
    }
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // The picture fixes x and z alone, so the height is passed as NaN.
    auto const hits = map::query({world_xz.x, nan, world_xz.y}, pick_radius_per_zoom / view_.zoom);
    if (!right_click) {
        if (!hits.empty()) {
            ImGui::BeginTooltip();
            show_hover_text(*hits.begin()->second);
            ImGui::EndTooltip();
        }
        return;
    }
    // Several objects under the pointer bring up a choice, a single one opens its window at once,
    // and bare ground offers an obstacle if a track is near enough.
    if (hits.size() >= 2) {
        popups.push_back(std::make_unique<disambiguation_popup>(*this, hits));
    } else if (hits.size() == 1) {
        open_object_window(hits.begin()->second);
    } else if (auto const point = obstacle_point({world_xz.x, 0.0, world_xz.y})) {
        popups.push_back(std::make_unique<obstacle_insert_window>(*this, *point));
    }
}

void map_panel::draw_picture(int width, int height) {
    auto *region = simulation::region;
    if (region != nullptr) {
        collect_map_chunks(lists_, view_matrix_, *region, simulation::track_registry, highlights);
    } else {
        // Without a region the lists are emptied, so the chunks of a former region are not drawn;
        // the picture is still cleared and shown.
        lists_.clear();
    }
    // With no depth test the drawing order alone decides what covers what: the 1.5 wide red of an
    // occupied track lies on the 4.5 wide yellow of its path and leaves a yellow rim.
    gl::set_depth_test(false);
    auto *target = msaa_framebuffer ? msaa_framebuffer.get() : framebuffer.get();
    target->bind();
    gl::clear_colour();
    map_program->bind();
    // Drawing fills the width by height corner at row 0 of the larger target; the blit below and
    // the texture coordinates in draw_contents use the same corner.
    gl::set_viewport(0, 0, width, height);
    draw_list(lists_.sections, 1.5f, {0.5f, 0.5f, 0.5f});
    draw_list(lists_.paths, 4.5f, {0.7f, 0.7f, 0.f});
    draw_list(lists_.switches, 3.f, {0.f, 1.f, 0.f});
    draw_list(lists_.occupied, 1.5f, {1.f, 0.f, 0.f});
    draw_list(lists_.highlights, 4.f, {0.3f, 0.3f, 1.f});
    // Comes after the lists because it binds its own program, which would otherwise be used for
    // the lines.
    draw_markers(width, height);
    if (msaa_framebuffer) {
        // Resolves the samples into the texture that ImGui shows; without this step the panel
        // would not get the new picture.
        gl::framebuffer::blit(msaa_framebuffer.get(), framebuffer.get(), 0, 0, width, height, gl_colour_buffer_bit,
                              gl_colour_attachment0);
    }
    gl::framebuffer::unbind();
    gl::program::unbind();
}

void map_panel::upload_block(glm::vec3 slot) {
    gl_blocks::scene_block block;
    block.projection = view_matrix_;
    // The map borrows this member for its own values: draw_list passes the line colour in it, and
    // draw_markers the marker scale.
    block.cascade_end = slot;
    marker_buffer->upload(gl::buffer::uniform_buffer, &block, 0, block_size);
    marker_buffer->bind_base(gl::buffer::uniform_buffer, 0);
}

void map_panel::draw_list(std::vector<gfx::geometry_ref> const &list, float line_width, glm::vec3 colour) {
    // Where wide lines are unsupported, GL may raise an error for widths above 1, so the width is
    // left as it is and the lists differ by colour alone.
    if (wide_lines) {
        gl::set_line_width(line_width);
    }
    upload_block(colour);
    renderer_->Draw_Chunks(list, 0, list.size());
}

void map_panel::draw_markers(int width, int height) {
    auto *region = simulation::region;
    if (!poi_program || region == nullptr) {
        return;
    }
    // the GUI back-end binds its textures behind the cache's back
    opengl_texture::forget_unit_bindings();
    renderer_->Use_Texture_On_Unit(0, icon_texture);
    poi_program->bind();
    // a region loaded after the flag was last cleared has no marker chunk yet
    if (map::markers_dirty || region->map_markers.is_null()) {
        // Lowered before the rebuild, so a request raised while it runs is kept for the next draw.
        // If the rebuild yields no chunk, the null test tries again on the next draw.
        map::markers_dirty = false;
        region->update_map_markers();
    }
    // These are 100 pixels in clip units, where 2 units span the picture: 400 by 200 pixels give
    // 0.5 and 1. The scale thus does not depend on the panel's size or the zoom.
    upload_block({200.f / static_cast<float>(width), 200.f / static_cast<float>(height), 1.f});
    if (!region->map_markers.is_null()) {
        renderer_->Draw_Chunk(region->map_markers);
    }
}

void map_panel::draw_train_labels(glm::vec2 origin, glm::vec2 size) const {
    auto *draw_list = ImGui::GetWindowDrawList();
    ImU32 const colour = ImGui::GetColorU32(ImVec4(0.7f, 1.f, 0.7f, 1.f));
    for (auto const &label : train_labels(view_matrix_)) {
        // The label text is Windows-1250, while ImGui expects UTF-8; the extent must be measured
        // on the converted text.
        auto const text = win1250_to_utf8(label.text);
        auto const extent = ImGui::CalcTextSize(text.c_str(), text.c_str() + text.size());
        // Clip coordinates from -1 to 1 become pixels, with y flipped because the screen counts
        // downward, and half the extent centres the text. In a 400 by 200 picture, clip (0, 0.5)
        // lands 200 right of and 50 below the corner.
        ImVec2 const at(origin.x + (label.clip.x * 0.5f + 0.5f) * size.x - extent.x / 2.f,
                        origin.y + (-label.clip.y * 0.5f + 0.5f) * size.y - extent.y / 2.f);
        draw_list->AddText(at, colour, text.c_str(), text.c_str() + text.size());
    }
}

std::optional<glm::dvec3> obstacle_point(glm::dvec3 const &point) {
    auto *region = simulation::region;
    // Checked before the section index is worked out, since a non-finite coordinate has no
    // section.
    if (region == nullptr || !std::isfinite(point.x) || !std::isfinite(point.z)) {
        return std::nullopt;
    }
    // find_section: section_at would make one
    auto *section = region->find_section(scene::world_region::section_index(point));
    if (section == nullptr) {
        return std::nullopt;
    }
    glm::dvec3 const nearest(section->nearest_track_point(point));
    double const dx = nearest.x - point.x;
    double const dz = nearest.z - point.z;
    // Height plays no part in the distance. Offsets of 36 and 48 m make exactly 60 m and are
    // refused, and the negated comparison turns away a NaN track point too.
    if (!(dx * dx + dz * dz < obstacle_reach * obstacle_reach)) {
        return std::nullopt;
    }
    // The track point itself is returned, with its own height, not the point that was clicked.
    return nearest;
}

} // namespace ui
