// Program and error logs: message categories, the write_log family and the sink behind it.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Category bits of one message; "logs.filter" drops a message whose every bit it holds.
using log_type = unsigned;

namespace log_types {
constexpr log_type generic = 1;
constexpr log_type file = 2; // missing files
constexpr log_type model = 4;
constexpr log_type texture = 8;
constexpr log_type lua = 16;
constexpr log_type material = 32;
constexpr log_type shader = 64;
constexpr log_type net = 128;
constexpr log_type traction = 512;
} // namespace log_types

// Local calendar time as the log file names use it.
struct log_clock_time {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Owns the two log files and the recent-lines buffer. The settings ("debuglog", "logs.filter",
// "multiplelogs", "sceneryfile", the version text) are read from the global settings at every call.
class log_sink {
public:
    using clock_function = std::function<log_clock_time()>;
    using console_function = std::function<void(std::string_view line)>;

    static constexpr std::size_t recent_line_limit = 200;

    // The local clock, the process working directory and the platform console.
    log_sink();
    ~log_sink();
    log_sink(log_sink const &) = delete;
    log_sink &operator=(log_sink const &) = delete;

    void set_clock(clock_function clock);
    // Log file names are taken relative to this directory; empty means the process's own. A change
    // closes the open files, which reopen (emptied) in the new directory with the next line.
    void set_working_directory(std::string directory);
    // As a new process has it: both logs closed (the next line opens its file again, truncating) and
    // no recent lines. For a second run in one process, as the tests make.
    void start_over();
    void set_console(console_function console);

    void write(char const *text, log_type type);
    void write_error(char const *text, log_type type);

    // The buffered program-log lines, oldest first (a copy taken under the lock).
    std::deque<std::string> recent_lines() const;

    // "%d%02d%02d_%02d%02d%03d" of year, month, day, hour, minute, millisecond: no seconds.
    std::string file_stamp() const;

private:
    // Streams and lock stay out of this header, which nearly every source includes.
    struct state;
    std::unique_ptr<state> state_;
};

// The sink that the free functions below write to.
log_sink &global_log_sink();

void write_log(char const *text, log_type type = log_types::generic);
void write_log_str(std::string const &text, log_type type);
void write_log_str_default(std::string const &text);
void write_error_log(char const *text, log_type type = log_types::generic);
// Error log first, then the program log; another thread's line may fall between the two.
void report_error(std::string const &text, log_type type = log_types::generic);
void report_error_default(std::string const &text);

std::string log_file_stamp();
// "sceneryfile" cut before its last '.', the whole text when it holds none.
std::string log_file_scenery_part();
// What the log panel shows: the last 200 program-log lines, oldest first.
std::deque<std::string> log_recent_lines();
