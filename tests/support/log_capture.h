// Captures the program-log lines written while a test object lives, however full the
// bounded recent-lines buffer already is.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/logs.h"
#include "core/settings.h"

namespace test_support {

// The program-log lines written while the object lives (log files off, console captured).
class log_capture {
public:
    log_capture() : debuglog_(global_settings().debuglog) {
        global_settings().debuglog = 2;
        global_log_sink().set_console([this](std::string_view line) { lines_.emplace_back(line); });
    }
    ~log_capture() {
        global_log_sink().set_console([](std::string_view) {});
        global_settings().debuglog = debuglog_;
    }
    log_capture(log_capture const &) = delete;
    log_capture &operator=(log_capture const &) = delete;

    std::vector<std::string> const &lines() const { return lines_; }
    std::size_t count(std::string const &line) const {
        return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
    }
    std::size_t count_starting(std::string const &prefix) const {
        return static_cast<std::size_t>(std::count_if(
            lines_.begin(), lines_.end(), [&prefix](std::string const &line) { return line.starts_with(prefix); }));
    }
    void clear() { lines_.clear(); }

private:
    int debuglog_;
    std::vector<std::string> lines_;
};

} // namespace test_support
