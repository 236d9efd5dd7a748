// The cab definition reader: section choice, box and viewer entries, the cab model entry, screens.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "cab_definition_support.h"
#include "gfx/null_renderer.h"
#include "core/settings.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "scripting/python_screen_viewer.h"
#include "scripting/python_value_set.h"
#include "vehicle/dynamic_object.h"

namespace {

// Writes short cab definitions into the appearance file of type "t", has the cab read them through
// load() and checks what the cab, the vehicle and the log hold afterwards. The first group covers
// the choice of section, the box, the viewer entries, the model entry and failing input; the
// second covers the Python screens. The cab and the vehicle outlive a single read, so a test can
// load twice to see what a new read replaces and what it keeps. Global settings are changed before
// the read they should affect. Where a screen or control is wanted, the model entry stands ahead
// of it in the text, since reading that entry clears the controls bound before it.
class cab_definition : public cab_test::cab_definition_test {};
class cab_screens : public cab_test::cab_definition_test {};

// Radians per degree, in float on purpose: the expected angles are float products, and the same
// product worked out in double would differ by more than EXPECT_DOUBLE_EQ allows.
constexpr float degree = 0.017453292f;

TEST_F(cab_definition, occupied_cab_value_chooses_the_section) {
    struct row {
        int occupied;
        int active;
        double x1;
    };
    // The first box number differs in each section (1, 2, 3), so the x of the low corner tells
    // which section was read.
    std::string const file = "cab1definition: 1 0 0 1 2 -1\n"
                             "cab2definition: 2 0 0 1 2 -1\n"
                             "cab0definition: 3 0 0 1 2 -1\n";
    // Occupied cab 1 takes section 1, -1 takes section 2 and 0 takes section 0. The value 5 has no
    // section of its own and ends up in section 0 as well.
    for (auto const [occupied, active, x1] : {row{1, 1, 1.0}, row{-1, 2, 2.0}, row{0, 0, 3.0}, row{5, 0, 3.0}}) {
        SCOPED_TRACE(occupied);
        // A fresh cab per row keeps a box or a started flag from an earlier row from satisfying
        // the checks.
        cab = bound_cab(loco);
        ASSERT_TRUE(load(file, occupied));
        EXPECT_EQ(cab->active_cab, active);
        EXPECT_EQ(cab->ends[active].low.x, x1);
        EXPECT_TRUE(cab->ends[active].enabled);
        EXPECT_TRUE(cab->started);
    }
}

TEST_F(cab_definition, cab_light_values_are_skipped_before_the_box) {
    // The light entry takes nine values, 1 to 9, and the box begins at -1. Skipping one too few
    // would make 9 the first box number. The box's middle is (0, 1, 2.5), so the radio a metre
    // above it comes to (0, 2, 2.5).
    ASSERT_TRUE(load("cab1definition: cablight: 1 2 3 4 5 6 7 8 9 -1 0 2 1 2 3\n", 1));
    EXPECT_EQ(cab->ends[1].low, glm::dvec3(-1.0, 0.0, 2.0));
    EXPECT_EQ(cab->ends[1].high, glm::dvec3(1.0, 2.0, 3.0));
    // no "i-radio:" lamp: the radio sits at the cab centre, a metre above the box's middle
    EXPECT_EQ(cab->radio_position, glm::vec3(0.f, 2.f, 2.5f));
}

TEST_F(cab_definition, radio_sits_at_its_lamp) {
    ASSERT_TRUE(load("cab1definition: -1 0 2 1 2 3 cab1model: cab.t3d i-radio: radio\n", 1));
    // A lamp without a position would make the next comparison meaningless, so the test stops here
    // if the lamp sits at the origin.
    ASSERT_NE(cab->i_radio.Position(), glm::vec3(0.f));
    EXPECT_EQ(cab->radio_position, cab->i_radio.Position());
}

TEST_F(cab_definition, all_zero_box_puts_the_centre_a_metre_up) {
    ASSERT_TRUE(load("cab1definition: 0 0 0 0 0 0\n", 1));
    EXPECT_EQ(cab->radio_position, glm::vec3(0.f, 1.f, 0.f));
}

TEST_F(cab_definition, viewer_angles_come_from_the_angle_entry_or_stay_zero) {
    // Angles left over from an earlier read are planted here, since a section without an angle
    // entry has to reset them to zero.
    cab->viewer_angles = {0.3, 0.4, 0.0};
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1\n", 1));
    EXPECT_EQ(cab->viewer_angles, glm::dvec3(0.0));

    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1 driver1angle: 10 -20\n", 1));
    // the second number is the pitch, the first the yaw
    EXPECT_DOUBLE_EQ(cab->viewer_angles.x, -20.f * degree);
    EXPECT_DOUBLE_EQ(cab->viewer_angles.y, 10.f * degree);
    // The saved angles get the same values as the current ones.
    EXPECT_EQ(cab->saved_viewer_angles, cab->viewer_angles);
}

TEST_F(cab_definition, standing_and_seated_head_positions) {
    // An occupied value of -1 picks section 2, and the viewer keys carry that section's number:
    // driver2pos, not driver1pos.
    ASSERT_TRUE(load("cab2definition: 0 0 0 1 2 1 driver2pos: 0.5 2 3\n", -1));
    EXPECT_EQ(cab->viewer_offset, glm::dvec3(0.5, 2.0, 3.0));
    // Without a seated entry, the saved offset takes over the standing position.
    EXPECT_EQ(cab->saved_viewer_offset, glm::dvec3(0.5, 2.0, 3.0));

    ASSERT_TRUE(load("cab2definition: 0 0 0 1 2 1 driver2pos: 0.5 2 3 driver2sitpos: 0.4 1.5 2.5\n", -1));
    EXPECT_EQ(cab->viewer_offset, glm::dvec3(0.5, 2.0, 3.0));
    // With a seated entry the two offsets part: the viewer starts at the standing position and the
    // seated one waits in the saved offset.
    EXPECT_EQ(cab->saved_viewer_offset, glm::dvec3(0.4, 1.5, 2.5));
}

TEST_F(cab_definition, model_entry_loads_the_cab_model_or_takes_none) {
    loco->CabModel = nullptr;
    // The file text holds a single backslash in front of the name. The reader copes with it and
    // arrives at the same model as for the plain name.
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1 cab1model: \\cab.t3d\n", 1));
    ASSERT_NE(loco->CabModel, nullptr);
    EXPECT_EQ(loco->CabModel, cab_model());
    auto *const loaded = loco->CabModel;
    // The load leaves the texture directory at its usual value, so later reads of other textures
    // are not led elsewhere.
    EXPECT_EQ(global_settings().textures_directory, "textures/");

    // a model that fails to load keeps the one before
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1 cab1model: missing.t3d\n", 1));
    EXPECT_EQ(loco->CabModel, loaded);

    // The word "none" works differently per section: cab 1 gets the vehicle's own Model as its cab
    // model, while cab 2 is left with a null pointer that users of CabModel have to expect.
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1 cab1model: none\n", 1));
    EXPECT_EQ(loco->CabModel, loco->Model);
    ASSERT_TRUE(load("cab2definition: 0 0 0 1 2 1 cab2model: none\n", -1));
    EXPECT_EQ(loco->CabModel, nullptr);
}

TEST_F(cab_definition, model_entry_clears_the_controls_read_before_it) {
    // The order of entries matters: the control named ahead of the model entry is unbound again
    // when that entry is read. The second load puts the model first and keeps the control.
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1 mainctrl: mainctrl rot 45 0 0 cab1model: cab.t3d\n", 1));
    EXPECT_EQ(cab->mainctrl.SubModel, nullptr);
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1 cab1model: cab.t3d mainctrl: mainctrl rot 45 0 0\n", 1));
    EXPECT_EQ(cab->mainctrl.SubModel, submodel(cab_model(), "mainctrl"));
    // The name index leads from a submodel back to the entry's keyword, colon included.
    EXPECT_EQ(cab->ControlNameOf(submodel(cab_model(), "mainctrl")), "mainctrl:");
    // a later read without a model entry keeps the controls; a new read starts a new name index
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1\n", 1));
    EXPECT_EQ(cab->mainctrl.SubModel, submodel(cab_model(), "mainctrl"));
    // Binding and index have different lifetimes: the switch still has its submodel from the read
    // before, but its name is gone from the set of defined controls.
    EXPECT_FALSE(cab->HasControl("mainctrl:"));
}

TEST_F(cab_definition, texture_settings_come_back_on_every_exit) {
    auto &settings = global_settings();
    // Both settings get values unlike their usual ones, so a reader that put back a fixed default
    // instead of the former value would be caught.
    settings.current_max_texture_size = 512;
    settings.textures_directory = "elsewhere/";
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1 cab1model: cab.t3d\n", 1));
    EXPECT_EQ(settings.current_max_texture_size, 512);
    EXPECT_EQ(settings.textures_directory, "elsewhere/");
    // The box fails on its first value, which makes the reader leave early. The settings have to
    // be restored on that path too.
    EXPECT_FALSE(load("cab1definition: x\n", 1));
    EXPECT_EQ(settings.textures_directory, "elsewhere/");
    EXPECT_EQ(settings.current_max_texture_size, 512);
}

TEST_F(cab_definition, later_sections_are_read_up_to_the_middle_one) {
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1\n"
                     "cab2definition: 0 0 0 1 2 1 pyscreenupdatetime: 300\n"
                     "cab0definition: 0 0 0 1 2 1 pyscreenupdatetime: 700\n",
                     1));
    // Reading starts at section 1 and runs on through section 2, whose 300 takes effect. It stops
    // at the middle section, cab0, so the 700 is not seen.
    EXPECT_EQ(cab->default_screen_update_ms, 300);
}

TEST_F(cab_definition, missing_section_changes_nothing) {
    ASSERT_TRUE(load("cab1definition: 1 0 0 2 2 -1 driver1angle: 10 20\n", 1));
    // The address of the test object serves merely as a distinct map key. It points to no
    // submodel, so it must not be dereferenced.
    auto const *const marker = reinterpret_cast<TSubModel const *>(this);
    // These entries stand for the results of an earlier read. A read that cleared them before
    // finding its section would leave the cab without controls and screens.
    cab->control_names[marker] = "mainctrl:";
    cab->defined_controls.insert("mainctrl:");
    cab->screens.emplace_back();
    auto const angles = cab->viewer_angles;
    cab->started = false;

    // The file has just section 1, while -1 asks for section 2.
    EXPECT_FALSE(load("cab1definition: 1 0 0 2 2 -1\n", -1));
    EXPECT_EQ(cab->active_cab, 1);
    EXPECT_EQ(cab->ControlNameOf(marker), "mainctrl:");
    EXPECT_EQ(cab->defined_controls.count("mainctrl:"), 1u);
    EXPECT_EQ(cab->screens.size(), 1u);
    EXPECT_EQ(cab->viewer_angles, angles);
    EXPECT_TRUE(cab->started); // the driving mode waits for it even so

    // a missing file is a missing section
    cab->started = false;
    // This goes straight to the reader, because load() would write a file first.
    EXPECT_FALSE(cab->LoadCabDefinition(1, "absent.mmd"));
    EXPECT_EQ(cab->screens.size(), 1u);
    EXPECT_TRUE(cab->started);
}

TEST_F(cab_definition, box_value_that_is_no_number_is_reported) {
    struct row {
        char const *box;
        char const *message;
    };
    // The rows cover a word, a number too large for a double, a NaN and a comma in place of the
    // decimal point. The standard stod accepts "nan", but here it is refused with the same message
    // as a word.
    for (auto const [box, message] :
         {row{"1 x 0 1 2 1", "invalid stod argument"}, row{"1 0 0 1e999 2 1", "stod argument out of range"},
          row{"1 0 nan 1 2 1", "invalid stod argument"}, row{"1 0 0 1 ,5 2", "invalid stod argument"}}) {
        SCOPED_TRACE(box);
        // Cleared per row, so that the count of one belongs to this row's message alone.
        log.clear();
        // The box stands on a line of its own, after the section keyword. The line in the message
        // must therefore be that of the values, which line_of looks up in the written file.
        EXPECT_FALSE(load(std::string("cab1definition:\n") + box + "\n", 1));
        EXPECT_EQ(log.count("Bad vehicle: " + std::string(message) + " in file \"dynamic/cab/t.mmd\" (line " +
                            std::to_string(line_of(box)) + ")"),
                  1u);
    }
    // the input ending inside the box
    log.clear();
    EXPECT_FALSE(load("cab1definition: 1 0 0 1 2", 1));
    // Here the message is matched by its beginning, leaving the line number open.
    EXPECT_EQ(log.count_starting("Bad vehicle: invalid stod argument in file \"dynamic/cab/t.mmd\""), 1u);
    // a leading sign and a fraction in the classic locale are numbers
    ASSERT_TRUE(load("cab1definition: +1.5 -0.25 0 1 2 1e2\n", 1));
    EXPECT_EQ(cab->ends[1].low, glm::dvec3(1.5, -0.25, 0.0));
    EXPECT_EQ(cab->ends[1].high.z, 100.0);
}

TEST_F(cab_definition, screen_update_intervals) {
    // The general update time of 100 ms acts as a lower limit for the screens below, while the
    // definition's own pyscreenupdatetime of 200 is their default.
    global_settings().python_updatetime = 100;
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1 cab1model: cab.t3d pyscreenupdatetime: 200\n"
                     "pyscreen: { screen.py target: screen updatetime: 0 }\n"
                     "pyscreen: { screen.py target: screen updatetime: 50 }\n"
                     "pyscreen: { screen.py target: screen updatetime: 250 }\n"
                     "pyscreen: { screen.py target: screen updatetime: -500 }\n"
                     "pyscreen: { screen.py target: screen updatetime: -1 }\n",
                     1));
    ASSERT_EQ(cab->screens.size(), 5u);
    // Intervals are kept in seconds. A time of 0 takes the default, 200 ms or 0.2; 50 is raised to
    // the limit, 0.1; 250 passes as 0.25; -500 counts by its size, 0.5; and -1 is kept as -1.0.
    EXPECT_DOUBLE_EQ(cab->screens[0].update_interval, 0.2);
    EXPECT_DOUBLE_EQ(cab->screens[1].update_interval, 0.1);
    EXPECT_DOUBLE_EQ(cab->screens[2].update_interval, 0.25);
    EXPECT_DOUBLE_EQ(cab->screens[3].update_interval, 0.5);
    EXPECT_DOUBLE_EQ(cab->screens[4].update_interval, -1.0);
}

TEST_F(cab_screens, short_and_block_forms) {
    write_file("scripts/board.py", "");
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1 cab1model: cab.t3d\n"
                     "pyscreen: screen screen.py\n"
                     "pyscreen: {\n scripts/board.py\n target: Screen\n updatetime: 50\n"
                     " parameters: Line=S1&Flag\n}\n",
                     1));
    ASSERT_EQ(cab->screens.size(), 2u);
    auto const &short_form = cab->screens[0];
    EXPECT_EQ(short_form.target, "screen");
    EXPECT_EQ(short_form.script, "dynamic/cab/screen.py"); // a bare name: the vehicle's directory
    auto const &block = cab->screens[1];
    // The target was written "Screen" in the file, and names are lowered on reading, as are the
    // parameters below.
    EXPECT_EQ(block.target, "screen");
    EXPECT_EQ(block.script, "scripts/board.py");
    using text = std::pair<std::string, std::string>;
    // A part without an equals sign gets its own name as its value, so "Flag" becomes the pair
    // flag, flag.
    EXPECT_EQ(block.parameters.texts, (std::vector<text>{{"line", "s1"}, {"flag", "flag"}}));
    EXPECT_EQ(block.viewer, nullptr);

    // the target shares the screen's touch list; the screen draws into its target's texture
    auto *const target = submodel(cab_model(), "screen");
    ASSERT_NE(block.touches, nullptr);
    // Both screens name the same submodel, and it ends up with the touch list of the one read
    // last.
    EXPECT_EQ(target->screen_touches, block.touches);
    ASSERT_NE(block.render_target, nullptr);
}

TEST_F(cab_screens, parameter_query_parts_become_texts) {
    using text = std::pair<std::string, std::string>;
    struct row {
        char const *query;
        std::vector<text> texts;
    };
    // Parts are split at "&" and then at their first "=", so "y=a=b" keeps "a=b" as its value. An
    // empty part between two "&" gives a pair of empty texts, yet an empty query gives none. Parts
    // that begin with "$" are left out of the texts.
    for (auto const &[query, texts] : {row{"a=1&B=two", {{"a", "1"}, {"b", "two"}}},
                                       row{"flag", {{"flag", "flag"}}},
                                       row{"x=1&&y=a=b", {{"x", "1"}, {"", ""}, {"y", "a=b"}}},
                                       row{"$Timetable=loco&$other&k=v", {{"k", "v"}}},
                                       row{"", {}}}) {
        SCOPED_TRACE(query);
        python_value_set const values(query);
        EXPECT_EQ(values.texts, texts);
        // The whole query is kept as given, including case and the parts that yielded no text.
        EXPECT_EQ(values.query(), query);
        EXPECT_TRUE(values.floats.empty() && values.ints.empty() && values.bools.empty() && values.point_lists.empty());
    }
}

TEST_F(cab_screens, screens_that_cannot_show_are_dropped) {
    submodel(cab_model(), "screen_none")->material = 0;
    // A screen that has to be dropped does not fail the read: the load returns true, each cause is
    // logged once, and the third screen is still added.
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1 cab1model: cab.t3d\n"
                     "pyscreen: nowhere screen.py\n"
                     "pyscreen: screen_none screen.py\n"
                     "pyscreen: screen screen.py\n",
                     1));
    EXPECT_EQ(log.count("Python Screen: submodel nowhere not found - Ignoring screen"), 1u);
    EXPECT_EQ(log.count("Python Screen: invalid texture id 0 - Ignoring screen"), 1u);
    ASSERT_EQ(cab->screens.size(), 1u);
    EXPECT_EQ(cab->screens[0].target, "screen");
}

TEST_F(cab_screens, renderer_refusal_drops_the_screen) {
    // Changing the renderer through start() also discards the vehicles and models and makes a new
    // loco and cab, because material numbers belong to the renderer that gave them out.
    start(std::make_unique<null_renderer>());
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1 cab1model: cab.t3d\n"
                     "pyscreen: screen screen.py\n"
                     "pyscreen: none screen.py\n",
                     1));
    EXPECT_EQ(cab->screens.size(), 0u);
    // Both entries end in the renderer's refusal, the one with the target "none" included.
    EXPECT_EQ(log.count("Python Screen: not impl - Ignoring screen"), 2u);
}

TEST_F(cab_screens, display_windows_give_each_screen_a_viewer) {
    global_settings().python_displaywindows = true;
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1 cab1model: cab.t3d pyscreen: screen screen.py\n", 1));
    ASSERT_EQ(cab->screens.size(), 1u);
    auto const &screen = cab->screens[0];
    ASSERT_NE(screen.viewer, nullptr);
    // The viewer refers to the screen's own render target and touch list, so touches made in the
    // window reach the same list as those on the cab model.
    EXPECT_EQ(screen.viewer->render_target, screen.render_target);
    EXPECT_EQ(screen.viewer->touch_points, screen.touches);
    // The name is that of the one texture which screen_test_renderer hands out for each material.
    EXPECT_EQ(screen.viewer->surface_name, "screen-texture");
}

TEST_F(cab_screens, script_names_are_handed_on_as_read) {
    // class names are no files: the render queue resolves (and refuses) the directory
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1 cab1model: cab.t3d pyscreen: screen ../outside\n"
                     "pyscreen: screen board\n", 1));
    ASSERT_EQ(cab->screens.size(), 2u);
    EXPECT_EQ(cab->screens[0].script, "../outside"); // a directory part: no vehicle directory in front
    EXPECT_EQ(cab->screens[1].script, "dynamic/cab/board");
}

TEST_F(cab_screens, a_new_read_replaces_the_screens) {
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1 cab1model: cab.t3d pyscreen: screen screen.py\n", 1));
    ASSERT_TRUE(load("cab1definition: 0 0 0 1 2 1\n", 1));
    // Screens go with every successful read, even one without a model entry, unlike control
    // bindings, which such a read keeps.
    EXPECT_TRUE(cab->screens.empty());
}

} // namespace
