// debug_panel: the driving mode's "Debug Data" window: sections of diagnostic text and the world, time and settings controls.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "application/ui_panel.h"
#include "ui/debug_vehicle_sections.h"

class debug_panel : public ui_panel {
public:
    debug_panel(std::string name, bool is_open);
    ~debug_panel() override;

    // Only while open: chooses what to inspect and rebuilds every section.
    void update() override;
    // The window in the fixed-pitch font, title included.
    void draw() override;
    void draw_contents() override;

    debug_inspection const &inspection() const { return inspected_; }

    debug_vehicle_lines vehicle_lines;
    std::vector<text_line> scenario_lines;
    std::vector<text_line> event_queue_lines;
    std::vector<text_line> power_grid_lines;
    std::vector<text_line> camera_lines;
    std::vector<text_line> renderer_lines;
    std::vector<text_line> uart_lines;
    std::array<char, 128> event_search{};
    bool by_this_vehicle_only = false;
    // A network client shows no world controls; asks the application unless replaced.
    std::function<bool()> is_network_client;

private:
    void inspect();
    void draw_vehicle_sections();
    void draw_repair_button();
    void draw_scenario();
    void draw_weather_and_date_controls();
    void draw_debug_time_controls();
    void draw_event_queue();
    void draw_power_grid();
    void draw_settings();
    void draw_graphics_settings();
    void draw_sound_settings();
    void draw_uart();

    debug_vehicle_sections vehicle_sections_;
    debug_inspection inspected_;
};
