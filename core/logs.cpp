// The program and error logs, the recent-lines buffer of the log panel, and the global sink.
#include "core/logs.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <utility>

#include "core/settings.h"
#include "core/utilities.h"
#include "platform/console.h"

namespace {

// Sends program messages to a file, an in-memory buffer and a console, and error messages to a
// file of their own. The free functions forward to one process-wide sink whose mutex is held for
// the whole of each write. Files are opened by the first line that needs them and stay open until
// the directory changes or the sink starts over. The clock and console callbacks run under that
// mutex, which is not recursive, so they must not log themselves.
constexpr int debuglog_files = 1;
// Bits of the "debuglog" setting: 3 turns on both files and console, 0 neither.
constexpr int debuglog_console = 2;

log_clock_time local_clock_now() {
    // One reading serves both the calendar fields and the milliseconds, so the two belong to the
    // same moment.
    auto const now = std::chrono::system_clock::now();
    auto const seconds = std::chrono::system_clock::to_time_t(now);
    auto const milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    log_clock_time out;
    // std::tm counts years from 1900 and months from 0.
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = local.tm_sec;
    out.millisecond = static_cast<int>(milliseconds);
    return out;
}

// Every bit of the type held by the filter drops the message; type 0 is therefore always dropped.
bool is_filtered(char const *text, log_type type, unsigned filter) {
    // A message of type 6 (file and model) passes a filter of 2, as 6 & 2 is 2, but not a filter
    // of 6 or 7. The null test comes first and keeps null away from the string construction in
    // write.
    return text == nullptr || (type & filter) == type;
}

} // namespace

// The helpers in here take no lock; the sink's methods lock the mutex before they call them.
struct log_sink::state {
    struct stream {
        std::ofstream file;
        bool failure_reported = false;
    };

    mutable std::mutex mutex;
    clock_function clock = local_clock_now;
    std::string directory;
    console_function console = platform_console_write_green;
    stream program;
    stream error;
    std::deque<std::string> recent;

    std::string stamp() const {
        auto const t = clock();
        char buffer[256];
        // Hour 9, minute 5 and millisecond 7 end the stamp in "_0905007".
        std::snprintf(buffer, sizeof(buffer), "%d%02d%02d_%02d%02d%03d", t.year, t.month, t.day, t.hour, t.minute,
                      t.millisecond);
        return buffer;
    }

    // Computed when a stream opens, so each stream carries its own stamp.
    std::string file_name(char const *kind, char const *single_name) const {
        auto const &settings = global_settings();
        // Without "multiplelogs" the name is fixed, so the truncating open replaces the previous
        // run's log.
        if (!settings.multiplelogs) {
            return single_name;
        }
        // "sceneryfile" may come from a network peer: it must not steer the file elsewhere.
        return std::string("logs/") + kind + " (" + make_safe_file_name(log_file_scenery_part()) + ") " + stamp() +
               ".txt";
    }

    // Opens (truncating) when closed. A failure is reported once per stream; the next message retries.
    bool ensure_open(stream &target, char const *kind, char const *single_name) {
        if (target.file.is_open()) {
            return true;
        }
        auto const name = file_name(kind, single_name);
        auto const path = directory.empty() ? std::filesystem::path(name) : std::filesystem::path(directory) / name;
        // A failed open leaves the stream's fail bit set; clearing it lets the retry start from a
        // good state.
        target.file.clear();
        target.file.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
        if (target.file.is_open()) {
            return true;
        }
        if (!target.failure_reported) {
            target.failure_reported = true;
            // Written to std::cerr because a log call from here would try to lock the mutex this
            // thread already holds.
            std::cerr << "log: cannot open " << name << std::endl;
        }
        return false;
    }

    void close_files() {
        for (auto *target : {&program, &error}) {
            target->file.close();
            // Lets a failure at the next opening, perhaps in another directory, be reported again.
            target->failure_reported = false;
        }
    }

    static void write_line(stream &target, char const *text) {
        target.file << text << '\n';
        target.file.flush(); // the log has to survive a crash of the process
    }
};

log_sink::log_sink() : state_(std::make_unique<state>()) {}

log_sink::~log_sink() = default;

void log_sink::set_clock(clock_function clock) {
    std::lock_guard lock(state_->mutex);
    state_->clock = std::move(clock);
}

void log_sink::set_working_directory(std::string directory) {
    std::lock_guard lock(state_->mutex);
    // Setting the same directory again must not close the files, as reopening would empty them.
    if (state_->directory == directory) {
        return;
    }
    state_->directory = std::move(directory);
    // Files already open belong to the old directory; the next line opens them in the new one.
    state_->close_files();
}

void log_sink::start_over() {
    std::lock_guard lock(state_->mutex);
    state_->close_files();
    state_->recent.clear();
}

void log_sink::set_console(console_function console) {
    std::lock_guard lock(state_->mutex);
    state_->console = std::move(console);
}

void log_sink::write(char const *text, log_type type) {
    std::lock_guard lock(state_->mutex);
    auto const &settings = global_settings();
    if (is_filtered(text, type, settings.logs_filter)) {
        return;
    }
    auto const debuglog = settings.debuglog;
    // The bit is tested first, so no file is created while file logging is off. A failed open
    // skips only the file; the buffer and console still get the line.
    if ((debuglog & debuglog_files) != 0 && state_->ensure_open(state_->program, "log", "log.txt")) {
        state::write_line(state_->program, text);
    }
    // The panel lists the messages whatever "debuglog" says.
    state_->recent.emplace_back(text);
    // Each call adds one line, so removing one is enough: the 201st pushes out the oldest.
    if (state_->recent.size() > recent_line_limit) {
        state_->recent.pop_front();
    }
    // An empty function turns the console off; calling it untested would throw.
    if ((debuglog & debuglog_console) != 0 && state_->console) {
        state_->console(text);
    }
}

void log_sink::write_error(char const *text, log_type type) {
    std::lock_guard lock(state_->mutex);
    auto const &settings = global_settings();
    // Errors reach neither the buffer nor the console from here; report_error adds them through
    // its second write.
    if (is_filtered(text, type, settings.logs_filter) || (settings.debuglog & debuglog_files) == 0) {
        return;
    }
    // ensure_open also returns true for a file that is already open, so this outer test is what
    // limits the header to a newly opened file.
    if (!state_->error.file.is_open()) {
        if (!state_->ensure_open(state_->error, "errors", "errors.txt")) {
            return;
        }
        auto const header = "ZQ41.EXE " + settings.version_text;
        state::write_line(state_->error, header.c_str());
    }
    state::write_line(state_->error, text);
}

std::deque<std::string> log_sink::recent_lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->recent;
}

std::string log_sink::file_stamp() const {
    std::lock_guard lock(state_->mutex);
    return state_->stamp();
}

log_sink &global_log_sink() {
    // Built on the first call, so code that runs during static initialisation can already log.
    static log_sink sink;
    return sink;
}

void write_log(char const *text, log_type type) {
    global_log_sink().write(text, type);
}

void write_log_str(std::string const &text, log_type type) {
    write_log(text.c_str(), type);
}

void write_log_str_default(std::string const &text) {
    write_log(text.c_str(), log_types::generic);
}

void write_error_log(char const *text, log_type type) {
    global_log_sink().write_error(text, type);
}

void report_error(std::string const &text, log_type type) {
    write_error_log(text.c_str(), type);
    write_log(text.c_str(), type);
}

void report_error_default(std::string const &text) {
    // A copy, in case the text lives somewhere the first write could change.
    auto const copy = text;
    report_error(copy, log_types::generic);
}

std::string log_file_stamp() {
    return global_log_sink().file_stamp();
}

std::string log_file_scenery_part() {
    auto const &scenery = global_settings().sceneryfile;
    // "line.v2.scn" gives "line.v2". Without a '.', rfind returns npos and substr takes the whole
    // text.
    return scenery.substr(0, scenery.rfind('.'));
}

std::deque<std::string> log_recent_lines() {
    return global_log_sink().recent_lines();
}
