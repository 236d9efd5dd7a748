// The scenery editor's default movement keys.
#include "editor/editor_keyboard.h"

#include <array>

#include <GLFW/glfw3.h>

namespace {

// Ties six fixed command ids to the arrow and page keys; init copies the table into the bindings
// and only then rebuilds the lookup, so that the lookup matches the keys just inserted.
struct default_binding {
    command_id command;
    int key;
};

// moveleft, moveright, moveforward, moveback, moveup, movedown
constexpr std::array<default_binding, 6> default_bindings{{
    {132, GLFW_KEY_LEFT},
    {133, GLFW_KEY_RIGHT},
    {134, GLFW_KEY_UP},
    {135, GLFW_KEY_DOWN},
    {136, GLFW_KEY_PAGE_UP},
    {137, GLFW_KEY_PAGE_DOWN},
}};

} // namespace

bool editorkeyboard_input::init() {
    fill_default_bindings();
    rebuild_lookup();
    return true;
}

void editorkeyboard_input::fill_default_bindings() {
    bindings.clear();
    for (auto const &row : default_bindings) {
        bindings.try_emplace(row.command, row.key);
    }
}
