// The training card's form, its saving popup, and the report writer's thread.
#include "ui/trainingcard_panel.h"

#include <ctime>
#include <system_error>
#include <utility>

#include <imgui.h>

#include "cab/driver_cab.h"
#include "core/logs.h"
#include "physics/vehicle_physics.h"
#include "simulation/vehicle_registry.h"
#include "ui/training_report.h"
#include "vehicle/dynamic_object.h"

namespace {

namespace report = ui::training_report;

// Opened at the end of draw_contents and begun at its start, both in the panel's ID scope.
constexpr char const *saving_popup = "Zapisywanie danych";

// Ties a visible label to an input and to the card field it edits, so drawing, reading and
// clearing the form can share one table.
struct form_input {
    char const *label;
    // ImGui shows nothing of a label from "##" on but still hashes it into the widget's ID, so
    // each id must be unique within the panel.
    char const *id;
    std::string report::card_fields::*field;
};

constexpr form_input single_line_inputs[] = {
    {"Miejsce:", "##place", &report::card_fields::place},
    {"Szkolony:", "##trainee", &report::card_fields::trainee},
    {"Data urodzenia:", "##birthdate", &report::card_fields::birth_date},
    {"Firma:", "##company", &report::card_fields::company},
    {"Instruktor:", "##instructor", &report::card_fields::instructor},
    {"Odcinek trasy:", "##segment", &report::card_fields::segment},
};

// TextUnformatted takes the line as it is, so a percent sign in it is not read as a format.
void text(char const *line) { ImGui::TextUnformatted(line); }

// An input buffer's text: up to its first zero byte.
std::string typed(std::string const &buffer) { return buffer.c_str(); }

// The player's vehicle, else the last one of the vehicle list; null when there is none.
TDynamicObject const *measured_vehicle() {
    if (auto const *player = simulation::player_vehicle()) {
        return player;
    }
    auto const &list = simulation::vehicles();
    // Counts down with index - 1 because the index is unsigned: a list of 3 is tried at 2, 1, 0,
    // and an empty list is never entered. Null entries are skipped.
    for (auto index = list.size(); index > 0; --index) {
        if (auto const *vehicle = list.at(index - 1)) {
            return vehicle;
        }
    }
    return nullptr;
}

} // namespace

trainingcard_panel::trainingcard_panel(std::string name, bool is_open) : ui_panel(std::move(name), is_open) {
    // The buffers need their full size before the first draw, since ImGui writes straight into
    // them.
    reset_form();
}

trainingcard_panel::~trainingcard_panel() {
    // Destroying a std::thread that is still joinable terminates the program; the thread also uses
    // this object through its captured pointer.
    if (writer_.joinable()) {
        writer_.join();
    }
}

std::optional<std::string> trainingcard_panel::recording_name() const {
    if (!running_) {
        return std::nullopt;
    }
    return recording_name_;
}

void trainingcard_panel::draw_contents() {
    // Runs first because an acknowledged popup resets the form, and the rest of this frame then
    // already draws the idle state.
    draw_saving_popup();
    if (running_) {
        auto const start = report::local_calendar_time(start_time_);
        auto const line = "Czas rozpoczęcia: " + report::date_text(start) + " " + report::clock_text(start);
        ImGui::TextUnformatted(line.c_str(), line.c_str() + line.size());
    }
    draw_form();
    // Ending a training leaves running_ set; it is cleared by reset_form once the popup is
    // acknowledged.
    if (running_) {
        if (ImGui::Button("Zakończ szkolenie")) {
            end_training();
        }
    } else if (ImGui::Button("Rozpocznij szkolenie")) {
        start_training();
    }
    if (popup_requested_) {
        ImGui::OpenPopup(saving_popup);
        popup_requested_ = false;
    }
}

void trainingcard_panel::draw_saving_popup() {
    if (!ImGui::BeginPopupModal(saving_popup, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        return;
    }
    bool acknowledged = false;
    // The writer thread may change the state at any moment, so it is loaded once per frame.
    switch (state_.load()) {
    case state_finished:
        // Success needs no click: the popup closes itself and the form is cleared for the next
        // trainee.
        acknowledged = true;
        break;
    case state_idle:
        text("Error occured please contact with administrator!");
        acknowledged = ImGui::Button("OK");
        break;
    case state_not_archived:
        text("The recording of the training has not been archived, please do not start the next training before "
             "manually archiving the file!");
        acknowledged = ImGui::Button("OK");
        break;
    case state_archiving:
        // No button here, so the modal popup blocks the form until the writer stores its result.
        text("Proszę czekać, trwa archiwizacja nagrania...");
        break;
    default:
        break;
    }
    if (acknowledged) {
        ImGui::CloseCurrentPopup();
        reset_form();
    }
    ImGui::EndPopup();
}

void trainingcard_panel::draw_form() {
    for (auto const &input : single_line_inputs) {
        auto &buffer = form.*input.field;
        text(input.label);
        ImGui::SameLine();
        // The size passed includes the closing zero, so a 256-byte buffer holds at most 255 bytes
        // of text.
        ImGui::InputText(input.id, buffer.data(), buffer.size());
    }
    text("Uwagi");
    // A tiny negative width makes ImGui stretch the box to the right edge.
    ImGui::InputTextMultiline("##remarks", form.remarks.data(), form.remarks.size(), ImVec2(-FLT_MIN, 200.f));
}

void trainingcard_panel::start_training() {
    start_time_ = now();
    running_ = true;
    recording_name_ =
        report::recording_name(report::local_calendar_time(start_time_), typed(form.trainee), typed(form.instructor));
    // Must be chosen before the next line, which reads the odometer through this pointer.
    measured_vehicle_ = measured_vehicle();
    start_odometer_ = odometer_reading();
    int const started = start_recording_hook();
    // A failed start still leaves running_ true; the popup shows the message for the state, and
    // its OK button resets the form.
    if (started != 1) {
        state_.store(started);
        popup_requested_ = true;
    }
}

void trainingcard_panel::end_training() {
    // Stored before the thread starts, as a later store could overwrite the writer's result.
    state_.store(state_archiving);
    // The difference of two readings of the same vehicle: 1250.0 at the start and 1262.5 now give
    // 12.5 km.
    distance_ = measured_vehicle_ != nullptr ? odometer_reading() - start_odometer_ : 0.0;
    // Assigning to a std::thread that is still joinable would terminate the program, so an earlier
    // writer is joined even if it has long finished.
    if (writer_.joinable()) {
        writer_.join();
    }
    // Everything the report needs is copied out of the form here, on the GUI thread, so the writer
    // never reads the input buffers.
    report::report_contents contents;
    for (auto const &input : single_line_inputs) {
        contents.fields.*input.field = typed(form.*input.field);
    }
    contents.fields.remarks = typed(form.remarks);
    contents.start = report::local_calendar_time(start_time_);
    contents.end = report::local_calendar_time(now());
    contents.distance = distance_;
    start_writer(std::move(contents));
    popup_requested_ = true;
}

void trainingcard_panel::start_writer(report::report_contents contents) {
    try {
        // The contents are moved and the name is copied into the thread, which leaves it
        // independent of recording_name_.
        writer_ = std::thread([this, contents = std::move(contents), name = recording_name_] {
            write_report(contents, name);
        });
    } catch (std::system_error const &error) {
        report_error(std::string("failed to write training report: ") + error.what());
        // No thread will store a result now; the idle state makes the requested popup show the
        // error text.
        state_.store(state_idle);
    }
}

void trainingcard_panel::write_report(report::report_contents const &contents, std::string name) {
    auto const written = report::write_report(contents, name);
    // Archiving is tried even when the report could not be written, so the recording is not lost
    // with it.
    int state = archive_recording_hook(std::move(name));
    // Only a success is downgraded: a failed report with an archived recording ends as idle, while
    // state_not_archived keeps its own warning.
    if (state == state_finished && written != report::write_result::written) {
        state = state_idle;
    }
    state_.store(state);
}

void trainingcard_panel::reset_form() {
    running_ = false;
    state_.store(state_idle);
    recording_name_.clear();
    for (auto const &input : single_line_inputs) {
        (form.*input.field).assign(field_size, '\0');
    }
    form.remarks.assign(remarks_size, '\0');
}

std::int64_t trainingcard_panel::now() const {
    return clock ? clock() : static_cast<std::int64_t>(std::time(nullptr));
}

double trainingcard_panel::odometer_reading() const {
    if (measured_vehicle_ == nullptr || measured_vehicle_->Physics == nullptr) {
        return 0.0;
    }
    return measured_vehicle_->Physics->Odometer;
}
