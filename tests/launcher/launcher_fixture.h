// Shared fixture of the launcher data tests: the fixture tree as working directory, the log captured.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "tests/core/test_support.h"
#include "tests/support/log_capture.h"

namespace launcher_test {

inline std::filesystem::path fixture_root() { return std::filesystem::path(ZQ_TEST_DIR) / "fixtures"; }

// A base before data_test, so that the scratch directory exists when data_test enters it.
struct scratch_holder {
    test_support::scratch_directory scratch;
};

// Runs in a working directory with fresh settings; the log lines are captured.
class data_test : public ::testing::Test {
protected:
    explicit data_test(std::filesystem::path const &directory = fixture_root()) : working(directory)
    {
        global_settings() = sim_settings{};
        global_settings().debuglog = 2;
    }
    ~data_test() override { global_settings() = sim_settings{}; }

    // Lines with the text in them, in order.
    std::vector<std::string> lines_with(std::string const &part) const
    {
        std::vector<std::string> found;
        for (auto const &line : log.lines()) {
            if (line.find(part) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

    test_support::working_directory working;
    test_support::log_capture log;
};

} // namespace launcher_test
