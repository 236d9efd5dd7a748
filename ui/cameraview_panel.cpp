// The camera preview's threads, its children and the picture.
#include "ui/cameraview_panel.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include <imgui.h>

#include "core/settings.h"
#include "core/translation.h"
#include "platform/piped_proc.h"
#include "resources/texture.h"

namespace ui {
namespace {

// The waits are the project's own: a finished thread is restarted no sooner than this after its end,
// so a command that fails at once does not spawn every frame.
constexpr std::chrono::seconds restart_wait{1};
// What the recorder gets to finish its frame when the panel goes, before its child is ended.
constexpr std::chrono::seconds recorder_grace{2};
// Bounds how long the recorder sleeps without a new frame. A stop request does not wake it, so
// this is also about how late it may notice one.
constexpr std::chrono::milliseconds frame_wait{50};
// std::thread has no join with a time limit, so the destructor looks at the state at this
// interval.
constexpr std::chrono::milliseconds stop_poll{5};
constexpr float first_picture_width = 320.f;

// Each side is at least 1, so a setting of 0 by 480 becomes 1 by 480 and neither the buffers nor
// the aspect ratio meet a zero.
glm::ivec2 frame_size() {
    auto const &res = global_settings().extcam_res;
    return {std::max(res.x, 1), std::max(res.y, 1)};
}

// Three bytes a pixel, widened before multiplying so the product is not formed in int: 640 by 480
// gives 921600.
std::size_t frame_bytes(glm::ivec2 size) {
    return static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 3;
}

} // namespace

cameraview_panel::cameraview_panel(std::string name, bool is_open) : ui_panel(std::move(name), is_open) {
    title = global_translation_table().lookup("Camera preview");
    // a constraint instead of the base's auto-fit: the picture follows the window's width
    size_min = {64, 64};
    size_max = {8192, 8192};
}

// Both threads are asked to stop before either is waited for. The capture's child is ended at
// once, while the recorder's gets time to take the rest of its frame. Both threads use this
// object's members and must be joined before those go; destroying a joinable std::thread would
// also end the program.
cameraview_panel::~cameraview_panel() {
    recording_ = false;
    ask_to_stop(capture_);
    ask_to_stop(recorder_);
    // a read blocked on a silent child returns once the child has gone
    terminate_child(capture_);
    if (capture_.thread.joinable()) {
        capture_.thread.join();
    }
    auto const deadline = std::chrono::steady_clock::now() + recorder_grace;
    while (recorder_.thread.joinable() && recorder_.state != finished &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(stop_poll);
    }
    // Reached with a thread that ran out of time, or with one that was not started. In the second
    // case there is no child and the call does nothing.
    if (recorder_.state != finished) {
        terminate_child(recorder_);
    }
    if (recorder_.thread.joinable()) {
        recorder_.thread.join();
    }
}

// Starts, stops and joins the workers once a frame, even while the window is closed; is_open
// affects only the window's first size here. An empty capture command skips all of it.
void cameraview_panel::draw() {
    auto const &settings = global_settings();
    if (settings.extcam_cmd.empty()) {
        return;
    }
    // Joining comes first because it turns finished into idle, the only state from which a worker
    // is launched again.
    join_finished(capture_);
    join_finished(recorder_);
    if (capture_.state == idle && may_start(capture_)) {
        launch(capture_, true);
    }
    if (!recording_) {
        ask_to_stop(recorder_);
    } else if (recorder_.state == idle && may_start(recorder_)) {
        launch(recorder_, false);
    }
    if (is_open) {
        float const scale = settings.ui_scale;
        auto const &style = ImGui::GetStyle();
        // Before a frame size is known the ratio is 4 to 3, giving a height of 240. A capture of
        // 1280 by 720 gives 180.
        float const picture_height = first_picture_width * static_cast<float>(frame_height_ > 0 ? frame_height_ : 3) /
                                     static_cast<float>(frame_width_ > 0 ? frame_width_ : 4);
        ImGui::SetNextWindowSize(ImVec2(first_picture_width * scale + 2.f * style.WindowPadding.x,
                                        picture_height * scale + 2.f * style.WindowPadding.y + ImGui::GetFrameHeight()),
                                 ImGuiCond_FirstUseEver);
    }
    ui_panel::draw();
}

void cameraview_panel::draw_contents() {
    // Stays 0 until the first capture launch, which sets it together with the width and height
    // used below.
    if (frame_bytes_ == 0) {
        return;
    }
    {
        // under the mutex the capture cannot refill the buffer being uploaded
        std::lock_guard const lock(mutex_);
        // Uploads a frame once, however often the panel is drawn. After the capture ends newest_
        // is null, and the last uploaded picture stays on show.
        if (newest_ != nullptr && (!has_upload_ || frames_ != uploaded_)) {
            if (!texture_) {
                texture_ = make_opengl_texture();
            }
            texture_->upload_rgb8(frame_width_, frame_height_, newest_);
            uploaded_ = frames_;
            has_upload_ = true;
        }
    }
    if (texture_name() == 0) {
        return;
    }
    float const width = ImGui::GetContentRegionAvail().x;
    float const height = width * static_cast<float>(frame_height_) / static_cast<float>(frame_width_);
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture_name())), ImVec2(width, height));
}

bool cameraview_panel::set_recording(bool on) {
    // True only if the value changed, so asking for the state it already has returns false.
    return recording_.exchange(on) != on;
}

std::int32_t cameraview_panel::frame_count() const {
    std::lock_guard const lock(mutex_);
    return static_cast<std::int32_t>(frames_);
}

unsigned cameraview_panel::texture_name() const {
    return texture_ && texture_->id > 0 ? static_cast<unsigned>(texture_->id) : 0u;
}

// The worker sets finished as its last step, so the join hardly waits. The time noted here starts
// the restart wait.
void cameraview_panel::join_finished(worker &owner) {
    if (owner.state != finished) {
        return;
    }
    owner.thread.join();
    owner.state = idle;
    owner.ended_at = now();
    owner.has_ended = true;
}

// The first launch needs no wait. After an end noted at 10.0 s, the next may come from 11.0 s.
bool cameraview_panel::may_start(worker const &owner) const {
    return !owner.has_ended || now() - owner.ended_at >= restart_wait;
}

void cameraview_panel::launch(worker &owner, bool capture) {
    auto const &settings = global_settings();
    auto const size = frame_size();
    // Set before the thread exists: its loop moves starting to running, and a later store here
    // could overwrite that.
    owner.state = starting;
    try {
        if (capture) {
            frame_width_ = size.x;
            frame_height_ = size.y;
            frame_bytes_ = frame_bytes(size);
            owner.thread = std::thread(&cameraview_panel::capture_loop, this, command_words(settings.extcam_cmd),
                                       frame_bytes_);
        } else {
            owner.thread = std::thread(&cameraview_panel::recorder_loop, this,
                                       command_words(settings.extcam_rec, record_name), frame_bytes(size));
        }
    } catch (std::system_error const &) {
        // tried again after the restart wait
        owner.state = idle;
        owner.ended_at = now();
        owner.has_ended = true;
    }
}

// Only a starting or running worker is changed. The exchange retries with the freshly read state,
// so a worker that finishes meanwhile keeps finished; overwriting that would keep join_finished
// from ever joining it.
bool cameraview_panel::ask_to_stop(worker &owner) {
    for (int state = owner.state; state == starting || state == running;) {
        if (owner.state.compare_exchange_weak(state, stopping)) {
            return true;
        }
    }
    return false;
}

// finish_child clears the pointer under the same mutex before the child is destroyed, so the
// pointer used here is either null or still alive.
void cameraview_panel::terminate_child(worker &owner) {
    std::lock_guard const lock(mutex_);
    if (owner.child != nullptr) {
        owner.child->terminate();
    }
}

std::unique_ptr<piped_proc> cameraview_panel::start_child(worker &owner, std::vector<std::string> const &words,
                                                          bool to_child) {
    // With a restart about every second, a command that keeps failing is reported once, and again
    // only after a start has succeeded in between.
    auto const log = owner.failure_logged ? piped_proc::failure_log::quiet : piped_proc::failure_log::report;
    auto child = std::make_unique<piped_proc>(words, to_child, log);
    if (!child->started()) {
        owner.failure_logged = true;
        return nullptr;
    }
    owner.failure_logged = false;
    std::lock_guard const lock(mutex_);
    // A borrowed pointer for terminate_child; the loop that called keeps ownership.
    owner.child = child.get();
    return child;
}

// Closed while the stopper can still reach it, so a child that will not end can be ended.
void cameraview_panel::finish_child(worker &owner, std::unique_ptr<piped_proc> child) {
    if (!child) {
        return;
    }
    // Done without the mutex, since closing may wait for the child and terminate_child needs the
    // mutex to end it.
    child->close();
    std::lock_guard const lock(mutex_);
    owner.child = nullptr;
}

// Fills one buffer while newest_ shows the other, so readers see whole frames only. If the child
// did not start, the loop is skipped and the thread goes straight to its cleanup.
void cameraview_panel::capture_loop(std::vector<std::string> words, std::size_t bytes) {
    auto child = start_child(capture_, words, false);
    std::vector<std::uint8_t> buffers[2] = {std::vector<std::uint8_t>(bytes), std::vector<std::uint8_t>(bytes)};
    int expected = starting;
    capture_.state.compare_exchange_strong(expected, running); // a stop asked meanwhile stands
    int current = 0;
    std::size_t filled = 0;
    while (child && capture_.state == running) {
        // A read may bring part of a frame: of 921600 bytes, 600000 may come first and 321600
        // next. Nothing read means the stream is over, and a partial frame is dropped.
        auto const moved = child->read(buffers[current].data() + filled, bytes - filled);
        if (moved == 0) {
            break;
        }
        filled += moved;
        if (filled < bytes) {
            continue;
        }
        {
            std::lock_guard const lock(mutex_);
            // Once this is set, no reader looks at the other buffer, because they follow newest_
            // only under the mutex. That makes it free for the next frame.
            newest_ = buffers[current].data();
            ++frames_;
        }
        frame_ready_.notify_all();
        current ^= 1;
        filled = 0;
    }
    {
        std::lock_guard const lock(mutex_);
        // Must come before the buffers are released, or the panel and the recorder could read
        // freed memory.
        newest_ = nullptr;
    }
    std::vector<std::uint8_t>().swap(buffers[0]);
    std::vector<std::uint8_t>().swap(buffers[1]);
    finish_child(capture_, std::move(child)); // before the state, so joining it never waits on the child
    capture_.state = finished;
}

// Passes on the newest frame each time it is ready for one, so a slow child misses frames in
// between but does not hold up the capture.
void cameraview_panel::recorder_loop(std::vector<std::string> words, std::size_t bytes) {
    auto child = start_child(recorder_, words, true);
    std::vector<std::uint8_t> buffer(bytes);
    int expected = starting;
    recorder_.state.compare_exchange_strong(expected, running);
    std::uint32_t seen = 0;
    {
        std::lock_guard const lock(mutex_);
        // Starts from the present count, so the recording begins with the next frame to arrive.
        seen = frames_;
    }
    std::size_t written = bytes; // nothing pending
    while (child) {
        if (written == bytes) {
            // only between frames: the recorder's file holds whole frames
            if (recorder_.state != running) {
                break;
            }
            std::unique_lock lock(mutex_);
            // On a timeout the loop goes round and checks the state again. On success the mutex is
            // held, so newest_ cannot change during the copy.
            if (!frame_ready_.wait_for(lock, frame_wait, [&] { return frames_ != seen; })) {
                continue;
            }
            seen = frames_;
            // The capture may have ended since it counted this frame, leaving nothing to copy.
            if (newest_ == nullptr) {
                continue;
            }
            // Copied so that the slow write to the child happens after the mutex is released.
            std::memcpy(buffer.data(), newest_, bytes);
            written = 0;
        }
        // A write may take only part of the frame. The rest follows on later rounds, which skip
        // the check for a stop until written reaches bytes again.
        auto const moved = child->write(buffer.data() + written, bytes - written);
        if (moved == 0) {
            break; // the child has gone: no spinning on a dead pipe
        }
        written += moved;
    }
    std::vector<std::uint8_t>().swap(buffer);
    finish_child(recorder_, std::move(child));
    // Last, because join_finished and the destructor take it to mean that the child is closed and
    // the thread is about to return.
    recorder_.state = finished;
}

} // namespace ui
