// The mouse's control table (control name to the commands of both buttons) and its bindings file.
#include "input/mouse_controls.h"

#include <string>

#include "core/command_catalog.h"
#include "core/logs.h"
#include "core/parser.h"
#include "input/binding_file.h"

namespace {

// Supplies the table that turns a picked control's name into a pair of commands, left button
// first, and lets a text file replace the two wheel commands. The table is rebuilt by
// fill_default_bindings from fixed rows and from numbered families generated in loops;
// load_bindings touches the wheel commands alone. Command names are resolved to ids here, so later
// clicks need just one map lookup through command_pair. An id of -1 means no command throughout.
// In init the defaults are filled first and the file is read afterwards.
constexpr char const *word_delimiters = "\n\r\t ";
// Used for the command names after the entry word. The semicolon separates here but not in
// word_delimiters, so an entry word with a semicolon attached keeps it and does not match "wheel".
constexpr char const *command_delimiters = "\n\r\t ;";

// One control and the names of its commands. The names are plain text until fill_default_bindings
// resolves them, so the build does not notice a misspelt one: find_command_id returns -1 for a
// name it doesn't know, and the button then has no command. The two commands need not be
// opposites; "brakeprofileg_sw:" selects cargo with the left button and passenger with the right.
struct control_row {
    // Becomes the map key as it stands, trailing colon included. command_pair searches for an
    // exact match, so the name the cab reports for the submodel must have the same spelling and
    // colon.
    char const *control;
    char const *left;
    // A null pointer is stored as -1. on_control_picked handles a right press that finds -1 like a
    // press beside the controls, so on such a control the right button turns the view and posts
    // nothing.
    char const *right; // null: the right button does nothing
};

// The rows named one by one; the numbered families are added by rule.
control_row const control_rows[] = {
        {"shuntmodepower:", "secondcontrollerincrease", "secondcontrollerdecrease"},
        {"dirkey:", "reverserincrease", "reverserdecrease"},
        {"manualbrake:", "manualbrakeincrease", "manualbrakedecrease"},
        {"brakeprofile_sw:", "brakeactingspeedincrease", "brakeactingspeeddecrease"},
        {"brakeprofileg_sw:", "brakeactingspeedsetcargo", "brakeactingspeedsetpassenger"},
        {"brakeprofiler_sw:", "brakeactingspeedsetrapid", "brakeactingspeedsetpassenger"},
        {"brakeopmode_sw:", "trainbrakeoperationmodeincrease", "trainbrakeoperationmodedecrease"},
        {"horn_bt:", "hornhighactivate", "hornlowactivate"},
        {"doorpermitpreset_sw:", "doorpermitpresetactivatenext", "doorpermitpresetactivateprevious"},
        {"lights_sw:", "lightspresetactivatenext", "lightspresetactivateprevious"},
        {"compressorlist_sw:", "compressorpresetactivatenext", "compressorpresetactivateprevious"},
        {"radiochannel_sw:", "radiochannelincrease", "radiochanneldecrease"},
        {"radiovolume_sw:", "radiovolumeincrease", "radiovolumedecrease"},
        {"pantselect_sw:", "pantographselectnext", "pantographselectprevious"},
        {"pantvalves_sw:", "pantographvalvesupdate", "pantographvalvesoff"},
        {"jointctrl:", "jointcontrollerset", nullptr},
        {"mainctrl:", "mastercontrollerset", nullptr},
        {"scndctrl:", "secondcontrollerset", nullptr},
        {"tempomat_sw:", "tempomattoggle", nullptr},
        {"tempomatoff_sw:", "tempomattoggle", nullptr},
        {"dirforward_bt:", "reverserforward", nullptr},
        {"dirneutral_bt:", "reverserneutral", nullptr},
        {"dirbackward_bt:", "reverserbackward", nullptr},
        {"brakectrl:", "trainbrakeset", nullptr},
        {"localbrake:", "independentbrakeset", nullptr},
        {"alarmchain:", "alarmchaintoggle", nullptr},
        {"alarmchainon:", "alarmchainenable", nullptr},
        {"alarmchainoff:", "alarmchainenable", nullptr},
        {"maxcurrent_sw:", "motoroverloadrelaythresholdtoggle", nullptr},
        {"waterpumpbreaker_sw:", "waterpumpbreakertoggle", nullptr},
        {"waterpump_sw:", "waterpumptoggle", nullptr},
        {"waterheaterbreaker_sw:", "waterheaterbreakertoggle", nullptr},
        {"waterheater_sw:", "waterheatertoggle", nullptr},
        {"fuelpump_sw:", "fuelpumptoggle", nullptr},
        {"oilpump_sw:", "oilpumptoggle", nullptr},
        {"motorblowersfront_sw:", "motorblowerstogglefront", nullptr},
        {"motorblowersrear_sw:", "motorblowerstogglerear", nullptr},
        {"motorblowersalloff_sw:", "motorblowersdisableall", nullptr},
        {"coolingfans_sw:", "coolingfanstoggle", nullptr},
        {"main_off_bt:", "linebreakeropen", nullptr},
        {"main_on_bt:", "linebreakerclose", nullptr},
        {"security_reset_bt:", "alerteracknowledge", nullptr},
        {"releaser_bt:", "independentbrakebailoff", nullptr},
        {"springbraketoggle_bt:", "springbraketoggle", nullptr},
        {"springbrakeon_bt:", "springbrakeenable", nullptr},
        {"springbrakeoff_bt:", "springbrakedisable", nullptr},
        {"epbrake_bt:", "epbrakecontroltoggle", nullptr},
        {"sand_bt:", "sandboxactivate", nullptr},
        {"antislip_bt:", "wheelspinbrakeactivate", nullptr},
        {"hornlow_bt:", "hornlowactivate", nullptr},
        {"hornhigh_bt:", "hornhighactivate", nullptr},
        {"whistle_bt:", "whistleactivate", nullptr},
        {"fuse_bt:", "motoroverloadrelayreset", nullptr},
        {"converterfuse_bt:", "converteroverloadrelayreset", nullptr},
        {"relayreset1_bt:", "universalrelayreset1", nullptr},
        {"relayreset2_bt:", "universalrelayreset2", nullptr},
        {"relayreset3_bt:", "universalrelayreset3", nullptr},
        {"stlinoff_bt:", "motorconnectorsopen", nullptr},
        {"doorleftpermit_sw:", "doorpermitleft", nullptr},
        {"doorrightpermit_sw:", "doorpermitright", nullptr},
        {"door_left_sw:", "doortoggleleft", nullptr},
        {"door_right_sw:", "doortoggleright", nullptr},
        {"doorlefton_sw:", "dooropenleft", nullptr},
        {"doorrighton_sw:", "dooropenright", nullptr},
        {"doorleftoff_sw:", "doorcloseleft", nullptr},
        {"doorrightoff_sw:", "doorcloseright", nullptr},
        {"doorallon_sw:", "dooropenall", nullptr},
        {"dooralloff_sw:", "doorcloseall", nullptr},
        {"doorstep_sw:", "doorsteptoggle", nullptr},
        {"doormode_sw:", "doormodetoggle", nullptr},
        {"mirrors_sw:", "mirrorstoggle", nullptr},
        {"departure_signal_bt:", "departureannounce", nullptr},
        {"upperlight_sw:", "headlighttoggleupper", nullptr},
        {"leftlight_sw:", "headlighttoggleleft", nullptr},
        {"rightlight_sw:", "headlighttoggleright", nullptr},
        {"dimheadlights_sw:", "headlightsdimtoggle", nullptr},
        {"leftend_sw:", "redmarkertoggleleft", nullptr},
        {"rightend_sw:", "redmarkertoggleright", nullptr},
        {"rearupperlight_sw:", "headlighttogglerearupper", nullptr},
        {"rearleftlight_sw:", "headlighttogglerearleft", nullptr},
        {"rearrightlight_sw:", "headlighttogglerearright", nullptr},
        {"rearleftend_sw:", "redmarkertogglerearleft", nullptr},
        {"rearrightend_sw:", "redmarkertogglerearright", nullptr},
        {"compressor_sw:", "compressortoggle", nullptr},
        {"compressorlocal_sw:", "compressortogglelocal", nullptr},
        {"converter_sw:", "convertertoggle", nullptr},
        {"converterlocal_sw:", "convertertogglelocal", nullptr},
        {"converteroff_sw:", "convertertoggle", nullptr},
        {"main_sw:", "linebreakertoggle", nullptr},
        {"radio_sw:", "radiotoggle", nullptr},
        {"radioon_sw:", "radioenable", nullptr},
        {"radiooff_sw:", "radiodisable", nullptr},
        {"radiochannelprev_sw:", "radiochanneldecrease", nullptr},
        {"radiochannelnext_sw:", "radiochannelincrease", nullptr},
        {"radiostop_sw:", "radiostopsend", nullptr},
        {"radiostopon_sw:", "radiostopenable", nullptr},
        {"radiostopoff_sw:", "radiostopdisable", nullptr},
        {"radiotest_sw:", "radiostoptest", nullptr},
        {"radiocall3_sw:", "radiocall3send", nullptr},
        {"radiovolumeprev_sw:", "radiovolumedecrease", nullptr},
        {"radiovolumenext_sw:", "radiovolumeincrease", nullptr},
        {"pantfront_sw:", "pantographtogglefront", nullptr},
        {"pantrear_sw:", "pantographtogglerear", nullptr},
        {"pantfrontoff_sw:", "pantographlowerfront", nullptr},
        {"pantrearoff_sw:", "pantographlowerrear", nullptr},
        {"pantalloff_sw:", "pantographlowerall", nullptr},
        {"pantselected_sw:", "pantographtoggleselected", nullptr},
        {"pantselectedoff_sw:", "pantographlowerselected", nullptr},
        {"pantcompressor_sw:", "pantographcompressoractivate", nullptr},
        {"pantcompressorvalve_sw:", "pantographcompressorvalvetoggle", nullptr},
        {"trainheating_sw:", "heatingtoggle", nullptr},
        {"signalling_sw:", "mubrakingindicatortoggle", nullptr},
        {"door_signalling_sw:", "doorlocktoggle", nullptr},
        {"nextcurrent_sw:", "mucurrentindicatorothersourceactivate", nullptr},
        {"distancecounter_sw:", "distancecounteractivate", nullptr},
        {"instrumentlight_sw:", "instrumentlighttoggle", nullptr},
        {"dashboardlight_sw:", "dashboardlighttoggle", nullptr},
        {"dashboardlighton_sw:", "dashboardlightenable", nullptr},
        {"dashboardlightoff_sw:", "dashboardlightdisable", nullptr},
        {"timetablelight_sw:", "timetablelighttoggle", nullptr},
        {"timetablelighton_sw:", "timetablelightenable", nullptr},
        {"timetablelightoff_sw:", "timetablelightdisable", nullptr},
        {"cablight_sw:", "interiorlighttoggle", nullptr},
        {"cablightdim_sw:", "interiorlightdimtoggle", nullptr},
        {"compartmentlights_sw:", "compartmentlightstoggle", nullptr},
        {"compartmentlightson_sw:", "compartmentlightsenable", nullptr},
        {"compartmentlightsoff_sw:", "compartmentlightsdisable", nullptr},
        {"battery_sw:", "batterytoggle", nullptr},
        {"batteryon_sw:", "batteryenable", nullptr},
        {"batteryoff_sw:", "batterydisable", nullptr},
        {"cabactivation_sw:", "cabactivationtoggle", nullptr},
        {"couplingdisconnect_sw:", "occupiedcarcouplingdisconnect", nullptr},
        {"couplingdisconnectback_sw:", "occupiedcarcouplingdisconnectback", nullptr},
        {"speedinc_bt:", "speedcontrolincrease", nullptr},
        {"speeddec_bt:", "speedcontroldecrease", nullptr},
        {"speedctrlpowerinc_bt:", "speedcontrolpowerincrease", nullptr},
        {"speedctrlpowerdec_bt:", "speedcontrolpowerdecrease", nullptr},
};

} // namespace

// Starts from an empty map, so calling it again gives the same table and drops entries added in
// between. The wheel commands are not part of the map and keep their values. Entries are assigned
// by key, so if a control name were listed twice the later entry would replace the earlier one,
// generated families included, as they come last.
void mouse_controls::fill_default_bindings() {
    controls.clear();
    for (auto const &row : control_rows) {
        // The null test has to come before the lookup, because the right name is absent in most
        // rows. Example: "mainctrl:" gets the id of "mastercontrollerset" on the left and -1 on
        // the right.
        controls[row.control] = {find_command_id(row.left), row.right != nullptr ? find_command_id(row.right) : -1};
    }
    // Adds a control that has a left command only. The numbered families below all go through it,
    // so a right press on any of their controls turns the view.
    auto const add = [this](std::string const &control, std::string const &command) {
        controls[control] = {find_command_id(command), -1};
    };
    // Numbers 0 to 9, two controls each, 20 entries in all. For 3 the keys are "universal3:" and
    // "speedbutton3:", bound to "generictoggle3" and "speedcontrolbutton3".
    for (int i = 0; i < 10; ++i) {
        auto const n = std::to_string(i);
        add("universal" + n + ":", "generictoggle" + n);
        add("speedbutton" + n + ":", "speedcontrolbutton" + n);
    }
    // Inverters count from 1, and 12 is included, giving 36 entries. The command is the key
    // without its "_bt:" ending: "invertertoggle12_bt:" posts "invertertoggle12". A cab with more
    // inverters needs both a higher limit here and commands of the matching names.
    for (int i = 1; i <= 12; ++i) {
        auto const n = std::to_string(i);
        add("inverterenable" + n + "_bt:", "inverterenable" + n);
        add("inverterdisable" + n + "_bt:", "inverterdisable" + n);
        add("invertertoggle" + n + "_bt:", "invertertoggle" + n);
    }
}

// Handles the file line by line, each with a parser of its own, so a bad line cannot disturb the
// next one. Values are written straight into the wheel members; what a line does not replace stays
// as it was, and with several wheel lines the last valid name for a direction wins. The result is
// that of read_binding_lines and tells nothing about whether the names were valid.
bool mouse_controls::load_bindings() {
    return input::read_binding_lines("zq41_input-mouse.ini", [this](std::string const &line) {
        cParser words(line, cParser::source_kind::text);
        auto const entry = words.next_token(true, word_delimiters);
        // Other entries are skipped without a log message. Bindings of cab controls therefore
        // cannot be changed from this file; they come from the table above.
        if (entry != "wheel") {
            return;
        }
        // The order of the names on the line decides their meaning: the first is for scrolling up,
        // the second for scrolling down. Further names are not read.
        for (command_id *slot : {&wheel_up_command, &wheel_down_command}) {
            auto const name = words.next_token(true, command_delimiters);
            if (name.empty()) {
                // Reached when the line ends early. With a single valid name the up command has
                // already been replaced by then, while the down command keeps its previous value.
                write_log_str("Mouse binding for " + entry + " didn't specify associated command(s)",
                              log_types::generic);
                // Leaves the callback for this line only; the reader's remaining lines are still
                // its own business.
                return;
            }
            auto const command = find_command_id(name);
            if (command == -1) {
                write_log_str("Mouse binding for " + entry + " specified unknown command, \"" + name + "\"",
                              log_types::generic);
                // An unknown name uses up its place in the line. With a bad first name and a good
                // second one, scrolling up keeps its old command and the second name still goes to
                // scrolling down, not up.
                continue;
            }
            *slot = command;
        }
    });
}
