// The vehicle parameters thumbnail: a side and front picture of a locomotive with its device states as labels.
#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <imgui.h>

class TVehiclePhysics;

namespace ui {

// One label, placed in the picture's own 512 x 118 frame.
struct thumbnail_label {
    std::string text;
    glm::vec2 place{0.f}; // centre; x = -1 continues the line after the previous label
    glm::vec3 colour{1.f};
};

// The labels of the states that hold, in drawing order.
std::vector<thumbnail_label> thumbnail_labels(TVehiclePhysics const &physics);
// White on a dark colour, black on a light one.
glm::vec3 label_text_colour(glm::vec3 const &colour);
// The picture across the available width, aspect kept, with the labels over it, in a child region "mini".
void draw_vehicle_thumbnail(ImTextureID image, glm::ivec2 texture_size, std::vector<thumbnail_label> const &labels);

} // namespace ui
