// The driving mode's 146 default key bindings and the command fallback rows.
#include "application/driver_keyboard.h"

#include <array>

#include <GLFW/glfw3.h>

namespace {

struct default_binding {
    command_id command;
    // A GLFW key code with the modifier bits or-ed in. Command 1 stores plain GLFW_KEY_Q, which is
    // 81, and command 0 stores the same 81 with the shift bit, so the two stay distinct.
    int key;
};

// A row may combine both modifiers, as command 39 does with B. Their bits must lie outside the
// range of GLFW key codes, or a modified key would read as another key.
constexpr int shift = binding_bits::shift;
constexpr int ctrl = binding_bits::ctrl;

// Ids as in the command catalogue; the order is the insertion order.
constexpr std::array<default_binding, 146> default_bindings{{
    {0, shift | GLFW_KEY_Q},
    {1, GLFW_KEY_Q},
    {3, GLFW_KEY_KP_ADD},
    {4, shift | GLFW_KEY_KP_ADD},
    {5, GLFW_KEY_KP_SUBTRACT},
    {6, shift | GLFW_KEY_KP_SUBTRACT},
    {8, GLFW_KEY_KP_DIVIDE},
    {9, shift | GLFW_KEY_KP_DIVIDE},
    {10, GLFW_KEY_KP_MULTIPLY},
    {11, shift | GLFW_KEY_KP_MULTIPLY},
    {13, shift | GLFW_KEY_Z},
    {14, GLFW_KEY_KP_1},
    {15, shift | GLFW_KEY_KP_1},
    {16, GLFW_KEY_KP_7},
    {17, shift | GLFW_KEY_KP_7},
    {19, GLFW_KEY_KP_4},
    {23, GLFW_KEY_KP_3},
    {24, GLFW_KEY_KP_9},
    {26, GLFW_KEY_KP_DECIMAL},
    {27, GLFW_KEY_KP_6},
    {28, GLFW_KEY_KP_8},
    {29, GLFW_KEY_KP_5},
    {30, GLFW_KEY_KP_2},
    {31, ctrl | GLFW_KEY_KP_5},
    {32, GLFW_KEY_KP_0},
    {33, ctrl | GLFW_KEY_KP_3},
    {34, ctrl | GLFW_KEY_KP_9},
    {35, ctrl | GLFW_KEY_KP_6},
    {36, ctrl | GLFW_KEY_KP_4},
    {37, ctrl | GLFW_KEY_KP_1},
    {38, ctrl | GLFW_KEY_KP_7},
    {39, ctrl | shift | GLFW_KEY_B},
    {42, GLFW_KEY_KP_ENTER},
    {43, shift | GLFW_KEY_S},
    {47, GLFW_KEY_D},
    {48, GLFW_KEY_R},
    {53, ctrl | GLFW_KEY_W},
    {56, GLFW_KEY_W},
    {59, ctrl | shift | GLFW_KEY_W},
    {62, shift | GLFW_KEY_W},
    {65, shift | GLFW_KEY_H},
    {68, GLFW_KEY_F},
    {71, shift | GLFW_KEY_F},
    {74, GLFW_KEY_M},
    {77, GLFW_KEY_X},
    {80, shift | GLFW_KEY_X},
    {81, ctrl | GLFW_KEY_N},
    {82, GLFW_KEY_C},
    {85, shift | GLFW_KEY_C},
    {89, ctrl | GLFW_KEY_F},
    {92, GLFW_KEY_N},
    {96, GLFW_KEY_G},
    {97, ctrl | GLFW_KEY_Z},
    {98, ctrl | GLFW_KEY_KP_2},
    {99, ctrl | GLFW_KEY_KP_8},
    {100, shift | GLFW_KEY_B},
    {101, GLFW_KEY_B},
    {105, ctrl | shift | GLFW_KEY_H},
    {106, ctrl | GLFW_KEY_H},
    {107, shift | GLFW_KEY_L},
    {108, GLFW_KEY_SPACE},
    {110, GLFW_KEY_A},
    {111, GLFW_KEY_S},
    {112, GLFW_KEY_Z},
    {113, ctrl | GLFW_KEY_R},
    {116, GLFW_KEY_EQUAL},
    {117, GLFW_KEY_MINUS},
    {118, ctrl | shift | GLFW_KEY_PAUSE},
    {121, ctrl | shift | GLFW_KEY_R},
    {122, GLFW_KEY_BACKSPACE},
    {125, GLFW_KEY_HOME},
    {126, GLFW_KEY_END},
    {132, GLFW_KEY_LEFT},
    {133, GLFW_KEY_RIGHT},
    {134, GLFW_KEY_UP},
    {135, GLFW_KEY_DOWN},
    {136, GLFW_KEY_PAGE_UP},
    {137, GLFW_KEY_PAGE_DOWN},
    {138, GLFW_KEY_INSERT},
    {139, GLFW_KEY_DELETE},
    {140, ctrl | GLFW_KEY_INSERT},
    {141, ctrl | GLFW_KEY_DELETE},
    {142, shift | GLFW_KEY_DELETE},
    {144, GLFW_KEY_COMMA},
    {145, GLFW_KEY_PERIOD},
    {146, shift | GLFW_KEY_COMMA},
    {147, shift | GLFW_KEY_PERIOD},
    {148, ctrl | shift | GLFW_KEY_PERIOD},
    {149, ctrl | shift | GLFW_KEY_COMMA},
    {152, shift | GLFW_KEY_SLASH},
    {155, ctrl | GLFW_KEY_SLASH},
    {157, ctrl | shift | GLFW_KEY_SLASH},
    {159, GLFW_KEY_SLASH},
    {160, ctrl | GLFW_KEY_S},
    {161, ctrl | GLFW_KEY_V},
    {164, shift | GLFW_KEY_V},
    {165, GLFW_KEY_P},
    {166, GLFW_KEY_O},
    {171, ctrl | GLFW_KEY_P},
    {172, shift | GLFW_KEY_P},
    {173, shift | GLFW_KEY_O},
    {174, ctrl | shift | GLFW_KEY_O},
    {179, GLFW_KEY_H},
    {182, shift | GLFW_KEY_T},
    {183, GLFW_KEY_T},
    {184, GLFW_KEY_Y},
    {187, GLFW_KEY_I},
    {190, GLFW_KEY_U},
    {193, shift | GLFW_KEY_Y},
    {196, shift | GLFW_KEY_I},
    {199, ctrl | GLFW_KEY_Y},
    {202, ctrl | GLFW_KEY_I},
    {205, ctrl | GLFW_KEY_U},
    {208, ctrl | shift | GLFW_KEY_Y},
    {211, ctrl | shift | GLFW_KEY_I},
    {214, shift | GLFW_KEY_E},
    {215, GLFW_KEY_E},
    {216, ctrl | GLFW_KEY_L},
    {219, GLFW_KEY_L},
    {221, ctrl | GLFW_KEY_E},
    {222, GLFW_KEY_APOSTROPHE},
    {225, ctrl | GLFW_KEY_APOSTROPHE},
    {231, GLFW_KEY_SEMICOLON},
    {234, shift | GLFW_KEY_SEMICOLON},
    {237, shift | GLFW_KEY_APOSTROPHE},
    {240, GLFW_KEY_0},
    {241, GLFW_KEY_1},
    {242, GLFW_KEY_2},
    {243, GLFW_KEY_3},
    {244, GLFW_KEY_4},
    {245, GLFW_KEY_5},
    {246, GLFW_KEY_6},
    {247, GLFW_KEY_7},
    {248, GLFW_KEY_8},
    {249, GLFW_KEY_9},
    {250, GLFW_KEY_J},
    {256, shift | GLFW_KEY_N},
    {257, shift | GLFW_KEY_M},
    {258, ctrl | GLFW_KEY_M},
    {321, ctrl | GLFW_KEY_F1},
    {322, shift | GLFW_KEY_F1},
    {326, ctrl | GLFW_KEY_LEFT_BRACKET},
    {327, ctrl | GLFW_KEY_RIGHT_BRACKET},
    {328, ctrl | GLFW_KEY_TAB},
    {329, ctrl | shift | GLFW_KEY_F12},
    {331, GLFW_KEY_ESCAPE},
}};

} // namespace

// Returns true whatever load_bindings finds, so trouble with the file is not reported through this
// result.
bool driverkeyboard_input::init() {
    fill_default_bindings();
    load_bindings(); // a missing file leaves the defaults
    // Has to follow both steps above: a lookup built earlier would miss the keys taken from the
    // file.
    rebuild_lookup();
    return true;
}

void driverkeyboard_input::fill_default_bindings() {
    // Needed because try_emplace leaves an existing entry alone: without it an old binding of a
    // command would survive the refill.
    bindings.clear();
    for (auto const &row : default_bindings) {
        // The first row of a command wins, and a later row with the same id would be dropped
        // without notice. The array size is fixed at 146, so a row added without raising it fails
        // to compile.
        bindings.try_emplace(row.command, row.key);
    }
}

command_fallback_map const &command_fallbacks() {
    static command_fallback_map const fallbacks{
        {7, {3, 5}},     // mastercontrollerset: mastercontrollerincrease, mastercontrollerdecrease
        {12, {8, 10}},   // secondcontrollerset: secondcontrollerincrease, secondcontrollerdecrease
        {25, {23, 24}},  // trainbrakeset: trainbrakeincrease, trainbrakedecrease
        {18, {14, 16}},  // independentbrakeset: independentbrakeincrease, independentbrakedecrease
        {75, {74, -1}},  // linebreakeropen: linebreakertoggle
        {76, {74, -1}},  // linebreakerclose: linebreakertoggle
        {169, {165, -1}}, // pantographlowerfront: pantographtogglefront
        {170, {166, -1}}, // pantographlowerrear: pantographtogglerear
        {229, {228, -1}}, // compartmentlightsenable: compartmentlightstoggle
        {230, {228, -1}}, // compartmentlightsdisable: compartmentlightstoggle
        {251, {250, -1}}, // batteryenable: batterytoggle
        {252, {250, -1}}, // batterydisable: batterytoggle
    };
    // The map is const and lives until the program ends, so callers may keep the reference.
    return fallbacks;
}
