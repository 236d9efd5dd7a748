// The driving mode's top-down map: the scenery drawn into a picture of its own, panned, zoomed and
// clicked to open the windows of the objects on it. Works with the modern renderer only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "application/ui_panel.h"
#include "resources/resource_refs.h"
#include "ui/map_drawing.h"
#include "ui/map_view.h"

class TTrack;
class opengl_texture;
class opengl33_renderer;

namespace gl {
class buffer;
class framebuffer;
class program;
class renderbuffer;
} // namespace gl

namespace map {
class map_object;
}

namespace ui {

class map_panel : public ui_panel {
public:
    map_panel(std::string name, bool is_open);
    ~map_panel() override;

    void draw_contents() override;

    // The window that fits the object's kind, appended to the popups; nothing for another kind.
    void open_object_window(std::shared_ptr<map::map_object> const &object);

    // {switch track, branch 1} pairs drawn over the next picture; the switch window fills it.
    std::vector<std::pair<TTrack *, bool>> highlights;

    static constexpr int fb_size = 1024; // edge of the square off-screen picture, pixels

    // Read-only views for the tests.
    bool initialised() const { return initialised_; }
    // The last shown picture: screen x, y (top-left), width, height.
    glm::vec4 picture_rectangle() const { return picture_; }
    map_view const &view() const { return view_; }
    glm::mat4 const &view_matrix() const { return view_matrix_; }
    map_chunk_lists const &chunk_lists() const { return lists_; }
    opengl_texture const *picture_texture() const { return colour_texture.get(); }

private:
    bool create_gl_objects(opengl33_renderer &renderer);
    void draw_controls();
    // The follow modes' centre and heading; the pan mode keeps its offsets and north.
    glm::vec2 follow_heading();
    void draw_picture(int width, int height);
    void draw_list(std::vector<gfx::geometry_ref> const &list, float line_width, glm::vec3 colour);
    void draw_markers(int width, int height);
    void draw_train_labels(glm::vec2 origin, glm::vec2 size) const;
    void handle_pointer(glm::vec2 size);
    void pick(glm::vec2 world_xz, bool right_click);
    void upload_block(glm::vec3 slot);

    opengl33_renderer *renderer_ = nullptr;
    std::unique_ptr<gl::program> map_program;
    std::unique_ptr<gl::program> poi_program;
    std::unique_ptr<gl::framebuffer> msaa_framebuffer;
    std::unique_ptr<gl::renderbuffer> msaa_colour;
    texture_ref icon_texture = 0;
    std::unique_ptr<gl::framebuffer> framebuffer;
    std::unique_ptr<opengl_texture> colour_texture;
    std::unique_ptr<gl::buffer> marker_buffer;
    glm::mat4 view_matrix_{1.f};
    bool wide_lines = false;
    map_view view_;
    bool initialised_ = false;
    map_chunk_lists lists_;
    glm::vec4 picture_{0.f};
};

// Where a right click on bare ground offers an obstacle: the nearest track point of an existing
// section, less than 60 m away horizontally; nothing for NaN, no section or a point too far.
std::optional<glm::dvec3> obstacle_point(glm::dvec3 const &point);

} // namespace ui
