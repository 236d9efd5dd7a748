// The render queue's test fixture: a scratch data tree with the base script and the test screens,
// a thread-safe log capture and a started queue ("python.threadedupload" off, no GL).
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/logs.h"
#include "application/application.h"
#include "core/settings.h"
#include "resources/python_render_request.h"
#include "scripting/python_render_queue.h"
#include "scripting/python_value_set.h"
#include "tests/core/test_support.h"

namespace test_support {

// Program-log lines from any thread (the worker logs too).
class shared_log {
public:
    // The callback holds a bare pointer to this object, which is why copying is deleted and the
    // destructor has to replace the callback.
    shared_log() {
        global_log_sink().set_console([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    // An empty callback takes over, so a line logged later cannot be appended to the destroyed
    // vector.
    ~shared_log() { global_log_sink().set_console([](std::string_view) {}); }
    shared_log(shared_log const &) = delete;
    shared_log &operator=(shared_log const &) = delete;

    // Returns a copy made under the lock; the counting methods walk that copy while other threads
    // go on appending.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Compares whole lines, so a line with extra text at either end is not counted.
    std::size_t count(std::string const &line) const {
        auto const all = lines();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
    }
    // For lines whose tail varies: the prefix must sit at the very start of the line.
    std::size_t count_starting(std::string const &prefix) const {
        auto const all = lines();
        return static_cast<std::size_t>(
            std::count_if(all.begin(), all.end(), [&](std::string const &line) { return line.starts_with(prefix); }));
    }
    std::size_t count_containing(std::string const &part) const {
        auto const all = lines();
        return static_cast<std::size_t>(std::count_if(
            all.begin(), all.end(), [&](std::string const &line) { return line.find(part) != std::string::npos; }));
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Polls until the condition holds; false after the deadline.
inline bool wait_until(std::function<bool()> const &condition, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    // The steady clock keeps the deadline unaffected by changes of the wall clock.
    auto const end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        // The condition is tested before the deadline, so one that already holds gives true even
        // with a deadline of zero.
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The picture of a target as the test screens write texts: its bytes up to the first NUL.
inline std::string picture_text(python_rt &target) {
    std::lock_guard lock(target.lock);
    std::string text(target.pixels.begin(), target.pixels.end());
    // Without a NUL, find() gives npos and substr() returns the whole text: a 1 x 1 picture of the
    // bytes "abc" reads as "abc".
    return text.substr(0, text.find('\0'));
}

// Read under the target's lock because the worker may be storing a picture at that moment. Tests
// compare two readings to see whether a new picture arrived.
inline std::int64_t picture_stamp(python_rt &target) {
    std::lock_guard lock(target.lock);
    return target.stamp;
}

// Member order matters here: the settings are copied before SetUp() changes them, and the log
// capture outlives TearDown(), so lines written while the queue stops are still caught.
class python_queue_test : public ::testing::Test {
protected:
    void SetUp() override {
        auto &settings = global_settings();
        settings.python_enabled = true;
        // With this off the worker leaves its pictures for drain_uploads(), so tests without a GL
        // context can still read them from the target.
        settings.python_threadedupload = false;
        settings.debuglog = 3;
        settings.logs_filter = 0;
        global_log_sink().start_over();
        scratch.write("python/local/abstractscreenrenderer.py",
                      read_file(std::filesystem::path(ZQ_SOURCE_DIR) / "content/python/local/abstractscreenrenderer.py"));
        for (auto const &entry : std::filesystem::directory_iterator(std::filesystem::path(ZQ_TEST_DIR) / "data/screens")) {
            scratch.write("python/local/" + entry.path().filename().string(), read_file(entry.path()));
        }
        scratch.write("zq41.ini", "python.enabled yes\n");
        // Comes after the files are written, so that lookups remembered from an earlier test's
        // tree do not answer for this one.
        clear_file_resolver_cache();
    }
    void TearDown() override {
        // The worker has to be gone before the settings it reads are put back and the scratch tree
        // is destroyed. A test may have stopped the queue already; a second stop is fine.
        queue.stop();
        global_log_sink().start_over();
        global_settings() = saved_settings;
    }

    bool start() { return queue.start(); }
    // A request of one screen with the code for the "runner" screen (or none).
    bool enqueue(std::shared_ptr<python_rt> const &target, std::string const &screen = "python/local/runner",
                 std::string const &code = "", std::function<void(python_value_set &)> const &fill = {}) {
        python_render_request request;
        request.screen = screen;
        request.values = std::make_unique<python_value_set>();
        // Without code the state has no "code" entry, and the runner paints its default text, such
        // as "renders=2".
        if (!code.empty()) {
            request.values->add_text("code", code);
        }
        if (fill) {
            fill(*request.values);
        }
        request.target = target;
        return queue.enqueue(request);
    }
    // Enqueues and waits for the target's next picture.
    bool render(std::shared_ptr<python_rt> const &target, std::string const &code = "",
                std::function<void(python_value_set &)> const &fill = {}) {
        // Read before the request goes in: a quick worker could otherwise store the picture first,
        // and the wait below would run to its deadline.
        auto const before = picture_stamp(*target);
        if (!enqueue(target, "python/local/runner", code, fill)) {
            return false;
        }
        // A script that fails stores no picture, so this gives false after 20 seconds; tests of
        // failures use enqueue() and wait for a log line instead.
        return wait_until([&] { return picture_stamp(*target) != before; });
    }
    std::string errors() const { return read_file(scratch.path() / "errors.txt"); }

    sim_settings saved_settings = global_settings();
    scratch_directory scratch;
    // Declared after the scratch directory because it takes its path, and therefore destroyed
    // before it.
    working_directory directory{scratch.path()};
    shared_log log;
    // the application's own, which generated textures ask
    python_render_queue &queue = global_application().python_queue();
};

} // namespace test_support
