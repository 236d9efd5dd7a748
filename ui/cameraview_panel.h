// The external camera preview: a capture child ("extcam.cmd") feeds frames to a capture thread, a
// recorder thread passes them to a recorder child ("extcam.rec") while recording is switched on.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "application/ui_panel.h"

class opengl_texture;
class piped_proc;

namespace ui {

class cameraview_panel : public ui_panel {
public:
    // Thread states; 2 asks a running or starting thread to stop.
    static constexpr int starting = 0;
    static constexpr int running = 1;
    static constexpr int stopping = 2;
    static constexpr int finished = 3;
    static constexpr int idle = 4;

    using clock_function = std::function<std::chrono::steady_clock::time_point()>;

    // Titled with the translation of "Camera preview".
    cameraview_panel(std::string name, bool is_open);
    // Stops both threads and their children and joins them.
    ~cameraview_panel() override;

    // Every frame, open or not (nothing when "extcam.cmd" is empty): finished threads are joined, the
    // capture restarted and the recorder started as requested; then the window.
    void draw() override;
    // The newest frame, uploaded when it changed, fitted to the window's width.
    void draw_contents() override;
    // True when the requested state changed.
    bool set_recording(bool on);

    int capture_state() const { return capture_.state.load(); }
    int recorder_state() const { return recorder_.state.load(); }
    // Frames the capture has published so far (wraps).
    std::int32_t frame_count() const;
    // GL name of the preview texture; 0 before the first upload.
    unsigned texture_name() const;

    std::string record_name;                             // put in place of "{RECORD}" in "extcam.rec"
    clock_function now = std::chrono::steady_clock::now; // when finished threads were seen to end

private:
    struct worker {
        std::atomic<int> state{idle};
        std::thread thread;
        piped_proc *child = nullptr; // under the panel's mutex, while the thread's child lives
        std::chrono::steady_clock::time_point ended_at{};
        bool has_ended = false;
        std::atomic<bool> failure_logged{false}; // a failing start is logged once until one succeeds
    };

    void capture_loop(std::vector<std::string> words, std::size_t frame_bytes);
    void recorder_loop(std::vector<std::string> words, std::size_t frame_bytes);
    // The child started for the worker and known to the stopper; null when it did not start.
    std::unique_ptr<piped_proc> start_child(worker &owner, std::vector<std::string> const &words, bool to_child);
    void finish_child(worker &owner, std::unique_ptr<piped_proc> child);
    void join_finished(worker &owner);
    bool may_start(worker const &owner) const;
    void launch(worker &owner, bool capture);
    // Moves a starting or running thread to stopping; true when it was one of those.
    static bool ask_to_stop(worker &owner);
    void terminate_child(worker &owner);

    worker capture_;
    worker recorder_;
    mutable std::mutex mutex_;
    std::condition_variable frame_ready_;
    std::uint8_t const *newest_ = nullptr; // the newest whole frame, in the capture's buffers
    std::uint32_t frames_ = 0;             // unsigned, so it wraps without overflow
    std::atomic<bool> recording_{false};
    std::size_t frame_bytes_ = 0; // of the capture now running, for the upload
    int frame_width_ = 0;
    int frame_height_ = 0;
    std::unique_ptr<opengl_texture> texture_;
    std::uint32_t uploaded_ = 0;
    bool has_upload_ = false;
};

} // namespace ui
