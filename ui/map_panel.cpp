// The map panel (its picture and pointer handling are still to come).
#include "ui/map_panel.h"

#include "simulation/map_objects.h"

namespace ui {

map_panel::map_panel(std::string name, bool is_open) : ui_panel(std::move(name), is_open) {}

map_panel::~map_panel() = default;

void map_panel::draw_contents() {}

} // namespace ui
