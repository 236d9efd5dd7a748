// The click windows the map opens over its objects; each posts simulation commands only.
#pragma once

#include <glm/vec3.hpp>

#include "ui/map_query.h"
#include "ui/popup.h"

namespace ui {

class map_panel;

// One button per hit, nearest first; a click opens that object's window.
class disambiguation_popup : public popup {
public:
    disambiguation_popup(map_panel &parent, map::hit_set hits);

protected:
    void draw_content() override;

private:
    map::hit_set hits_;
};

// The obstacle bank's entries, offered for insertion at a track point.
class obstacle_insert_window : public popup {
public:
    obstacle_insert_window(map_panel &parent, glm::dvec3 point);

protected:
    void draw_content() override;

private:
    glm::dvec3 point_;
};

// The tooltip for the object under the pointer, inside an open tooltip.
void show_hover_text(map::map_object const &object);

} // namespace ui
