// A test fixture with fresh default settings, no log files, and the log lines written since it began.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/logs.h"
#include "core/settings.h"

namespace test_support {

class logged_test : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings() = sim_settings{};
        global_settings().debuglog = 0; // the recent-lines buffer still fills
        write_log(marker);
    }

    // The program-log lines written since the test began.
    static std::vector<std::string> logged() {
        auto const lines = log_recent_lines();
        auto const start = std::find(lines.rbegin(), lines.rend(), marker).base();
        return {start, lines.end()};
    }

    static bool was_logged(std::string const &line) {
        auto const lines = logged();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    static constexpr char marker[] = "-- test begins --";
};

} // namespace test_support
