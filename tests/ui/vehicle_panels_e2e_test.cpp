// End to end over the map scenery: the training start opens the player's vehicle parameters, the vehicle
// list, the parameters window's status, thumbnail and buttons, and the time panel applied from its menu.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <glad/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_ids.h"
#include "core/scenario_time.h"
#include "core/settings.h"
#include "physics/brake.h"
#include "physics/vehicle_physics.h"
#include "simulation/vehicle_registry.h"
#include "tests/ui/map_run.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/vehicleparams_panel.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr char const *params_window = "Vehicle parameters: loco1###vehicleparams:loco1";
constexpr char const *list_window = "Vehicle list###Vehicle list";
constexpr char const *time_window = "Time and environment###Time and environment";

struct pixel {
    int r = 0;
    int g = 0;
    int b = 0;
};

class vehicle_panels_e2e : public test_support::map_run {
protected:
    static ImGuiWindow *drawn(std::string const &name) { return gui_probe::probe::drawn_window(name); }

    // An ImGui::ActivateItem press of the labelled widget, as a keyboard user gives it: active in the
    // next frame, let go in the one after.
    void press(ImGuiWindow const &window, char const *label, ImGuiID seed = 0)
    {
        ImGui::ActivateItem(ImHashStr(label, 0, seed != 0 ? seed : window.ID));
        ASSERT_TRUE(tick_frame());
    }
    // What the frames since the last call posted, handed on to delivery as the main loop would.
    static std::deque<command_packet> passed_on(command_recipient recipient = recipient_kind::simulation)
    {
        auto batch = global_command_bus().take_pending();
        auto const posted = batch[recipient];
        global_command_bus().push_batch(batch);
        return posted;
    }
    // What the frames since the last call posted; never executed.
    static std::deque<command_packet> dropped(command_recipient recipient = recipient_kind::simulation)
    {
        return global_command_bus().take_pending()[recipient];
    }
    static void expect_press(command_packet const &packet, command_id command, std::string const &payload,
                             double param1 = 0.0, double param2 = 0.0)
    {
        EXPECT_EQ(packet.command, command);
        EXPECT_EQ(packet.action, command_action::press);
        EXPECT_EQ(packet.payload, payload);
        EXPECT_DOUBLE_EQ(packet.param1, param1);
        EXPECT_DOUBLE_EQ(packet.param2, param2);
    }

    // The framebuffer's pixel at a display point, rows from the top.
    static pixel read_pixel(ImVec2 point)
    {
        unsigned char rgba[4] = {};
        int const x = static_cast<int>(point.x);
        int const y = global_settings().framebuffer_height - 1 - static_cast<int>(point.y);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
    static ImGuiWindow *mini_of(ImGuiWindow const &parent)
    {
        for (auto *window : GImGui->Windows) {
            if (window->Active && window->ParentWindow == &parent &&
                std::string(window->Name).find("/mini_") != std::string::npos) {
                return window;
            }
        }
        return nullptr;
    }
};

TEST_F(vehicle_panels_e2e, training_start_vehicle_parameters_and_the_time_panel)
{
    ASSERT_NO_FATAL_FAILURE(start_map_run());
    auto &ui = gui();
    auto *loco = simulation::vehicles().find("loco1");
    ASSERT_NE(loco, nullptr);

    // 1: the training windows are open; the list has opened the player's vehicle and closed
    ASSERT_TRUE(frames(1));
    EXPECT_TRUE(ui.map.is_open);
    EXPECT_TRUE(ui.training_card.is_open);
    ASSERT_EQ(ui.owned_panels.size(), 1u);
    EXPECT_EQ(ui.owned_panels[0]->name, "vehicleparams:loco1");
    EXPECT_EQ(ui.owned_panels[0]->title, "Vehicle parameters: loco1");
    EXPECT_FALSE(ui.vehicle_list.is_open);
    ui.vehicle_list.is_open = true;
    ASSERT_TRUE(frames(3));
    ASSERT_NE(drawn(list_window), nullptr);
    std::string const shown = gui_probe::probe::drawn_text();
    EXPECT_NE(shown.find("Vehiclelistloco1,"), std::string::npos) << shown;
    EXPECT_NE(shown.find("ai1,91234,0.000000km/h"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("ai1w"), std::string::npos) << shown;
    EXPECT_EQ(ui.owned_panels.size(), 1u);
    ui.vehicle_list.is_open = false;

    // 11: the parameters window, status first; scrolled down to its thumbnail and buttons
    auto *params = drawn(params_window);
    ASSERT_NE(params, nullptr);
    std::string const text = gui_probe::probe::drawn_text();
    auto const status = text.find("Vehicleparameters:loco1Devices:");
    EXPECT_NE(status, std::string::npos) << text;
    EXPECT_GT(text.find("Velocity:", status), status);
    ImGui::SetScrollY(params, 100000.f);
    ASSERT_TRUE(frames(2));
    global_command_bus().take_pending();

    auto *mini = mini_of(*params);
    ASSERT_NE(mini, nullptr) << "no thumbnail";
    EXPECT_GT(mini->Size.x, 100.f);
    EXPECT_NEAR(mini->Size.y, mini->Size.x * 118.f / 512.f, 1.f);
    // upright: the blue body above its light band (a picture upside down has the band up there)
    auto const at = [mini](float x, float y) {
        return read_pixel(ImVec2(mini->Pos.x + mini->Size.x * x / 512.f, mini->Pos.y + mini->Size.y * y / 118.f));
    };
    pixel const body = at(200.f, 38.f);
    pixel const band = at(200.f, 77.f);
    EXPECT_GT(body.b, body.r + 30) << body.r << " " << body.g << " " << body.b;
    EXPECT_GT(band.r, body.r + 60) << band.r << " " << band.g << " " << band.b;

    ASSERT_NO_FATAL_FAILURE(press(*params, "Reset position"));
    auto const reset = dropped();
    ASSERT_EQ(reset.size(), 2u);
    expect_press(reset[0], commands::consistteleport, "loco1%t2");
    expect_press(reset[1], commands::resetconsist, "loco1");
    struct row {
        char const *button;
        command_id command;
        double param1;
    };
    for (auto const &r : {row{"Stop and repair", commands::resetconsist, 0.0},
                          row{"Refill main tank", commands::fillcompressor, 0.0},
                          row{"Rupture main pipe", commands::pullalarmchain, 0.0},
                          row{"Move +500m", commands::trainsetmove, 500.0},
                          row{"Move -500m", commands::trainsetmove, -500.0}}) {
        ASSERT_NO_FATAL_FAILURE(press(*params, r.button));
        auto const posted = dropped();
        ASSERT_EQ(posted.size(), 1u) << r.button;
        expect_press(posted[0], r.command, "loco1", r.param1);
    }
    // the player's cab takes the radio stop, at the vehicle
    ASSERT_NE(simulation::player_cab, nullptr);
    ASSERT_NO_FATAL_FAILURE(press(*params, "Radiostop"));
    auto const cab = recipient_kind::vehicle | static_cast<command_recipient>(simulation::player_cab->NetworkId());
    auto const radio = dropped(cab);
    ASSERT_EQ(radio.size(), 1u);
    EXPECT_EQ(radio[0].command, commands::radiostopsend);
    EXPECT_EQ(radio[0].location, glm::vec3(loco->Position));

    // the releaser: a press in its active frame, the release when let go; each executed a frame later
    ASSERT_NE(loco->Physics->Brake, nullptr);
    EXPECT_FALSE(loco->Physics->Brake->ReleaserActive());
    ASSERT_NO_FATAL_FAILURE(press(*params, "independent brake releaser"));
    auto const held = passed_on();
    ASSERT_EQ(held.size(), 1u);
    expect_press(held[0], commands::consistreleaser, "loco1");
    ASSERT_TRUE(tick_frame());
    EXPECT_TRUE(loco->Physics->Brake->ReleaserActive());
    auto const let_go = passed_on();
    ASSERT_EQ(let_go.size(), 1u);
    EXPECT_EQ(let_go[0].command, commands::consistreleaser);
    EXPECT_EQ(let_go[0].action, command_action::release);
    EXPECT_EQ(let_go[0].payload, "loco1");
    ASSERT_TRUE(tick_frame());
    EXPECT_FALSE(loco->Physics->Brake->ReleaserActive());
    EXPECT_TRUE(passed_on().empty());

    // 12: the time panel from the "Mode windows" menu, which a pointer at the top calls up
    auto &settings = global_settings();
    settings.mouse_control_active = true;
    settings.cursor_position = {200.f, 10.f};
    ASSERT_TRUE(frames(2));
    auto const *bar = drawn("##MainMenuBar");
    ASSERT_NE(bar, nullptr);
    ASSERT_NO_FATAL_FAILURE(press(*bar, "Mode windows", ImHashStr("##menubar", 0, bar->ID)));
    ASSERT_TRUE(frames(1));
    auto const *menu = drawn("##Menu_00");
    ASSERT_NE(menu, nullptr) << "the menu stays closed";
    ASSERT_NO_FATAL_FAILURE(press(*menu, "Time and environment"));
    settings.cursor_position = {320.f, 300.f};
    ASSERT_TRUE(frames(2));
    auto &time = ui.time;
    ASSERT_TRUE(time.is_open);
    auto *time_panel = drawn(time_window);
    ASSERT_NE(time_panel, nullptr);
    EXPECT_FLOAT_EQ(time.time, 10.5f);
    EXPECT_EQ(time.day, scenario_clock::day_of_year);
    EXPECT_EQ(time.visibility, settings.fog_end); // drawn between the atmo's two ends
    EXPECT_TRUE(time.visibility >= 1500.f && time.visibility <= 2500.f) << time.visibility;
    EXPECT_FLOAT_EQ(time.overcast, 0.4f);
    EXPECT_EQ(time.temperature, 12.f);
    EXPECT_TRUE(dropped().empty());

    // the sliders' values, as dragged there
    time.time = 18.5f;
    time.day = 100;
    time.visibility = 1200.f;
    time.overcast = 1.5f;
    time.temperature = -5.f;
    ASSERT_NO_FATAL_FAILURE(press(*time_panel, "Apply"));
    auto const applied = passed_on();
    ASSERT_EQ(applied.size(), 3u);
    expect_press(applied[0], commands::setdatetime, "", 100.0, 1110.0);
    expect_press(applied[1], commands::setweather, "", 1200.0, 1.5);
    expect_press(applied[2], commands::settemperature, "", -5.0, 0.0);
    ASSERT_TRUE(tick_frames(2));
    EXPECT_EQ(scenario_clock::hour, 18);
    EXPECT_EQ(scenario_clock::minute, 30);
    EXPECT_EQ(scenario_clock::day_of_year, 100);
    EXPECT_EQ(settings.fog_end, 1200.f);
    EXPECT_EQ(settings.weather, "rain:");
    EXPECT_EQ(settings.scenario_weather_temperature, -5.f);
    EXPECT_TRUE(errors().empty()) << log();
}

} // namespace
