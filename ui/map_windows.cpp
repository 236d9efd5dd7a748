// The map's click windows (their contents are still to come).
#include "ui/map_windows.h"

#include <imgui.h>

#include "ui/map_panel.h"

namespace ui {

disambiguation_popup::disambiguation_popup(map_panel &parent, map::hit_set hits)
    : popup(parent), hits_(std::move(hits)) {}

void disambiguation_popup::draw_content() {}

obstacle_insert_window::obstacle_insert_window(map_panel &parent, glm::dvec3 point) : popup(parent), point_(point) {}

void obstacle_insert_window::draw_content() {}

void show_hover_text(map::map_object const &object) { ImGui::TextUnformatted(object.name.c_str()); }

void map_panel::open_object_window(std::shared_ptr<map::map_object> const & /*object*/) {}

} // namespace ui
