// The map's click windows on a headless GUI: their buttons, what each posts, and what each leaves open.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "core/command_bus.h"
#include "core/command_ids.h"
#include "core/settings.h"
#include "core/timer.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "scene/track.h"
#include "tests/core/test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/plain_event.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/map_markers.h"
#include "ui/map_panel.h"
#include "ui/map_windows.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace {

using test_support::plain_event;

// Each test opens one popup window on a map panel, draws it through a headless GUI probe, finds
// and clicks its buttons by label, and then takes the resulting commands off the global command
// bus. The bus, the map's object list, its dirty flag and the debug flag are process-wide, so the
// base fixture empties or saves them before a test and puts them back afterwards. Labels have
// positions only once a frame is drawn, so lookups draw first, and a click is followed by one more
// frame before a test asks whether the window is still there.
scene::node_header named(char const *name)
{
    scene::node_header header;
    header.name = name;
    return header;
}

// One packet from the bus, flattened so that a whole batch can be compared with a literal list.
struct posted_command {
    command_id command;
    double param1;
    double param2;
    std::string payload;
    glm::vec3 location;

    // The location takes no part in equality: expected entries write {} for it and match whatever
    // was sent. A test that cares about the point has to compare it separately, as the insertion
    // test does. The numbers are compared exactly, without a tolerance.
    bool operator==(posted_command const &other) const
    {
        return command == other.command && param1 == other.param1 && param2 == other.param2 &&
               payload == other.payload;
    }
};

// GoogleTest prints both lists through this when they differ. The location is left out here as
// well.
std::ostream &operator<<(std::ostream &stream, posted_command const &posted)
{
    return stream << "{" << posted.command << ", " << posted.param1 << ", " << posted.param2 << ", \""
                  << posted.payload << "\"}";
}

class map_windows : public ::testing::Test {
protected:
    // Commands left over from earlier tests are thrown away, so that the first posted() reports
    // only this test's own. The saved_ members are already initialised when this body runs.
    map_windows() { global_command_bus().take_pending(); }
    ~map_windows() override
    {
        // The popups go first, so that anything their destruction posts or marks is undone by the
        // lines below.
        panel.popups.clear();
        global_command_bus().take_pending();
        map::object_list = std::move(saved_objects);
        map::markers_dirty = saved_dirty;
        debug_mode = saved_debug_mode;
    }

    // Builds a popup in place of a click on the map and hands it to the panel, which owns it from
    // then on. The returned reference dangles once the panel drops the popup; after that only its
    // address may be used, which is all holds() needs.
    template <typename window, typename... arguments> window &open(arguments &&...values)
    {
        auto created = std::make_unique<window>(panel, std::forward<arguments>(values)...);
        // Taken before the move, which leaves the pointer empty.
        auto &opened = *created;
        panel.popups.push_back(std::move(created));
        return opened;
    }
    // The panel's popup walk inside a window of the probe's (the map panel's own window closes
    // itself without a modern renderer).
    gui_probe::frame_body body()
    {
        return gui_probe::probe::in_window([this] { panel.draw_popups(); });
    }
    void frame() { gui.frame(body()); }
    // The visible letters the open popup shows, buttons included, blanks left out; a new popup gets
    // its size in a first frame.
    std::string text()
    {
        frame();
        frame();
        return gui_probe::probe::drawn_text();
    }
    // The topmost popup, which is the combo's list while one is unfolded and not the window below
    // it. Null when nothing is open, and also when a popup has been requested but not yet drawn.
    static ImGuiWindow *popup_window()
    {
        auto const &stack = GImGui->OpenPopupStack;
        return stack.empty() ? nullptr : stack.back().Window;
    }
    // The widget id of a label drawn under PushID(scope) in the open popup.
    template <typename scope> static ImGuiID scoped(scope value)
    {
        auto const seed = popup_window()->ID;
        return ImHashData(&value, sizeof value, seed);
    }
    // Gives the label's place in the topmost popup, or nothing if the label or the popup is
    // missing. Labels drawn under PushID need the matching seed from scoped(). The hover checks
    // below rely on the search leaving the pointer on the label it found.
    std::optional<ImVec2> find(std::string const &label, std::optional<ImGuiID> seed = std::nullopt)
    {
        if (popup_window() == nullptr) {
            frame(); // a new popup opens
        }
        auto *window = popup_window();
        if (window == nullptr) {
            return std::nullopt;
        }
        return gui.find(label, window->Name, body(), seed);
    }
    // A missing label fails the test, but the assertion returns only from this helper, so the
    // calling test runs on and its later checks may fail too.
    void press(std::string const &label, std::optional<ImGuiID> seed = std::nullopt)
    {
        auto const point = find(label, seed);
        ASSERT_TRUE(point) << label;
        gui.click(*point, body());
        frame(); // a popup closed by the click is removed at the next walk
    }
    // Everything posted since the last call; each is a press for the simulation, index 0.
    static std::vector<posted_command> posted()
    {
        // Taking the batch empties the bus, so two calls in a row give the commands once and then
        // an empty list. Presses not collected in between pile up in one result.
        auto batch = global_command_bus().take_pending();
        std::vector<posted_command> commands;
        for (auto const &[recipient, packets] : batch) {
            EXPECT_EQ(recipient, recipient_kind::simulation);
            for (auto const &packet : packets) {
                EXPECT_EQ(packet.action, command_action::press);
                commands.push_back({packet.command, packet.param1, packet.param2, packet.payload, packet.location});
            }
        }
        return commands;
    }
    // Compares addresses without touching the popup, so it may be asked about one that has been
    // destroyed.
    bool holds(ui::popup const &popup) const
    {
        return std::any_of(panel.popups.begin(), panel.popups.end(),
                           [&](auto const &entry) { return entry.get() == &popup; });
    }
    static int count_of(std::string const &text, std::string const &part)
    {
        int count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }

    // Declared before the panel and so destroyed after it: the GUI still exists while the panel
    // and its popups go away.
    gui_probe::probe gui;
    test_support::log_capture logs; // the panel's own complaint without a modern renderer
    ui::map_panel panel{"Map", true};

private:
    // The exchange saves the global list and empties it in one step, so a test starts with no map
    // objects and can count those it adds.
    std::vector<std::shared_ptr<map::map_object>> saved_objects = std::exchange(map::object_list, {});
    bool saved_dirty = map::markers_dirty;
    bool saved_debug_mode = debug_mode;
};

// ---------------------------------------------------------------------------------------------
// signals

class semaphore_windows : public map_windows {
protected:
    semaphore_windows()
    {
        // Three lamps in use make 0 to 2 valid; the lamp test looks for a fourth and expects none.
        mast.LightsInUse = 3;
        // A negative colour means that the lamp has none of its own. Lamp 2 keeps this value in
        // the lamp test and is drawn in grey.
        mast.LightColours.fill(glm::vec3(-1.f));
        signal->name = "s1";
        signal->models.push_back(&mast);
        // The order matters: the buttons are scoped by an event's index in this list, so "s1_go"
        // is 0 and "s1ab" is 2.
        for (auto *event : {&go, &too_short, &ab}) {
            signal->events.push_back(event);
        }
    }

    TAnimModel mast{named("s1_mast")};
    plain_event go{"s1_go"};
    plain_event too_short{"s1x"};
    plain_event ab{"s1ab"};
    std::shared_ptr<map::semaphore> signal = std::make_shared<map::semaphore>();
};

// With the signal named "s1", "s1_go" leaves "_go" and becomes "_Go", and "s1ab" leaves "ab" and
// becomes "aB". "s1x" leaves the single letter "x", which has no second letter to raise, and gets
// no button.
TEST_F(semaphore_windows, an_event_button_is_the_name_after_the_signal_with_its_second_letter_raised)
{
    auto &window = open<ui::semaphore_window>(signal);
    auto const shown = text();
    EXPECT_NE(shown.find("s1_mast"), std::string::npos) << shown;
    EXPECT_NE(shown.find("_Go"), std::string::npos) << shown;
    EXPECT_NE(shown.find("aB"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("x"), std::string::npos) << shown;

    press("_Go", scoped(0));
    // The skipped event still uses up its index, so this button is scoped by 2 and not by 1.
    press("aB", scoped(2));
    EXPECT_EQ(posted(), (std::vector<posted_command>{{commands::queueevent, 0, 0, "s1_go", {}},
                                                     {commands::queueevent, 0, 0, "s1ab", {}}}));
    EXPECT_TRUE(holds(window));
}

// Lamp 0 is in state 1 and lamp 2 in state 2, while lamp 1 is out of use. The test reads the drawn
// colours first and presses afterwards.
TEST_F(semaphore_windows, a_lamp_button_shows_its_colour_and_posts_the_next_state)
{
    mast.LightColours[0] = {1.f, 0.f, 0.f};
    mast.SetLightState(0, 1.f);
    mast.SetLightState(1, -1.f); // out of the cycle: no button
    // lamp 0 halfway up: the lit fade takes 0.45 s
    timer_set_delta_override(0.225);
    mast.Animate(1);
    timer_set_delta_override(-1.0);
    ASSERT_FLOAT_EQ(mast.LightInfo(0).level, 0.5f);
    mast.SetLightState(2, 2.f); // no colour of its own, at its full level

    open<ui::semaphore_window>(signal);
    frame();
    // The lamp labels carry only the lamp's number, so the model's address is what ties them to
    // this mast.
    ImGuiID const lamps = scoped(static_cast<void *>(&mast));
    EXPECT_TRUE(find("  ##0", lamps));
    EXPECT_FALSE(find("  ##1", lamps));
    EXPECT_FALSE(find("  ##3", lamps)); // beyond the lamps the model has
    // Looked up again to bring the pointer back to lamp 0 after the searches for the absent lamps.
    auto const lamp_0 = find("  ##0", lamps);
    ASSERT_TRUE(lamp_0);
    EXPECT_TRUE(gui.has_colour(*popup_window(), ImVec4(1.f, 0.f, 0.f, 1.f))); // hovered: the full colour
    // Moving to lamp 2 ends the hover on lamp 0, whose red is then scaled by its level: 1.0 * 0.5
    // = 0.5.
    ASSERT_TRUE(find("  ##2", lamps));
    EXPECT_TRUE(gui.has_colour(*popup_window(), ImVec4(0.5f, 0.f, 0.f, 1.f))); // at its level
    EXPECT_TRUE(gui.has_colour(*popup_window(), ImVec4(0.5f, 0.5f, 0.5f, 1.f)));

    press("  ##0", lamps);
    press("  ##2", lamps);
    // The first number is the lamp and the second its new state: lamp 0 goes from 1 to 2, and lamp
    // 2 wraps from 2 to 0. The payload names the model, not the signal.
    EXPECT_EQ(posted(), (std::vector<posted_command>{{commands::setlight, 0, 2, "s1_mast", {}},
                                                     {commands::setlight, 2, 0, "s1_mast", {}}}));
}

TEST_F(semaphore_windows, the_hover_text_names_each_model_with_its_lamps)
{
    mast.SetLightState(1, -1.f);
    // A signal's hover text carries the names of its models, whereas an obstacle's shows the name
    // of the object itself.
    auto const shown = gui.capture([this] { ui::show_hover_text(*signal); });
    EXPECT_NE(shown.find("s1_mast"), std::string::npos);
    map::obstacle plain;
    plain.name = "Box";
    EXPECT_NE(gui.capture([&] { ui::show_hover_text(plain); }).find("Box"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// launchers and switches

TEST_F(map_windows, a_launcher_posts_either_event_and_closes)
{
    plain_event first{"lever+"};
    plain_event second{"lever-"};
    struct launcher_case {
        int simple;
        char const *button;
        char const *event;
    };
    // The simple flag picks the pair of labels, Open and Close for 1, Straight and Divert for 0.
    // In both pairs the first button posts first_event and the second posts second_event.
    for (auto const &one : {launcher_case{1, "Open |", "lever+"}, launcher_case{1, "Close -", "lever-"},
                            launcher_case{0, "Straight |", "lever+"}, launcher_case{0, "Divert /", "lever-"}}) {
        auto launcher = std::make_shared<map::launcher>();
        launcher->name = "lever";
        launcher->first_event = &first;
        launcher->second_event = &second;
        launcher->simple = one.simple;
        // A press closes the window, so each case needs a launcher window of its own.
        auto &window = open<ui::launcher_window>(launcher);
        press(one.button);
        EXPECT_EQ(posted(), (std::vector<posted_command>{{commands::queueevent, 0, 0, one.event, {}}})) << one.button;
        EXPECT_FALSE(holds(window)) << one.button;
    }
}

// A switch with four tracks, a to d, whose routes are listed in the order ac, ad, bc, bd.
class switch_windows : public map_windows {
protected:
    switch_windows()
    {
        crossing->name = "x1";
        for (int track = 0; track < 4; ++track) {
            crossing->tracks[static_cast<std::size_t>(track)] = &tracks[track];
        }
        // The null entry is route bc, which therefore gets no button.
        crossing->route_events = {&ac, &ad, nullptr, &bd};
        // One character per track for route 1, "ad": tracks a and d are on branch '1'. The other
        // routes keep their default states, which read as branch 0.
        crossing->route_states[1] = {'1', '0', '0', '1'};
    }

    TTrack tracks[4]{TTrack(named("x1_a")), TTrack(named("x1_b")), TTrack(named("x1_c")), TTrack(named("x1_d"))};
    plain_event ac{"x1:ac"};
    plain_event ad{"x1:ad"};
    plain_event bd{"x1:bd"};
    std::shared_ptr<map::track_switch> crossing = std::make_shared<map::track_switch>();
};

TEST_F(switch_windows, the_routes_stand_on_one_line_and_the_hovered_one_is_highlighted)
{
    auto &window = open<ui::track_switch_window>(crossing);
    frame();
    auto const ac_place = find("ac");
    ASSERT_TRUE(ac_place);
    // The pointer rests on "ac", so its two end tracks are highlighted. The flag is false for both
    // because that route's states hold no '1'.
    EXPECT_EQ(panel.highlights, (std::vector<std::pair<TTrack *, bool>>{{&tracks[0], false}, {&tracks[2], false}}));
    auto const ad_place = find("ad");
    auto const bd_place = find("bd");
    ASSERT_TRUE(ad_place && bd_place);
    EXPECT_FALSE(find("bc"));
    EXPECT_LT(ac_place->x, ad_place->x);
    EXPECT_LT(ad_place->x, bd_place->x);
    // The same line within a few pixels, while the x values grow from ac through ad to bd.
    EXPECT_NEAR(ac_place->y, bd_place->y, 8.f);

    // on "ad": track a on branch 1, track d on branch 1
    ASSERT_TRUE(find("ad"));
    EXPECT_EQ(panel.highlights, (std::vector<std::pair<TTrack *, bool>>{{&tracks[0], true}, {&tracks[3], true}}));
    press("ad");
    EXPECT_EQ(posted(), (std::vector<posted_command>{{commands::queueevent, 0, 0, "x1:ad", {}}}));
    EXPECT_TRUE(holds(window));

    // The highlights belong to the open window, so dropping it has to clear them or the tracks
    // would stay marked on the map.
    panel.popups.clear();
    EXPECT_TRUE(panel.highlights.empty());
}

// Only track a is set here. The far ends of ac and ad are null and must be left out of the
// highlights, so each route lists one track, with the branch flag still following the route: true
// for ad and false for ac.
TEST_F(switch_windows, a_plain_switch_highlights_only_its_own_track)
{
    auto plain = std::make_shared<map::track_switch>();
    plain->name = "sw1";
    plain->tracks[0] = &tracks[0];
    plain->route_events = {&ac, &ad, nullptr, nullptr};
    plain->route_states[1][0] = '1';
    open<ui::track_switch_window>(plain);
    frame();
    ASSERT_TRUE(find("ad"));
    EXPECT_EQ(panel.highlights, (std::vector<std::pair<TTrack *, bool>>{{&tracks[0], true}}));
    ASSERT_TRUE(find("ac"));
    EXPECT_EQ(panel.highlights, (std::vector<std::pair<TTrack *, bool>>{{&tracks[0], false}}));
}

// ---------------------------------------------------------------------------------------------
// obstacles

TEST_F(map_windows, two_remove_windows_on_one_obstacle_take_one_entry_out)
{
    auto obstacle = std::make_shared<map::obstacle>();
    obstacle->node_name = "obstacle_12.500000";
    auto other = std::make_shared<map::obstacle>();
    // The obstacle is listed twice to show that one press takes out a single entry and not every
    // match.
    map::object_list = {obstacle, other, obstacle};
    map::markers_dirty = false;

    auto &first = open<ui::obstacle_remove_window>(obstacle);
    press("Delete obstacle");
    EXPECT_FALSE(holds(first));
    // Erasing the first match and shifting the rest would give {other, obstacle}. This order comes
    // from removing the last match, or from filling the gap with the last entry.
    EXPECT_EQ(map::object_list, (std::vector<std::shared_ptr<map::map_object>>{obstacle, other}));
    EXPECT_TRUE(map::markers_dirty);

    // Now the obstacle is already gone from the list, as when another window removed it. The
    // delete command is still posted, but the list stays as it was and the markers are not
    // rebuilt.
    map::object_list = {other};
    map::markers_dirty = false;
    open<ui::obstacle_remove_window>(obstacle);
    press("Delete obstacle");
    EXPECT_EQ(map::object_list.size(), 1u);
    EXPECT_FALSE(map::markers_dirty);
    // Nothing was collected after the first press, so both commands arrive together.
    EXPECT_EQ(posted(), (std::vector<posted_command>{{commands::deletemodel, 0, 0, "obstacle_12.500000", {}},
                                                     {commands::deletemodel, 0, 0, "obstacle_12.500000", {}}}));
}

// Gives each test an empty directory as its working directory, since the bank is looked up by a
// relative name. The scratch directory is declared first, so it exists before it is entered and is
// left before it is destroyed.
class insert_windows : public map_windows {
protected:
    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
};

TEST_F(insert_windows, without_a_bank_the_window_closes_at_once)
{
    auto &window = open<ui::obstacle_insert_window>(glm::dvec3(1.0, 2.0, 3.0));
    // True before any frame is drawn, so the bank is read while the window is being constructed.
    EXPECT_TRUE(window.entries().empty());
    frame();
    frame();
    EXPECT_TRUE(panel.popups.empty());
    EXPECT_TRUE(posted().empty());
}

TEST_F(insert_windows, a_bank_entry_inserts_a_named_model_at_the_point)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the window reads it. On each line the text up to the first colon is the label and the
    // rest is the model's definition.
    std::ofstream("obstaclebank.txt", std::ios::binary) << "Box:node -1 0 none model 0 0 0 0 box.t3d none endmodel\n"
                                                           "Crate:crate model\n";
    map::markers_dirty = false;
    auto &window = open<ui::obstacle_insert_window>(glm::dvec3(10.5, 1.25, -40.0));
    auto const shown = text();
    EXPECT_LT(shown.find("Insertobstacle:"), shown.find("Box"));
    EXPECT_LT(shown.find("Box"), shown.find("Crate"));

    // Entries are scoped by their index from 0, so the second line of the bank is 1.
    press("Crate", scoped(1));
    EXPECT_FALSE(holds(window));
    auto const commands = posted();
    ASSERT_EQ(commands.size(), 1u);
    auto const &insert = commands[0];
    EXPECT_EQ(insert.command, commands::insertmodel);
    EXPECT_EQ(insert.location, glm::vec3(10.5f, 1.25f, -40.f));
    // The payload is the generated node name, a colon and the definition from the bank. The split
    // is at the first colon, and the second part keeps it.
    auto const colon = insert.payload.find(':');
    std::string const node_name = insert.payload.substr(0, colon);
    EXPECT_EQ(insert.payload.substr(colon), ":crate model");
    ASSERT_TRUE(node_name.starts_with("obstacle_"));
    // Skips the nine characters of "obstacle_".
    auto const number = node_name.substr(9);
    // One digit, the point and six decimals make eight characters at least. In "12.500000", nine
    // long, the point is at index 9 - 7 = 2.
    ASSERT_GT(number.size(), 7u);
    EXPECT_EQ(number[number.size() - 7], '.') << number; // six decimals
    double const value = std::stod(number);
    EXPECT_GE(value, 0.0);
    EXPECT_LE(value, 100000.0);

    ASSERT_EQ(map::object_list.size(), 1u);
    auto const *obstacle = dynamic_cast<map::obstacle const *>(map::object_list[0].get());
    ASSERT_NE(obstacle, nullptr);
    EXPECT_EQ(obstacle->name, "Crate");
    // The map entry must carry the same generated name as the command, because a later removal
    // sends node_name to say which model to delete.
    EXPECT_EQ(obstacle->node_name, node_name);
    EXPECT_EQ(obstacle->location, glm::vec3(10.5f, 1.25f, -40.f));
    auto const marker = obstacle->marker_vertex();
    EXPECT_EQ(marker.position, obstacle->location);
    EXPECT_EQ(marker.texture, glm::vec2(0.8f, 1.0f));
    EXPECT_TRUE(map::markers_dirty); // no marker chunk to extend here
}

// ---------------------------------------------------------------------------------------------
// AI trains

class vehicle_windows : public map_windows {
protected:
    // The driver sits in the first vehicle, while the picked one only refers to it. This lets the
    // tests tell the driver's vehicle from the one that was clicked.
    vehicle_windows()
    {
        for (auto *vehicle : {&loco, &wagon}) {
            vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "v", 1);
        }
        loco.Name = "ai1";
        wagon.Name = "ai1w2";
        loco.Driver = std::make_unique<TAutoDriver>(true, &loco, true);
        wagon.ControllingDriver = loco.Driver.get();
        picked->name = "ai1w2";
        picked->dynamic = &wagon;
    }

    // Owns the driver that the wagon points to. It is declared first, so the wagon is destroyed
    // before the driver is.
    TDynamicObject loco;
    TDynamicObject wagon;
    std::shared_ptr<map::vehicle> picked = std::make_shared<map::vehicle>();
};

// The wagon "ai1w2" is picked, yet the payload starts with "ai1": the receiver is found through
// the controlling driver. The order's name follows after the percent sign, and the two numbers
// travel as parameters.
TEST_F(vehicle_windows, a_signal_goes_to_the_vehicle_that_carries_the_driver)
{
    debug_mode = false;
    struct signal_case {
        char const *button;
        double param1;
        double param2;
    };
    for (auto const &one : {signal_case{"none", 0, 0}, signal_case{"Pc6", 30, 1}, signal_case{"A1", 31, 1}}) {
        auto &window = open<ui::vehicle_click_window>(picked);
        press(one.button);
        EXPECT_EQ(posted(), (std::vector<posted_command>{
                                {commands::sendaicommand, one.param1, one.param2, "ai1%SetSignal", {}}}))
            << one.button;
        EXPECT_FALSE(holds(window));
    }
    open<ui::vehicle_click_window>(picked);
    auto const shown = text();
    EXPECT_NE(shown.find("Lightsignal:"), std::string::npos);
    // With debug mode off the window has the signal buttons but not the free order form.
    EXPECT_EQ(shown.find("Send"), std::string::npos) << shown;
}

TEST_F(vehicle_windows, in_debug_mode_any_order_is_sent_with_its_two_numbers)
{
    debug_mode = true;
    auto &window = open<ui::vehicle_click_window>(picked);
    frame();
    auto const combo = find("##cmd_select");
    ASSERT_TRUE(combo);
    gui.click(*combo, body());
    frame(); // the list gets its size
    // the combo's list is a popup of its own above the window's
    auto *list = popup_window();
    ASSERT_NE(list, nullptr);
    // The names are joined without separators because the drawn text has its blanks left out. One
    // search thus checks that every entry is there, in this order and with nothing in between.
    std::string entries;
    for (auto const *entry : {"CabSignal", "Overhead", "Emergency_brake", "Timetable:", "SetVelocity",
                              "SetProximityVelocity", "ShuntVelocity", "Wait_for_orders", "Prepare_engine",
                              "Change_direction", "Obey_train", "Bank", "Shunt", "Loose_shunt",
                              "Jump_to_first_order", "Jump_to_order", "Warning_signal", "Radio_channel",
                              "SetLights", "SetSignal"}) {
        entries += entry;
    }
    auto const listed = gui.drawn_text();
    EXPECT_NE(listed.find(entries), std::string::npos) << listed;
    auto const velocity = gui.find("SetVelocity", list->Name, body());
    ASSERT_TRUE(velocity);
    // Choosing an entry closes the list, so the order window is the topmost popup again for the
    // searches that follow.
    gui.click(*velocity, body());

    // the number field's text box has the field's own id; a click selects its text
    auto const param = find("Param 1");
    ASSERT_TRUE(param);
    gui.click(*param, body());
    gui.type("40", body());
    gui.press_enter(body());

    press("Send");
    // The second number was never edited and goes out as 0.
    EXPECT_EQ(posted(), (std::vector<posted_command>{{commands::sendaicommand, 40, 0, "ai1%SetVelocity", {}}}));
    EXPECT_FALSE(holds(window));
}

// ---------------------------------------------------------------------------------------------
// choosing

TEST_F(map_windows, each_kind_opens_its_own_window)
{
    auto signal = std::make_shared<map::semaphore>();
    auto launcher = std::make_shared<map::launcher>();
    auto track_switch = std::make_shared<map::track_switch>();
    auto obstacle = std::make_shared<map::obstacle>();
    auto vehicle = std::make_shared<map::vehicle>();
    // Clears the panel first, so that whatever is there afterwards was opened by this call. The
    // pointer is valid only until the next call, which destroys the window.
    auto opened = [this](std::shared_ptr<map::map_object> const &object) -> ui::popup const * {
        panel.popups.clear();
        panel.open_object_window(object);
        return panel.popups.empty() ? nullptr : panel.popups.back().get();
    };
    EXPECT_NE(dynamic_cast<ui::semaphore_window const *>(opened(signal)), nullptr);
    EXPECT_NE(dynamic_cast<ui::launcher_window const *>(opened(launcher)), nullptr);
    EXPECT_NE(dynamic_cast<ui::track_switch_window const *>(opened(track_switch)), nullptr);
    EXPECT_NE(dynamic_cast<ui::obstacle_remove_window const *>(opened(obstacle)), nullptr);
    EXPECT_NE(dynamic_cast<ui::vehicle_click_window const *>(opened(vehicle)), nullptr);

    // A kind of object the panel has no window for; it must open nothing and leave the popup list
    // empty.
    class unknown : public map::map_object {
    public:
        gfx::mesh_vertex marker_vertex() const override { return {}; }
    };
    EXPECT_EQ(opened(std::make_shared<unknown>()), nullptr);
}

TEST_F(map_windows, the_disambiguation_lists_the_hits_nearest_first_and_opens_the_chosen_one)
{
    auto far = std::make_shared<map::obstacle>();
    far->name = "far";
    auto near = std::make_shared<map::launcher>();
    near->name = "near";
    // The hits are given with the distant one first, so the order on screen has to come from their
    // distances, 1 before 4. The two are of different kinds so that the type of the window opened
    // shows which was chosen.
    auto &popup = open<ui::disambiguation_popup>(map::hit_set{{4.f, far}, {1.f, near}});
    auto const shown = text();
    EXPECT_LT(shown.find("near"), shown.find("far")) << shown;

    // The index is the place in the sorted list: "near" is 0 and "far" is 1.
    press("far", scoped(1));
    EXPECT_FALSE(holds(popup));
    // One popup remains because the list closed itself and the chosen object's window took its
    // place.
    ASSERT_EQ(panel.popups.size(), 1u);
    EXPECT_NE(dynamic_cast<ui::obstacle_remove_window const *>(panel.popups.back().get()), nullptr);
    // the chosen window opens in the same walk
    EXPECT_NE(popup_window(), nullptr);
}

} // namespace
