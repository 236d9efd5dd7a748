// Shared set-up of the tokenizer tests: fresh settings, no log files, and the log lines of one test.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/logs.h"
#include "core/parser.h"
#include "core/settings.h"

namespace parser_testing {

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

    static constexpr char marker[] = "-- tokenizer test --";
};

// Every token to the end of the input, one fetch each.
inline std::vector<std::string> read_all(cParser &parser, bool to_lower = true, char const *delimiters = "\n\r\t ;") {
    std::vector<std::string> result;
    while (parser.fetch_tokens(1, to_lower, delimiters)) {
        std::string token;
        parser.pop_string(token);
        result.push_back(token);
    }
    return result;
}

} // namespace parser_testing
