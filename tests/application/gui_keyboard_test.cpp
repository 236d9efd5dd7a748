// The driving keyboard defaults, the key road into the command bus, key hints and the input members' first state.
#include <memory>
#include <set>
#include <string>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "application/driver_keyboard.h"
#include "application/driver_mode.h"
#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/key_names.h"
#include "tests/core/test_support.h"

namespace {

using test_support::scratch_directory;
using test_support::working_directory;

// A fresh keyboard after init, in a working directory without a binding file.
class driving_keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        // The command bus is shared by the whole process, so commands left by earlier tests are
        // taken out before any are counted.
        global_command_bus().take_pending();
        ASSERT_TRUE(keyboard_.init());
    }
    void TearDown() override {
        // The cab belongs to the test body and is already destroyed at this point, so the global
        // pointer to it must be cleared.
        simulation::player_cab = nullptr;
        // A case may end with shift and ctrl still held, as keys_post_their_default_commands does.
        // Without these releases the next case's plain keys would be read as modified ones.
        keyboard_.on_key_event(GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE);
        keyboard_.on_key_event(GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE);
        // the key table is the process's: a key left pressed would move a later case's camera
        keyboard_input::key_states = {};
    }

    // working_ takes its path from scratch_, so scratch_ has to be declared first. Destruction
    // runs in reverse, so working_ is undone before scratch_ goes.
    scratch_directory scratch_;
    working_directory working_{scratch_.path()};
    driverkeyboard_input keyboard_;
};

// The key words of a binding key as the binding file writes them: "ctrl ", "shift ", the name.
std::string binding_words(int binding_key) {
    // The two bits are tested in a fixed order, so a key with both gives "ctrl shift b" and not
    // "shift ctrl b". The table below is written in that order.
    std::string words;
    if (binding_key & binding_bits::ctrl) {
        words += "ctrl ";
    }
    if (binding_key & binding_bits::shift) {
        words += "shift ";
    }
    // key_name() receives the key with its modifier bits still set and is expected to return just
    // the plain name: "q" for shift q.
    return words + std::string(key_name(binding_key));
}

TEST_F(driving_keyboard, defaults_match_the_catalogue_and_name_every_key) {
    struct row {
        // Held next to the name and checked against the catalogue, so a renumbered or renamed
        // command shows up even when its key did not change.
        command_id id;
        char const *command;
        char const *keys;
    };
    // Every default binding with its id, catalogue name and key words. Changing a default key, or
    // the number or name of a bound command, needs the same change here. Ids left out have no
    // default key; 2, 7 and 75 are such ids, and the key-hint test makes use of them.
    static row const rows[] = {
        {0, "aidriverenable", "shift q"}, {1, "aidriverdisable", "q"},
        {3, "mastercontrollerincrease", "num_+"}, {4, "mastercontrollerincreasefast", "shift num_+"},
        {5, "mastercontrollerdecrease", "num_-"}, {6, "mastercontrollerdecreasefast", "shift num_-"},
        {8, "secondcontrollerincrease", "num_/"}, {9, "secondcontrollerincreasefast", "shift num_/"},
        {10, "secondcontrollerdecrease", "num_*"}, {11, "secondcontrollerdecreasefast", "shift num_*"},
        {13, "mucurrentindicatorothersourceactivate", "shift z"}, {14, "independentbrakeincrease", "num_1"},
        {15, "independentbrakeincreasefast", "shift num_1"}, {16, "independentbrakedecrease", "num_7"},
        {17, "independentbrakedecreasefast", "shift num_7"}, {19, "independentbrakebailoff", "num_4"},
        {23, "trainbrakeincrease", "num_3"}, {24, "trainbrakedecrease", "num_9"},
        {26, "trainbrakecharging", "num_."}, {27, "trainbrakerelease", "num_6"},
        {28, "trainbrakefirstservice", "num_8"}, {29, "trainbrakeservice", "num_5"},
        {30, "trainbrakefullservice", "num_2"}, {31, "trainbrakehandleoff", "ctrl num_5"},
        {32, "trainbrakeemergency", "num_0"}, {33, "trainbrakebasepressureincrease", "ctrl num_3"},
        {34, "trainbrakebasepressuredecrease", "ctrl num_9"}, {35, "trainbrakebasepressurereset", "ctrl num_6"},
        {36, "trainbrakeoperationtoggle", "ctrl num_4"}, {37, "manualbrakeincrease", "ctrl num_1"},
        {38, "manualbrakedecrease", "ctrl num_7"}, {39, "alarmchaintoggle", "ctrl shift b"},
        {42, "wheelspinbrakeactivate", "num_enter"}, {43, "sandboxactivate", "shift s"},
        {47, "reverserincrease", "d"}, {48, "reverserdecrease", "r"},
        {53, "waterpumpbreakertoggle", "ctrl w"}, {56, "waterpumptoggle", "w"},
        {59, "waterheaterbreakertoggle", "ctrl shift w"}, {62, "waterheatertoggle", "shift w"},
        {65, "watercircuitslinktoggle", "shift h"}, {68, "fuelpumptoggle", "f"},
        {71, "oilpumptoggle", "shift f"}, {74, "linebreakertoggle", "m"},
        {77, "convertertoggle", "x"}, {80, "convertertogglelocal", "shift x"},
        {81, "converteroverloadrelayreset", "ctrl n"}, {82, "compressortoggle", "c"},
        {85, "compressortogglelocal", "shift c"}, {89, "motoroverloadrelaythresholdtoggle", "ctrl f"},
        {92, "motoroverloadrelayreset", "n"}, {96, "notchingrelaytoggle", "g"},
        {97, "epbrakecontroltoggle", "ctrl z"}, {98, "trainbrakeoperationmodeincrease", "ctrl num_2"},
        {99, "trainbrakeoperationmodedecrease", "ctrl num_8"}, {100, "brakeactingspeedincrease", "shift b"},
        {101, "brakeactingspeeddecrease", "b"}, {105, "brakeloadcompensationincrease", "ctrl shift h"},
        {106, "brakeloadcompensationdecrease", "ctrl h"}, {107, "mubrakingindicatortoggle", "shift l"},
        {108, "alerteracknowledge", "space"}, {110, "hornlowactivate", "a"},
        {111, "hornhighactivate", "s"}, {112, "whistleactivate", "z"},
        {113, "radiotoggle", "ctrl r"}, {116, "radiochannelincrease", "="},
        {117, "radiochanneldecrease", "-"}, {118, "radiostopsend", "ctrl shift pause"},
        {121, "radiostoptest", "ctrl shift r"}, {122, "radiocall3send", "backspace"},
        {125, "cabchangeforward", "home"}, {126, "cabchangebackward", "end"},
        {132, "moveleft", "left"}, {133, "moveright", "right"},
        {134, "moveforward", "up"}, {135, "moveback", "down"},
        {136, "moveup", "page_up"}, {137, "movedown", "page_down"},
        {138, "nearestcarcouplingincrease", "insert"}, {139, "nearestcarcouplingdisconnect", "delete"},
        {140, "nearestcarcoupleradapterattach", "ctrl insert"}, {141, "nearestcarcoupleradapterremove", "ctrl delete"},
        {142, "occupiedcarcouplingdisconnect", "shift delete"}, {144, "doortoggleleft", ","},
        {145, "doortoggleright", "."}, {146, "doorpermitleft", "shift ,"},
        {147, "doorpermitright", "shift ."}, {148, "doorpermitpresetactivatenext", "ctrl shift ."},
        {149, "doorpermitpresetactivateprevious", "ctrl shift ,"}, {152, "dooropenall", "shift /"},
        {155, "doorcloseall", "ctrl /"}, {157, "doormodetoggle", "ctrl shift /"},
        {159, "departureannounce", "/"}, {160, "doorlocktoggle", "ctrl s"},
        {161, "pantographcompressorvalvetoggle", "ctrl v"}, {164, "pantographcompressoractivate", "shift v"},
        {165, "pantographtogglefront", "p"}, {166, "pantographtogglerear", "o"},
        {171, "pantographlowerall", "ctrl p"}, {172, "pantographselectnext", "shift p"},
        {173, "pantographselectprevious", "shift o"}, {174, "pantographtoggleselected", "ctrl shift o"},
        {179, "heatingtoggle", "h"}, {182, "lightspresetactivatenext", "shift t"},
        {183, "lightspresetactivateprevious", "t"}, {184, "headlighttoggleleft", "y"},
        {187, "headlighttoggleright", "i"}, {190, "headlighttoggleupper", "u"},
        {193, "redmarkertoggleleft", "shift y"}, {196, "redmarkertoggleright", "shift i"},
        {199, "headlighttogglerearleft", "ctrl y"}, {202, "headlighttogglerearright", "ctrl i"},
        {205, "headlighttogglerearupper", "ctrl u"}, {208, "redmarkertogglerearleft", "ctrl shift y"},
        {211, "redmarkertogglerearright", "ctrl shift i"}, {214, "redmarkerstoggle", "shift e"},
        {215, "endsignalstoggle", "e"}, {216, "headlightsdimtoggle", "ctrl l"},
        {219, "motorconnectorsopen", "l"}, {221, "motordisconnect", "ctrl e"},
        {222, "interiorlighttoggle", "'"}, {225, "interiorlightdimtoggle", "ctrl '"},
        {231, "instrumentlighttoggle", ";"}, {234, "dashboardlighttoggle", "shift ;"},
        {237, "timetablelighttoggle", "shift '"}, {240, "generictoggle0", "0"},
        {241, "generictoggle1", "1"}, {242, "generictoggle2", "2"},
        {243, "generictoggle3", "3"}, {244, "generictoggle4", "4"},
        {245, "generictoggle5", "5"}, {246, "generictoggle6", "6"},
        {247, "generictoggle7", "7"}, {248, "generictoggle8", "8"},
        {249, "generictoggle9", "9"}, {250, "batterytoggle", "j"},
        {256, "motorblowerstogglefront", "shift n"}, {257, "motorblowerstogglerear", "shift m"},
        {258, "motorblowersdisableall", "ctrl m"}, {321, "timejumplarge", "ctrl f1"},
        {322, "timejumpsmall", "shift f1"}, {326, "vehiclemoveforwards", "ctrl ["},
        {327, "vehiclemovebackwards", "ctrl ]"}, {328, "vehicleboost", "ctrl tab"},
        {329, "debugtoggle", "ctrl shift f12"}, {331, "pausetoggle", "esc"},
    };
    ASSERT_EQ(std::size(rows), 146u);
    // The rows have distinct ids and are as many as the bindings, so once every row is found below
    // there can be no binding that the table lacks.
    ASSERT_EQ(keyboard_.bindings.size(), 146u);
    // Collects each key together with its modifier bits. Ending with as many entries as there are
    // bindings proves that no two commands share a combination, while "q" and "shift q" count as
    // two.
    std::set<int> keys;
    for (auto const &[command, key] : keyboard_.bindings) {
        keys.insert(key);
        // A key without a name would leave a blank in hints and in the words compared below.
        EXPECT_FALSE(key_name(key).empty()) << "command " << command;
    }
    EXPECT_EQ(keys.size(), 146u);
    for (auto const &expected : rows) {
        EXPECT_EQ(find_command_id(expected.command), expected.id) << expected.command;
        auto const found = keyboard_.bindings.find(expected.id);
        // An assertion and not an expectation, because the iterator is dereferenced on the next
        // line.
        ASSERT_NE(found, keyboard_.bindings.end()) << expected.command;
        EXPECT_EQ(binding_words(found->second), expected.keys) << expected.command;
    }
}

TEST_F(driving_keyboard, keys_post_their_default_commands) {
    auto cab = std::make_unique<TDriverCab>();
    simulation::player_cab = cab.get();
    // A vehicle's commands are addressed by the vehicle kind plus the cab's network id, so this is
    // the key under which the player's commands are looked up below.
    command_recipient const player = recipient_kind::vehicle + cab->NetworkId();

    // Escape is bound to pausetoggle, which goes to the simulation and not to the vehicle, so it
    // ends up under a different recipient.
    EXPECT_TRUE(keyboard_.on_key_event(GLFW_KEY_ESCAPE, GLFW_PRESS));
    EXPECT_FALSE(keyboard_.on_key_event(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS)); // no modifier bits of its own
    EXPECT_TRUE(keyboard_.on_key_event(GLFW_KEY_Q, GLFW_PRESS));
    // The release is posted as well as the press. Shift is still held, so it maps to the same
    // command as the press did.
    EXPECT_TRUE(keyboard_.on_key_event(GLFW_KEY_Q, GLFW_RELEASE));
    EXPECT_FALSE(keyboard_.on_key_event(GLFW_KEY_LEFT_CONTROL, GLFW_PRESS));
    // Shift was never released, so with ctrl added this is ctrl shift b, command 39, and not plain
    // b, which is 101.
    EXPECT_TRUE(keyboard_.on_key_event(GLFW_KEY_B, GLFW_PRESS));
    // GLFW reports keys it does not know as -1, and such an event must not be taken or post
    // anything.
    EXPECT_FALSE(keyboard_.on_key_event(-1, GLFW_PRESS));

    auto pending = global_command_bus().take_pending();
    ASSERT_EQ(pending[recipient_kind::simulation].size(), 1u);
    EXPECT_EQ(pending[recipient_kind::simulation][0].command, 331);
    auto const &vehicle = pending[player];
    // Press and release of q plus the press of b make three; the modifier presses add nothing of
    // their own.
    ASSERT_EQ(vehicle.size(), 3u);
    // Command 0 is bound to shift q, while plain q would have given 1, so this also proves that
    // the shift press was remembered.
    EXPECT_EQ(vehicle[0].command, 0); // shift q
    EXPECT_EQ(vehicle[0].action, GLFW_PRESS);
    EXPECT_EQ(vehicle[1].command, 0);
    EXPECT_EQ(vehicle[1].action, GLFW_RELEASE);
    EXPECT_EQ(vehicle[2].command, 39); // ctrl shift b
}

TEST_F(driving_keyboard, camera_movement_keys_are_taken_without_posting) {
    struct row {
        int key;
        char const *command;
    };
    for (auto const &[key, command] : {row{GLFW_KEY_LEFT, "moveleft"}, row{GLFW_KEY_RIGHT, "moveright"},
                                       row{GLFW_KEY_UP, "moveforward"}, row{GLFW_KEY_DOWN, "moveback"},
                                       row{GLFW_KEY_PAGE_UP, "moveup"}, row{GLFW_KEY_PAGE_DOWN, "movedown"}}) {
        // Confirms first that the key is really the command's default, so that the press below
        // tests a bound key and not a stray one.
        EXPECT_EQ(keyboard_.binding_text(find_command_id(command)), key_name(key)) << command;
        // The press counts as handled, yet the bus stays empty. A camera key has its effect
        // through the pressed state in the key table, which is why TearDown() clears that table.
        EXPECT_TRUE(keyboard_.on_key_event(key, GLFW_PRESS)) << command;
    }
    EXPECT_TRUE(global_command_bus().take_pending().empty());
}

TEST_F(driving_keyboard, key_hints_of_cab_controls) {
    driver_mode mode;
    ASSERT_TRUE(mode.init());
    // Maps a cab control's name to its two command ids, with -1 for no command. The entries are
    // written straight into the map, so no cab model is needed.
    auto &controls = mode.mouse().controls;
    controls["mainctrl:"] = {3, 5};        // mastercontrollerincrease, mastercontrollerdecrease
    // Command 7 has no key of its own, so its fallback row supplies commands 3 and 5 and the hint
    // reads like that of "mainctrl:".
    controls["mainset:"] = {7, -1};        // mastercontrollerset, through its fallback row
    // Traced through: 75 is unbound, its fallback is linebreakertoggle with -1 as second, and 74
    // is bound to m, which gives the single hint [m].
    controls["main_off_bt:"] = {75, -1};   // linebreakeropen, whose fallback has no second command
    controls["joint:"] = {2, -1};          // jointcontrollerset: unbound, no fallback
    // The hint writes its modifiers in capitals with SHIFT first, unlike the "ctrl shift b" of the
    // binding words.
    controls["alarm:"] = {39, -1};         // alarmchaintoggle
    // A missing first command must not suppress the hint for the second one.
    controls["second_only:"] = {-1, 5};

    struct row {
        char const *control;
        char const *expected;
    };
    // A control that is not in the map, like one whose commands have no key, gets the plain label
    // without empty brackets.
    for (auto const &[control, expected] :
         {row{"mainctrl:", "Lever [num_+] [num_-]"}, row{"mainset:", "Lever [num_+] [num_-]"},
          row{"main_off_bt:", "Lever [m]"}, row{"joint:", "Lever"}, row{"alarm:", "Lever [SHIFT CTRL b]"},
          row{"second_only:", "Lever [num_-]"}, row{"unknown:", "Lever"}}) {
        EXPECT_EQ(mode.control_tooltip("Lever", control), expected) << control;
    }
    // An id without a fallback row gives a pair of -1, and so does -1 itself, so callers can pass
    // an absent command without testing it first.
    EXPECT_EQ(driver_mode::fallback_pair(-1), command_pair(-1, -1));
    EXPECT_EQ(driver_mode::fallback_pair(2), command_pair(-1, -1));
    EXPECT_EQ(mode.keyboard().binding_text(-1), "");
}

TEST(command_fallback_rows, name_the_catalogue_commands) {
    struct row {
        char const *command;
        char const *first;
        char const *second; // null: none
    };
    // Commands that set a state, with the stepping or toggling commands whose keys stand in for
    // them in hints. A fallback does not guarantee a hint: compartmentlightstoggle has no row
    // among the default bindings above.
    static row const rows[] = {
        {"mastercontrollerset", "mastercontrollerincrease", "mastercontrollerdecrease"},
        {"secondcontrollerset", "secondcontrollerincrease", "secondcontrollerdecrease"},
        {"trainbrakeset", "trainbrakeincrease", "trainbrakedecrease"},
        {"independentbrakeset", "independentbrakeincrease", "independentbrakedecrease"},
        {"linebreakeropen", "linebreakertoggle", nullptr},
        {"linebreakerclose", "linebreakertoggle", nullptr},
        {"pantographlowerfront", "pantographtogglefront", nullptr},
        {"pantographlowerrear", "pantographtogglerear", nullptr},
        {"compartmentlightsenable", "compartmentlightstoggle", nullptr},
        {"compartmentlightsdisable", "compartmentlightstoggle", nullptr},
        {"batteryenable", "batterytoggle", nullptr},
        {"batterydisable", "batterytoggle", nullptr},
    };
    auto const &fallbacks = command_fallbacks();
    // Equal sizes, together with the lookups below, rule out fallback rows that are not listed
    // here.
    EXPECT_EQ(fallbacks.size(), std::size(rows));
    for (auto const &expected : rows) {
        auto const found = fallbacks.find(find_command_id(expected.command));
        ASSERT_NE(found, fallbacks.end()) << expected.command;
        EXPECT_EQ(found->second.first, find_command_id(expected.first)) << expected.command;
        // A null name expects -1, the same value that marks an absent command in a control's pair.
        // For linebreakeropen the pair is therefore linebreakertoggle and -1.
        EXPECT_EQ(found->second.second, expected.second ? find_command_id(expected.second) : -1) << expected.command;
    }
}

TEST(driving_input_devices, start_in_their_initial_state) {
    // Checked straight after construction, without any init call or loaded cab, so these values
    // have to come from the members themselves.
    mouse_controls mouse;
    EXPECT_EQ(mouse.wheel_up_command, find_command_id("mastercontrollerincrease"));
    EXPECT_EQ(mouse.wheel_down_command, find_command_id("mastercontrollerdecrease"));
    // No control has been added yet, so any name at all yields the pair that means no command.
    EXPECT_EQ(mouse.command_pair("anything:"), mouse_controls::command_pair_type(-1, -1));
    gamepad_controls gamepad;
    EXPECT_FLOAT_EQ(gamepad.dead_zone, 0.15f);
    // GLFW numbers joysticks from 0, so -1 cannot be mistaken for the first device.
    EXPECT_EQ(gamepad.joystick, -1);
}

} // namespace
