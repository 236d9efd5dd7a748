// The vehicle list, vehicle parameters and time panels on a headless GUI: what they list and show, the
// windows they open and the commands they post.
#include <deque>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "application/ui_layer.h"
#include "core/command_bus.h"
#include "core/command_ids.h"
#include "core/scenario_time.h"
#include "core/settings.h"
#include "core/translation.h"
#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "simulation/vehicle_registry.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/time_panel.h"
#include "ui/vehiclelist_panel.h"
#include "ui/vehicleparams_panel.h"
#include "ui/vehicle_thumbnail.h"
#include "vehicle/dynamic_object.h"

namespace {

using packets = std::deque<command_packet>;

// Vehicles in the registry, the settings and translations put back, and the bus emptied either side.
class vehicle_panels : public ::testing::Test {
protected:
    // The bus is global and may still hold commands from an earlier test, which would be counted
    // among those this one expects.
    vehicle_panels() { global_command_bus().take_pending(); }
    ~vehicle_panels() override {
        global_command_bus().take_pending();
        simulation::vehicles().clear();
        global_settings() = settings_before_;
        global_translation_table() = translation_table{};
    }

    // Puts a vehicle into the global registry and returns a reference to it. Without a driver it
    // stands for a wagon, which the vehicle list leaves out; the train name is used only together
    // with a driver.
    static TDynamicObject &add_vehicle(std::string const &name, bool driver, std::string const &train = "",
                                       double speed = 0.0) {
        auto vehicle = std::make_unique<TDynamicObject>();
        vehicle->Name = name;
        vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", name, 1);
        vehicle->Physics->SpeedKmh = speed;
        if (driver) {
            vehicle->Driver = std::make_unique<TAutoDriver>(false, nullptr, true);
            // The driver's links back to its vehicle and physics are set by hand, and both point
            // to objects the same vehicle owns.
            vehicle->Driver->Vehicle = vehicle.get();
            vehicle->Driver->Mover = vehicle->Physics.get();
            vehicle->Driver->Timetable().TrainName = train;
        }
        // Taken before the move, which leaves the pointer null. The object itself stays where it
        // is on the heap, so the reference holds until the registry is cleared.
        auto &added = *vehicle;
        simulation::vehicles().insert(std::move(vehicle), name);
        return added;
    }
    // Takes the whole batch off the bus and returns one recipient's part, so commands for others
    // are dropped too. A second call sees only what was posted after the first.
    static packets simulation_packets() { return global_command_bus().take_pending()[recipient_kind::simulation]; }
    static void read_po(std::string const &text) {
        std::istringstream input(text);
        // One entry is read per call until parse_po returns false; the loop needs no body.
        while (global_translation_table().parse_po(input)) {
        }
    }

    // Copied while the members are initialised, before a constructor body here or in a derived
    // fixture can change the settings.
    sim_settings const settings_before_ = global_settings();
};

// ---------------------------------------------------------------- vehicle list

class vehicle_list : public vehicle_panels {
protected:
    gui_probe::frame_body body() {
        return gui_probe::probe::in_window([this] { list.draw_contents(); });
    }
    std::vector<std::string> owned_names() const {
        std::vector<std::string> names;
        for (auto const &panel : layer.owned_panels) {
            names.push_back(panel->name);
        }
        return names;
    }

    gui_probe::probe probe;
    // Declared before the list, which is built with a reference to it and adds the windows it
    // opens to owned_panels.
    ui_layer layer;
    ui::vehiclelist_panel list{layer, "Vehicle list", true};
};

TEST_F(vehicle_list, lists_the_vehicles_with_their_own_driver_and_a_click_opens_one_window_each) {
    add_vehicle("loco1", true);
    auto &ai = add_vehicle("ai1", true, "91234", 36.0);
    add_vehicle("ai1w1", false); // a wagon: driven, but by no driver of its own
    std::string const text = probe.capture([this] { list.draw_contents(); });
    EXPECT_EQ(text, "[ loco1, , 0.000000 km/h ]\n[ ai1, 91234, 36.000000 km/h ]") << text;

    // the visible text takes no part in the identifier: the speed may change under the pointer
    TDynamicObject const *address = &ai;
    // Rebuilds the scope that ImGui gives a pointer identifier: the bytes of the pointer itself
    // are hashed, not the vehicle, with the window's ID as seed.
    ImGuiID const scope = ImHashData(&address, sizeof address, gui_probe::probe::window("probe")->ID);
    // ImGui starts the hash again at ###, so whatever is shown before it does not count, and this
    // bare label finds the button whatever its text says.
    auto const button = probe.find("###", "probe", body(), scope);
    ASSERT_TRUE(button);
    ai.Physics->SpeedKmh = 50.0;
    // The speed has changed since the button was found, yet the click still reaches it. The second
    // click must not add another window for the same vehicle.
    probe.click(*button, body());
    probe.click(*button, body());
    EXPECT_EQ(owned_names(), std::vector<std::string>{"vehicleparams:ai1"});
    EXPECT_TRUE(layer.owned_panels[0]->is_open);
    EXPECT_EQ(layer.owned_panels[0]->title, "Vehicle parameters: ai1");
    EXPECT_TRUE(list.is_open);
}

// With the training default on, the first frame opens the player's parameters window and closes
// the list. With it off, nothing opens and the list stays.
TEST_F(vehicle_list, the_player_vehicle_opens_once_and_only_with_the_training_default) {
    for (bool const training : {true, false}) {
        SCOPED_TRACE(training);
        add_vehicle("ai1", true, "91234");
        add_vehicle("Loco1", true);
        auto &settings = global_settings();
        settings.gui_trainingdefault = training;
        settings.humanctrlvehicle = "LOCO1"; // compared in lower case
        // A layer and list of their own for each pass, because the automatic opening happens once
        // in a list's life.
        ui_layer own_layer;
        ui::vehiclelist_panel own_list{own_layer, "Vehicle list", true};
        auto const own_body = gui_probe::probe::in_window([&own_list] { own_list.draw_contents(); });
        probe.frame(own_body);
        EXPECT_EQ(own_layer.owned_panels.size(), training ? 1u : 0u);
        if (training) {
            // The comparison ignores case, but the window keeps the vehicle's own spelling: Loco1,
            // not LOCO1.
            EXPECT_EQ(own_layer.owned_panels[0]->name, "vehicleparams:Loco1");
        }
        EXPECT_EQ(own_list.is_open, !training);
        // Opening the list again shows both vehicles and must not open the player's window a
        // second time.
        own_list.is_open = true;
        std::string const text = probe.capture([&own_list] { own_list.draw_contents(); });
        EXPECT_EQ(text, "[ ai1, 91234, 0.000000 km/h ]\n[ Loco1, , 0.000000 km/h ]");
        EXPECT_EQ(own_layer.owned_panels.size(), training ? 1u : 0u);
        // The next pass adds vehicles under the same names, so these have to go first.
        simulation::vehicles().clear();
    }
}

// ---------------------------------------------------------------- vehicle parameters

class vehicle_params : public vehicle_panels {
protected:
    vehicle_params() : loco(add_vehicle("loco1", true)) {
        // The status text and the radio stop's location use this position, and the track name
        // becomes part of the teleport payload, loco1%t2.
        loco.Position = {1.5, 2.0, -3.25};
        loco.PlacedTrackName = "t2";
    }
    gui_probe::frame_body body() {
        return gui_probe::probe::in_window([this] { panel.draw_contents(); });
    }
    ImVec2 at(char const *label) {
        auto const point = probe.find(label, "probe", body());
        EXPECT_TRUE(point) << label;
        // A missing button is reported above. The point returned instead lies outside the display,
        // so a click on it hits nothing.
        return point.value_or(ImVec2(-100.f, -100.f));
    }

    gui_probe::probe probe;
    TDynamicObject &loco;
    ui::vehicleparams_panel panel{"loco1"};
};

TEST_F(vehicle_params, the_status_text_comes_first_and_shows_the_electricity_only_for_a_current_collector) {
    EXPECT_EQ(panel.name, "vehicleparams:loco1");
    EXPECT_EQ(panel.title, "Vehicle parameters: loco1");
    EXPECT_EQ(panel.thumbnail, 0u); // no renderer

    auto &physics = *loco.Physics;
    physics.Battery = true;
    physics.SpeedKmh = 12.5;
    physics.Couplers[0].PowerLines[0].Voltage = 3000.0;
    physics.Couplers[0].PowerLines[0].Current = 20.0;
    physics.Couplers[0].PowerLines[1].Voltage = 110.0;
    physics.Couplers[1].PowerLines[0].Voltage = 999.0; // the rear coupler is not shown
    std::string text = probe.capture([this] { panel.draw_contents(); });
    // fourteen device letters, the radio off; the front coupler's transfer alone
    EXPECT_EQ(text.rfind("Devices: B.....-......- R-\nPower transfers: 3000@20=:[110]:=0@0\nControllers:\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("\nBrakes:\n train: 0.00, independent: 0.00, mode: 0, delay: , load flag: 0\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("\nVelocity: 12.50, distance traveled: 0.00\nPosition: [1.50, 2.00, -3.25]"),
              std::string::npos) << text;
    EXPECT_EQ(text.find("Electricity usage:"), std::string::npos);
    EXPECT_EQ(text.find("999"), std::string::npos);

    // The source type alone decides whether the section appears; it was missing from the text
    // captured before this line.
    physics.EnginePowerSource.SourceType = power_source_kind::current_collector;
    physics.EnergyConsumed = 12.0;
    // Returned energy is stored as a negative number and shown without its sign. The balance is
    // what was drawn less what came back: 12.0 - 2.5 = 9.5 kWh.
    physics.EnergyReturned = -2.5;
    text = probe.capture([this] { panel.draw_contents(); });
    EXPECT_NE(text.find(" pantograph: 0.00|MT\nForces:"), std::string::npos) << text;
    EXPECT_NE(text.find("\nElectricity usage:\n drawn: 12.0 kWh\n returned: 2.5 kWh\n balance: 9.5 kWh"),
              std::string::npos) << text;
}

TEST_F(vehicle_params, a_translation_with_other_conversions_keeps_the_english_format) {
    // The first translation has a single %s where the English format begins with character
    // arguments, so formatting with it would take a character for a string pointer. The second
    // keeps the same conversions in the same order and is therefore used.
    read_po("msgid \"Devices: %c%c%c%c%c%c%c%c%c%c%c%c%c%c%s%s\\nPower transfers: %.0f@%.0f%s%s%s%.0f@%.0f\"\n"
            "msgstr \"Urzadzenia: %s\"\n\n"
            "msgid \"Electricity usage:\\n drawn: %.1f kWh\\n returned: %.1f kWh\\n balance: %.1f kWh\"\n"
            "msgstr \"Energia:\\n pobrana: %.1f kWh\\n oddana: %.1f kWh\\n bilans: %.1f kWh\"\n\n"
            "msgid \"Vehicle parameters\"\nmsgstr \"Parametry pojazdu\"\n");
    loco.Physics->EnginePowerSource.SourceType = power_source_kind::current_collector;
    std::string const text = ui::vehicle_params_status(loco);
    EXPECT_EQ(text.rfind("Devices: ", 0), 0u) << text;
    EXPECT_NE(text.find("\nEnergia:\n pobrana: 0.0 kWh"), std::string::npos) << text;
    // The title is translated when a panel is built. The fixture's panel was made before the
    // translations were read, so a new one is needed here.
    EXPECT_EQ(ui::vehicleparams_panel("loco1").title, "Parametry pojazdu: loco1");
}

TEST_F(vehicle_params, a_vehicle_that_is_not_found_draws_nothing) {
    // The panel is given a name, not a vehicle, so it can be built for one the registry does not
    // hold. Drawing it must then give no text at all.
    ui::vehicleparams_panel missing{"nowhere"};
    EXPECT_EQ(probe.capture([&missing] { missing.draw_contents(); }), "");
}

TEST_F(vehicle_params, each_button_posts_its_commands_for_the_vehicle) {
    struct row {
        char const *button;
        std::vector<std::pair<command_id, std::string>> posted;
        // Belongs to the first command of a row; a further one, such as the reset after the
        // teleport, is expected to carry 0.
        double param1;
    };
    std::vector<row> const rows{
        {"Stop and repair", {{commands::resetconsist, "loco1"}}, 0.0},
        {"Reset position", {{commands::consistteleport, "loco1%t2"}, {commands::resetconsist, "loco1"}}, 0.0},
        {"Refill main tank", {{commands::fillcompressor, "loco1"}}, 0.0},
        {"Rupture main pipe", {{commands::pullalarmchain, "loco1"}}, 0.0},
        {"Move +500m", {{commands::trainsetmove, "loco1"}}, 500.0},
        {"Move -500m", {{commands::trainsetmove, "loco1"}}, -500.0},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.button);
        probe.click(at(r.button), body());
        // Empties the bus after each click, so a row is compared with its own commands only. Their
        // order counts: the teleport has to come before the reset.
        auto const posted = simulation_packets();
        ASSERT_EQ(posted.size(), r.posted.size());
        for (std::size_t i = 0; i < posted.size(); ++i) {
            EXPECT_EQ(posted[i].command, r.posted[i].first);
            EXPECT_EQ(posted[i].payload, r.posted[i].second);
            EXPECT_EQ(posted[i].action, command_action::press);
            EXPECT_EQ(posted[i].param1, i == 0 ? r.param1 : 0.0);
            EXPECT_EQ(posted[i].param2, 0.0);
        }
    }
}

TEST_F(vehicle_params, the_radio_stop_goes_to_the_player_cab_at_the_vehicle_and_is_dropped_without_one) {
    auto const radiostop = at("Radiostop");
    probe.click(radiostop, body());
    // The whole batch is checked, not just one recipient's part, so the command must not have gone
    // anywhere else either.
    EXPECT_TRUE(global_command_bus().take_pending().empty());

    auto &lookup = registered_player_vehicle_lookup();
    auto const before = lookup;
    lookup = [] { return std::optional<std::uint16_t>(7); };
    probe.click(radiostop, body());
    // Put back before the assertions: a failed ASSERT leaves the test at once, and the replaced
    // lookup would stay in force for later tests.
    lookup = before;
    // The recipient joins the vehicle kind with the number the lookup returned, here 7. The
    // payload stays empty, and the vehicle is given by its location alone.
    auto const posted = global_command_bus().take_pending()[recipient_kind::vehicle | 7u];
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].command, commands::radiostopsend);
    EXPECT_EQ(posted[0].location, glm::vec3(1.5f, 2.f, -3.25f));
    EXPECT_EQ(posted[0].payload, "");
}

TEST_F(vehicle_params, the_releaser_holds_while_pressed_and_not_while_only_hovered) {
    auto const releaser = at("independent brake releaser");
    for (int frame = 0; frame < 5; ++frame) {
        probe.frame(body());
    }
    EXPECT_TRUE(simulation_packets().empty());

    // The pointer is moved off the button, so that the press below can come from the activation
    // alone.
    ImGui::GetIO().MousePos = ImVec2(-100.f, -100.f);
    probe.activate(ImHashStr("independent brake releaser", 0, gui_probe::probe::window("probe")->ID), body());
    auto const posted = simulation_packets();
    // One activation gives a pair: the press from the frame in which the button is active and the
    // release once it is let go.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].command, commands::consistreleaser);
    EXPECT_EQ(posted[0].action, command_action::press);
    EXPECT_EQ(posted[0].payload, "loco1");
    EXPECT_EQ(posted[1].command, commands::consistreleaser);
    EXPECT_EQ(posted[1].action, command_action::release);

    // held by the pointer: a press each frame, the release when let go
    auto &io = ImGui::GetIO();
    io.MousePos = releaser;
    probe.frame(body());
    io.MouseDown[0] = true;
    for (int frame = 0; frame < 3; ++frame) {
        probe.frame(body());
    }
    io.MouseDown[0] = false;
    probe.frame(body());
    auto const held = simulation_packets();
    // Three frames with the button down give three presses, and the frame that lets go gives the
    // release, so indices 2 and 3 are the last press and the release.
    ASSERT_EQ(held.size(), 4u);
    EXPECT_EQ(held[2].action, command_action::press);
    EXPECT_EQ(held[3].action, command_action::release);
}

// ---------------------------------------------------------------- thumbnail

struct label_row {
    std::string text;
    float x;
    float y;
    glm::vec3 colour;
};

// Turns the labels into rows that can be compared and printed when a test fails.
std::vector<label_row> rows_of(std::vector<ui::thumbnail_label> const &labels) {
    std::vector<label_row> rows;
    for (auto const &label : labels) {
        rows.push_back({label.text, label.place.x, label.place.y, label.colour});
    }
    return rows;
}

bool operator==(label_row const &a, label_row const &b) {
    // The floats are compared exactly, which works because the expected places and colours are the
    // same constants and not the result of a calculation.
    return a.text == b.text && a.x == b.x && a.y == b.y && a.colour == b.colour;
}

void PrintTo(label_row const &row, std::ostream *out) {
    *out << row.text << " (" << row.x << ", " << row.y << ")";
}

// A vehicle with nothing switched on has no labels. The second part sets all the states at once,
// so the order of the labels is checked along with their texts, places and colours.
TEST(vehicle_thumbnail, each_state_shows_its_label_in_table_order) {
    glm::vec3 const yellow{1.f, 1.f, 0.f};
    glm::vec3 const red{1.f, 0.f, 0.f};
    glm::vec3 const white{1.f};
    TVehiclePhysics physics(0.0, "test", "loco1", 1);
    EXPECT_TRUE(ui::thumbnail_labels(physics).empty());

    physics.Pantographs[0].Raised = true;
    physics.Pantographs[1].Raised = true;
    physics.Battery = true;
    physics.LineBreakerClosed = true;
    physics.ConverterOn = true;
    physics.CompressorRunning = true;
    physics.HornBits = 2;
    // Four bits are set at the front, but three lamps are expected: the lamp at x 490 is red here,
    // although bit 1 makes it white when its red bit is not set, as lamps_only shows.
    physics.EndLights = {2 | 1 | 16 | 4, 32}; // the rear end's lamps are not shown
    std::string const raised = "\xE2\x95\xA8\xE2\x95\xA8\xE2\x95\xA8";
    // An x of -1 stands for no place of its own: such a label follows the one before it on the
    // same line.
    std::vector<label_row> const all{{raised, 126.f, 10.f, yellow}, {raised, 290.f, 10.f, yellow},
                                     {"bat.", 120.f, 55.f, yellow}, {"main.", -1.f, 0.f, yellow},
                                     {"conv.", -1.f, 0.f, yellow},  {"comp.", -1.f, 0.f, yellow},
                                     {"horn", 361.f, 11.f, yellow}, {"o", 490.f, 71.f, red},
                                     {"O", 443.f, 71.f, white},     {"O", 467.f, 18.f, white}};
    EXPECT_EQ(rows_of(ui::thumbnail_labels(physics)), all);

    // a lamp shows white only without its red bit
    TVehiclePhysics lamps_only(0.0, "test", "loco1", 1);
    lamps_only.EndLights[0] = 1 | 32;
    std::vector<label_row> const lamps{{"O", 490.f, 71.f, white}, {"o", 443.f, 71.f, red}};
    EXPECT_EQ(rows_of(ui::thumbnail_labels(lamps_only)), lamps);

    EXPECT_EQ(ui::label_text_colour(red), white);         // mean 0.33
    EXPECT_EQ(ui::label_text_colour(yellow), glm::vec3(0.f)); // mean 0.67
}

// The thumbnail's child region as the last frame drew it; null when none.
ImGuiWindow *drawn_mini() {
    for (auto *window : GImGui->Windows) {
        // ImGui puts the parent's name and a slash before a child window's name. Windows stay in
        // this list after they are no longer drawn, so Active has to be checked as well.
        if (window->Active && std::string(window->Name).find("/mini_") != std::string::npos) {
            return window;
        }
    }
    return nullptr;
}

TEST(vehicle_thumbnail, labels_are_centred_on_their_places_in_the_picture) {
    gui_probe::probe probe(ImVec2(700.f, 400.f));
    glm::vec3 const yellow{1.f, 1.f, 0.f};
    // Each label has a colour of its own, which is how button_of later tells their vertices apart.
    std::vector<ui::thumbnail_label> const labels{{"horn", {361.f, 11.f}, yellow},
                                                  {"o", {490.f, 71.f}, {1.f, 0.f, 0.f}},
                                                  {"bat.", {120.f, 55.f}, {0.f, 0.f, 1.f}},
                                                  {"main.", {-1.f, 0.f}, {0.f, 1.f, 0.f}}};
    float width = 0.f;
    auto const body = gui_probe::probe::in_window([&] {
        // Read inside the window, where the available width is known; the checks use the value of
        // the last frame.
        width = ImGui::GetContentRegionAvail().x;
        ui::draw_vehicle_thumbnail(reinterpret_cast<ImTextureID>(std::intptr_t{5}), {512, 118}, labels);
    });
    probe.frame(body);
    probe.frame(body);
    auto const *mini = drawn_mini();
    ASSERT_NE(mini, nullptr);
    // The picture fills the width and keeps its proportions of 512 to 118.
    float const height = width * 118.f / 512.f;
    EXPECT_FLOAT_EQ(mini->Size.x, width);
    EXPECT_NEAR(mini->Size.y, height, 1.f); // ImGui keeps whole pixels
    // a label's button: the untextured vertices of its colour
    auto const button_of = [mini](glm::vec3 colour) {
        ImU32 const packed = ImGui::ColorConvertFloat4ToU32(ImVec4(colour.r, colour.g, colour.b, 1.f));
        // Starts inside out, with the minimum far above the maximum, so the first vertex added
        // sets both corners.
        ImRect box(ImVec2(1e9f, 1e9f), ImVec2(-1e9f, -1e9f));
        for (auto const &vertex : mini->DrawList->VtxBuffer) {
            // Filled shapes take their texture coordinate from the font atlas's white pixel, while
            // letters use their own, so this keeps the label's text out of the box.
            if (vertex.col == packed && vertex.uv.x == mini->DrawList->_Data->TexUvWhitePixel.x) {
                box.Add(vertex.pos);
            }
        }
        return box;
    };
    ImVec2 const red = button_of({1.f, 0.f, 0.f}).GetCenter();
    // Places are given in picture pixels and scaled to the drawn size. Half a pixel is allowed
    // because positions may be rounded to whole ones.
    EXPECT_NEAR(red.x, mini->Pos.x + width * 490.f / 512.f, 0.51f);
    EXPECT_NEAR(red.y, mini->Pos.y + height * 71.f / 118.f, 0.51f);
    // x = -1 continues the line after the previous label
    auto const bat = button_of({0.f, 0.f, 1.f});
    auto const main = button_of({0.f, 1.f, 0.f});
    EXPECT_NEAR(bat.GetCenter().y, mini->Pos.y + height * 55.f / 118.f, 0.51f);
    EXPECT_EQ(main.Min.y, bat.Min.y);
    // The label without a place starts one item spacing to the right of the previous button, at
    // the same height.
    EXPECT_NEAR(main.Min.x, bat.Max.x + ImGui::GetStyle().ItemSpacing.x, 0.51f);
}

// Without a width there are no proportions to scale by, so not even the child region may appear,
// although a texture is given.
TEST(vehicle_thumbnail, a_picture_without_a_size_draws_nothing) {
    gui_probe::probe probe;
    auto const body = gui_probe::probe::in_window(
        [] { ui::draw_vehicle_thumbnail(reinterpret_cast<ImTextureID>(std::intptr_t{5}), {0, 0}, {}); });
    probe.frame(body);
    EXPECT_EQ(drawn_mini(), nullptr);
}

TEST_F(vehicle_params, without_the_texture_no_thumbnail_is_drawn) {
    // With the battery on there would be a label to show, so it is the missing texture that keeps
    // the thumbnail away.
    loco.Physics->Battery = true;
    probe.frame(body());
    EXPECT_EQ(drawn_mini(), nullptr);
}

// ---------------------------------------------------------------- time and environment

class time_panel : public vehicle_panels {
protected:
    // Sets the scenario that open() is expected to read. The old clock values are already saved by
    // then, because the private members are initialised before this body runs.
    time_panel() {
        scenario_clock::hour = 7;
        scenario_clock::minute = 45;
        scenario_clock::day_of_year = 64;
        auto &settings = global_settings();
        settings.fog_end = 2500.f;
        settings.overcast = 0.5f;
        settings.scenario_weather_temperature = 12.f;
    }
    // Puts back the clock, which the base fixture does not cover; the base destructor, run
    // afterwards, restores the settings.
    ~time_panel() override {
        scenario_clock::hour = hour_;
        scenario_clock::minute = minute_;
        scenario_clock::day_of_year = day_;
    }
    gui_probe::frame_body body() {
        return gui_probe::probe::in_window([this] { panel.draw_contents(); });
    }
    void apply() {
        auto const point = probe.find("Apply", "probe", body());
        ASSERT_TRUE(point);
        probe.click(*point, body());
    }
    // Expects exactly three commands: date and time, weather, temperature, in that order. The time
    // is passed as minutes since midnight.
    void expect_posted(double day, double minutes, double fog, double overcast, double temperature) {
        auto const posted = simulation_packets();
        ASSERT_EQ(posted.size(), 3u);
        struct expected {
            command_id command;
            double param1;
            double param2;
        };
        std::vector<expected> const rows{{commands::setdatetime, day, minutes},
                                         {commands::setweather, fog, overcast},
                                         {commands::settemperature, temperature, 0.0}};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(posted[i].command, rows[i].command) << i;
            EXPECT_EQ(posted[i].action, command_action::press) << i;
            EXPECT_DOUBLE_EQ(posted[i].param1, rows[i].param1) << i;
            EXPECT_DOUBLE_EQ(posted[i].param2, rows[i].param2) << i;
        }
    }

    gui_probe::probe probe;
    ui::time_panel panel{"Time and environment", false};

private:
    std::uint16_t hour_ = scenario_clock::hour;
    std::uint16_t minute_ = scenario_clock::minute;
    std::int32_t day_ = scenario_clock::day_of_year;
};

TEST_F(time_panel, opening_reads_the_scenario_and_drops_unapplied_edits) {
    panel.open();
    EXPECT_TRUE(panel.is_open);
    // Hours as a fraction: 7 + 45 / 60 = 7.75.
    EXPECT_FLOAT_EQ(panel.time, 7.75f);
    EXPECT_EQ(panel.day, 64);
    EXPECT_EQ(panel.visibility, 2500.f);
    EXPECT_EQ(panel.overcast, 0.5f);
    EXPECT_EQ(panel.temperature, 12.f);
    panel.time = 20.f;
    panel.day = 300;
    panel.temperature = -15.f;
    // Opening again reads the scenario anew. The values changed above were never applied, so they
    // must be gone.
    panel.open();
    EXPECT_FLOAT_EQ(panel.time, 7.75f);
    EXPECT_EQ(panel.day, 64);
    EXPECT_EQ(panel.temperature, 12.f);
}

TEST_F(time_panel, apply_posts_the_three_commands_in_order_even_unchanged) {
    panel.open();
    apply();
    // Nothing was edited, yet all three commands are posted with the scenario's own values; 7.75
    // hours times 60 is 465 minutes.
    expect_posted(64.0, 465.0, 2500.0, 0.5, 12.0);

    auto const time_field = probe.find("Time", "probe", body());
    ASSERT_TRUE(time_field);
    // The time goes through the widget itself, while the other values are set directly on the
    // panel.
    probe.type_into(*time_field, "18.5", body());
    panel.day = 100;
    panel.visibility = 1200.f;
    panel.overcast = 1.5f;
    panel.temperature = -5.f;
    // Editing posts nothing by itself; the commands come with Apply.
    EXPECT_TRUE(simulation_packets().empty());
    apply();
    // 18.5 hours times 60 gives 1110 minutes.
    expect_posted(100.0, 1110.0, 1200.0, 1.5, -5.0);
}

} // namespace
