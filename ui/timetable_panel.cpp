// The timetable panel's title, relation and weight lines, the box-drawn timetable with its first row's colour, and its window.
#include "ui/timetable_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/vec4.hpp>
#include <imgui.h>

#include "application/ui_layer.h"
#include "core/scenario_time.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "driver/timetable.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "ui/train_choice.h"
#include "vehicle/dynamic_object.h"

namespace {

// Each update rebuilds the title, the text lines and the table from nothing for the train in view,
// and draw only shows the result. Collapsed, the panel holds the relation and the next stop;
// expanded, the weights and the table. A timetable row takes two table lines, arrival above
// departure, and only the first row shown is coloured by how the train stands against its
// timetable. The cells are padded to fixed widths, so the columns line up only in a mono font.
constexpr int title_width = 37;
// With one blank on either side this fills the 36 dashes between the borders' column marks, so the
// border strings must change along with it.
constexpr std::size_t name_cell = 34;
constexpr glm::vec4 late_colour{0.6431f, 0.3294f, 0.3294f, 1.f};
constexpr glm::vec4 ready_colour{0.3294f, 0.6431f, 0.5176f, 1.f};
constexpr glm::vec4 waiting_colour{0.6431f, 0.5176f, 0.3294f, 1.f};

std::string printable(std::string const &text) { return to_ascii_printable(text, true); }

// Padded with blanks or cut to the width.
std::string fitted(std::string text, std::size_t width) {
    // The width counts bytes, which equal columns only for ASCII; the station name therefore goes
    // through printable first.
    text.resize(width, ' ');
    return text;
}

std::string speed_cell(float speed) {
    std::string const text = "   " + to_string_fixed(speed, 0);
    // Keeps the last three characters, which aligns the number to the right: 80 gives " 80" and
    // 120 gives "120".
    return text.substr(text.size() - 3);
}

// "HH:MM" with the tenths of the minute as a superscript; a pass-through row has none.
std::string time_cell(int hour, float minute) {
    if (hour == -1) {
        return "  │   ";
    }
    // Adding 100 supplies the leading zero once the last two digits are taken: 7 becomes 107 and
    // then "07".
    std::string const hundreds = to_string_int(saturated_int(hour + 100.0));
    return hundreds.substr(hundreds.size() - 2) + ":" + format_superscript_tenths(minute, true, 3);
}

std::string running_time_cell(TTimetable const &timetable, int row) {
    // Rows count from 1, so the first one has no earlier departure to measure from.
    if (row <= 1) {
        return "   ";
    }
    auto const &previous = timetable.rows[static_cast<std::size_t>(row - 1)];
    auto const &stop = timetable.rows[static_cast<std::size_t>(row)];
    double minutes = 0.0;
    // A pass-through row has no arrival, so its departure ends the run, less half a minute and
    // never below zero: 10:05 to 10:10 gives 4.5 minutes, and a run of 0.3 minutes gives 0.
    if (stop.arrival_hour == -1) {
        minutes = std::max(clock_difference_minutes(previous.departure_hour, previous.departure_minute,
                                                    stop.departure_hour, stop.departure_minute) - 0.5,
                           0.0);
    } else {
        minutes = clock_difference_minutes(previous.departure_hour, previous.departure_minute, stop.arrival_hour,
                                           stop.arrival_minute);
    }
    return format_superscript_tenths(static_cast<float>(minutes), false, 3);
}

char const *track_marker(TTimetableStop const &stop) { return stop.tracks == 1 ? " ┃  " : " ║  "; }

// The tests stand in order of priority: a negative waiting time outranks readiness, readiness
// outranks standing at a passenger stop, and the plain colour is what remains.
glm::vec4 first_row_colour(TAutoDriver const &driver, TDynamicObject const &vehicle, int row) {
    auto const &timetable = driver.Timetable();
    auto const &stop = timetable.rows[static_cast<std::size_t>(row)];
    if (driver.WaitingTime() < 0.0) {
        return late_colour;
    }
    // Minutes since midnight, with the seconds as a fraction (0.0167 is about 1/60): 10:30:30
    // gives about 630.5, to compare with a 10:31 departure at 631.
    double const now = scenario_clock::hour * 60.0 + scenario_clock::minute + scenario_clock::second * 0.0167;
    bool const departure_due = now >= stop.departure_hour * 60.0 + stop.departure_minute;
    // Both the timetable's current row and the row drawn must lie before the current stop. After
    // that one reason is enough: no arrival time, the stop's flag, or a departure time that has
    // been reached.
    if (timetable.current_row < timetable.current_stop && row < timetable.current_stop &&
        (stop.arrival_hour == -1 || stop.StopFlag() || departure_due)) {
        return ready_colour;
    }
    // The sign is dropped so that moving backwards counts as moving too; a vehicle without physics
    // counts as standing.
    double const speed = vehicle.Physics != nullptr ? std::abs(vehicle.Physics->SpeedKmh) : 0.0;
    if (driver.AtPassengerStop() && speed < 1.0) {
        return waiting_colour;
    }
    return global_settings().uitextcolor;
}

std::string separator_line(TTimetableStop const &stop, TTimetableStop const &next) {
    // The speed column gets a rule only where the speed changes; otherwise it stays open, to match
    // the blank speed cell of the row below. The crossing on the right takes the track marker of
    // the row below.
    return std::string(stop.section_speed != next.section_speed ? "├─────┼" : "│     ├") +
           "────────────────────────────────────" + (next.tracks == 1 ? "╂" : "╫") + "─────────┼─────┤";
}

// The driving unit's mass in kg: the driver's vehicle and its permanently coupled neighbours,
// which a multiple unit (type 1 or 512) keeps in the train's weight.
double driving_unit_mass(TAutoDriver const &driver) {
    auto const *controlling = driver.PowerMover;
    if (driver.Vehicle == nullptr ||
        (controlling != nullptr && (controlling->Type == train_type::ezt || controlling->Type == train_type::dmu))) {
        return 0.0;
    }
    double mass = 0.0;
    // Only the direct neighbour on each side is looked at, and either may be missing.
    for (auto const *part : {driver.Vehicle, driver.Vehicle->CoupledFront(coupling::unit),
                             driver.Vehicle->CoupledRear(coupling::unit)}) {
        if (part != nullptr && part->Physics != nullptr) {
            mass += part->Physics->TotalMass;
        }
    }
    return mass;
}

} // namespace

void timetable_panel::update() {
    if (!is_open) {
        return;
    }
    // Both lists are emptied before the early returns: without a driver draw then finds no text
    // and shows no window, and a collapsed panel keeps no old table.
    text_lines.clear();
    table_lines.clear();
    // The width is passed twice, as padding and as cut, so the clock keeps its place whatever the
    // length of the translated word.
    title = format("%-*.*s    Time: %d:%02d:%02d", title_width, title_width,
                   global_translation_table().lookup_cstr("Timetable"), scenario_clock::hour, scenario_clock::minute,
                   scenario_clock::second);
    auto const *vehicle = ui::train_in_view();
    auto const *driver = ui::train_driver(vehicle);
    if (driver == nullptr) {
        return;
    }
    auto const colour = global_settings().uitextcolor;
    auto const &timetable = driver->Timetable();
    std::string relation = printable(driver->Relation());
    if (!relation.empty()) {
        relation += " (" + printable(timetable.TrainName) + ")";
    }
    // Added even when the relation is empty, because draw needs at least one text line to show the
    // window.
    text_lines.push_back({relation, colour});
    if (!expand) {
        auto const next_stop = driver->TimetableText();
        if (!next_stop.empty()) {
            text_lines.push_back({" -> " + next_stop, colour});
        }
        return;
    }
    add_weight_lines(*driver);
    if (timetable.stop_count > 0) {
        add_table(*driver, *vehicle);
    } else {
        text_lines.push_back({global_translation_table().lookup_cstr("(no timetable)"), colour});
    }
}

void timetable_panel::add_weight_lines(TAutoDriver const &driver) {
    auto const *occupied = driver.Mover;
    if (occupied == nullptr || (occupied->Category & 1) == 0) {
        return;
    }
    auto const colour = global_settings().uitextcolor;
    // The actual weight leaves out the driving unit and goes from kg to t: a consist of 520000 kg
    // with a unit of 80000 kg shows 440 t.
    text_lines.push_back({format("Consist weight: %d t (specified) %d t (actual)\nConsist length: %d m",
                                 saturated_int(driver.Timetable().TrainMass()),
                                 saturated_int((driver.consist_mass - driving_unit_mass(driver)) / 1000.0),
                                 saturated_int(driver.consist_length)),
                          colour});
    text_lines.push_back({std::string(), colour});
}

void timetable_panel::add_table(TAutoDriver const &driver, TDynamicObject const &vehicle) {
    auto const &timetable = driver.Timetable();
    // rows count from 1; the indices come from data, so they stay inside the rows there are
    int const first = std::max(timetable.current_row, 1);
    int const last = std::min(timetable.stop_count, TTimetable::max_rows - 1);
    // With no row left, as when the current row is 9 of 8 stops, not even the borders are drawn.
    if (first > last) {
        return;
    }
    auto const colour = global_settings().uitextcolor;
    table_lines.push_back({"┌─────┬────────────────────────────────────┬─────────┬─────┐", colour});
    for (int row = first; row <= last; ++row) {
        auto const &stop = timetable.rows[static_cast<std::size_t>(row)];
        // The first row shown always carries its speed, since the row that last gave it may no
        // longer be in the table. That test also comes first so that row 1 is not compared with
        // row 0.
        bool const speed_shown =
            row == first || stop.section_speed != timetable.rows[static_cast<std::size_t>(row - 1)].section_speed;
        // The position on the left and the track data on the right share the name cell: 6 bytes of
        // track data leave 28 for the position. The min keeps the unsigned subtraction from
        // wrapping when the data is longer than the cell.
        std::size_t const position_width = name_cell - std::min(stop.track_data.size(), name_cell);
        std::string const position = stop.km_position > 0.f ? to_string_fixed(stop.km_position, 2) : std::string();
        auto const row_colour = row == first ? first_row_colour(driver, vehicle, row) : colour;
        table_lines.push_back({"│ " + (speed_shown ? speed_cell(stop.section_speed) : std::string("   ")) + " │ " +
                                   fitted(printable(stop.station_name), name_cell) + track_marker(stop) +
                                   time_cell(stop.arrival_hour, stop.arrival_minute) + " │ " +
                                   running_time_cell(timetable, row) + " │",
                               row_colour});
        table_lines.push_back({"│     │ " + fitted(position, position_width) + stop.track_data + track_marker(stop) +
                                   time_cell(stop.departure_hour, stop.departure_minute) + " │     │",
                               row_colour});
        // The separator reads the row below, so the last row gets none and the bottom border
        // follows it.
        if (row < last) {
            table_lines.push_back(
                {separator_line(stop, timetable.rows[static_cast<std::size_t>(row + 1)]), colour});
        }
    }
    table_lines.push_back({"└─────┴────────────────────────────────────┴─────────┴─────┘", colour});
}

void timetable_panel::draw() {
    if (!is_open || text_lines.empty()) {
        return;
    }
    auto *font = ui_layer::gui_font_mono;
    if (font != nullptr) {
        ImGui::PushFont(font); // the title bar too
    }
    if (begin_window()) {
        draw_body();
    }
    // ImGui needs End after every Begin, even for a collapsed window, so it stays outside the
    // condition. The font is popped after it, and only if it was pushed.
    ImGui::End();
    if (font != nullptr) {
        ImGui::PopFont();
    }
}

void timetable_panel::draw_body() {
    ui_panel::draw_contents();
    if (!expand) {
        return;
    }
    // Without vertical spacing the bars of neighbouring lines meet. Pushed only here, so the text
    // lines above keep their normal spacing.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1.f, 0.f));
    for (auto const &line : table_lines) {
        draw_line(line);
    }
    ImGui::PopStyleVar();
}
