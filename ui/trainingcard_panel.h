// The training card: the instructor's form, the start and end of a training, and its report written on a thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "application/ui_panel.h"
#include "ui/training_report.h"

class TDynamicObject;

class trainingcard_panel : public ui_panel {
public:
    // Seconds since the epoch.
    using clock_source = std::function<std::int64_t()>;

    // The state word's values.
    static constexpr int state_idle = 0; // or failed
    static constexpr int state_finished = 1;
    static constexpr int state_archiving = 2;
    static constexpr int state_not_archived = -1;

    static constexpr std::size_t field_size = 256;
    static constexpr std::size_t remarks_size = 4096;

    explicit trainingcard_panel(std::string name = "Raport szkolenia", bool is_open = false);
    // Joins a report writer that still runs.
    ~trainingcard_panel() override;

    void draw_contents() override;

    // 1 = the recording started; anything else becomes the state word. Starts nothing here.
    virtual int start_recording_hook() { return 1; }
    // Called by the report writer when the report is done; the new state word. Archives nothing here.
    virtual int archive_recording_hook(std::string recording_name) { return 1; }

    // The current recording's file name while a training runs.
    std::optional<std::string> recording_name() const;
    int state() const { return state_.load(); }
    bool running() const { return running_; }

    clock_source clock; // the system clock unless set

    // The form's input buffers (UTF-8, zero-filled to their size).
    ui::training_report::card_fields form;

private:
    void draw_saving_popup();
    void draw_form();
    void start_training();
    void end_training();
    void reset_form();
    std::int64_t now() const;
    double odometer_reading() const;
    void start_writer(ui::training_report::report_contents contents);
    void write_report(ui::training_report::report_contents const &contents, std::string name);

    std::int64_t start_time_ = 0;
    bool running_ = false;
    double distance_ = 0.0; // km, taken at the end
    std::thread writer_;
    std::atomic<int> state_{state_idle};
    std::string recording_name_;
    bool popup_requested_ = false;
    // The vehicle whose odometer gives the distance, with its reading at the start.
    TDynamicObject const *measured_vehicle_ = nullptr;
    double start_odometer_ = 0.0;
};
