// Scenario links: which targets open, what the handler receives, and that nothing is left unreaped.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/utilities.h"
#include "launcher/scenario_links.h"
#include "tests/core/test_support.h"
#include "tests/support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fake "xdg-open" first on PATH that writes its pid and its arguments, one per line, into a file
// named after the pid; the data tree is a copy of the fixtures' "docs".
class link_opening : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(scratch.path() / "data");
        fs::copy(fs::path(ZQ_TEST_DIR) / "fixtures/docs", scratch.path() / "data/docs", fs::copy_options::recursive);
        // The script writes to a ".tmp" file and renames it when done, so a reader never takes a
        // half-written call for a finished one. "$$" is the shell's own pid, which gives each call
        // its own file.
        auto const script =
            scratch.write("bin/xdg-open", "#!/bin/sh\n{ echo \"$$\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" +
                                              (scratch.path() / "calls").string() +
                                              "/$$.tmp\"\n"
                                              "mv \"" +
                                              (scratch.path() / "calls").string() + "/$$.tmp\" \"" +
                                              (scratch.path() / "calls").string() + "/$$\"\n");
        fs::create_directories(scratch.path() / "calls");
        // Without the execute permission the script could not be started as a program.
        fs::permissions(script, fs::perms::owner_all);
        char const *path = std::getenv("PATH");
        // The optional keeps an unset PATH apart from an empty one, so that TearDown can restore
        // either.
        saved_path = path == nullptr ? std::optional<std::string>{} : std::string(path);
        // The old directories stay behind the fake one because the script itself needs mv.
        setenv("PATH", ((scratch.path() / "bin").string() + ":" + saved_path.value_or("/usr/bin:/bin")).c_str(), 1);
        // Entered last, once the data tree is complete; relative targets such as "docs/Route.PDF"
        // are resolved from here.
        working.emplace(scratch.path() / "data");
    }
    void TearDown() override {
        working.reset();
        if (saved_path) {
            setenv("PATH", saved_path->c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }

    // The lines of every finished call (pid first), waited for up to 10 s.
    std::vector<std::vector<std::string>> calls(std::size_t expected) const {
        // Polls the directory every 10 ms and reads it afresh each time. When the wait runs out,
        // what has been found is returned, so callers must check the size. Directory order is
        // unspecified, so the calls may come in any order.
        std::vector<std::vector<std::string>> found;
        for (auto waited = 0ms; waited < 10000ms; waited += 10ms) {
            found.clear();
            for (auto const &entry : fs::directory_iterator(scratch.path() / "calls")) {
                if (entry.path().extension() != ".tmp") {
                    auto lines = split_string(test_support::read_file(entry.path()), '\n');
                    // The file ends with a newline, which can leave an empty last piece after
                    // splitting; it is not an argument.
                    if (!lines.empty() && lines.back().empty()) {
                        lines.pop_back();
                    }
                    found.push_back(std::move(lines));
                }
            }
            if (found.size() >= expected) {
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        return found;
    }

    // A reaped child leaves no /proc entry; a zombie keeps one until its parent waits.
    static bool reaped_within(std::string const &pid, std::chrono::milliseconds limit) {
        // Polls because the child is reaped at some time after its call file appears. It relies on
        // the /proc directory of Linux.
        for (auto waited = 0ms; waited < limit; waited += 10ms) {
            if (!fs::exists("/proc/" + pid)) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    test_support::scratch_directory scratch;
    std::optional<test_support::working_directory> working;
    std::optional<std::string> saved_path;
};

// The script prints each argument on its own line, so the address with a blank in it must come
// back as one line; split at the blank it would give two.
TEST_F(link_opening, web_addresses_and_data_tree_documents_reach_the_handler_as_one_argument) {
    test_support::log_capture log;
    EXPECT_TRUE(ui::open_scenario_link("https://a.example/Doc?q=A b"));
    auto first = calls(1);
    ASSERT_EQ(first.size(), 1u);
    // The pid cannot be known beforehand, so it is copied from the result and only the arguments
    // are really compared.
    EXPECT_EQ(first[0], (std::vector<std::string>{first[0][0], "https://a.example/Doc?q=A b"}));

    EXPECT_TRUE(ui::open_scenario_link("docs/Route.PDF"));
    auto both = calls(2);
    ASSERT_EQ(both.size(), 2u);
    // The second reading returns both calls in unknown order; the one whose pid differs from the
    // first call's is the document.
    auto const &document = both[0][0] == first[0][0] ? both[1] : both[0];
    // The target is written "Route.PDF" but the file is "route.pdf": the handler must receive the
    // absolute path of the real file.
    auto const expected = fs::canonical(scratch.path() / "data/docs/route.pdf").string();
    EXPECT_EQ(document, (std::vector<std::string>{document[0], expected}));
    EXPECT_EQ(log.count_starting("Bad scenario: "), 0u);

    for (auto const &call : both) {
        EXPECT_TRUE(reaped_within(call[0], 5000ms)) << "pid " << call[0];
    }
}

TEST_F(link_opening, other_targets_are_refused_with_the_message_and_nothing_starts) {
    // This file and notes.doc really exist, so their refusal cannot be put down to a missing file.
    scratch.write("data/scenery/x.sh", "#!/bin/sh\n");
    scratch.write("data/notes.doc", "");
    test_support::log_capture log;
    for (std::string const target : {"file:///etc/passwd", "scenery/x.sh", "../x.pdf", "/etc/hostname.txt", "notes.doc",
                                     "docs/missing.pdf", "ftp://a.example/x.txt", "docs"}) {
        EXPECT_TRUE(ui::link_open_target(target).empty()) << target;
        EXPECT_FALSE(ui::open_scenario_link(target)) << target;
        // Two messages per target: one from link_open_target and one from open_scenario_link.
        EXPECT_EQ(log.count("Bad scenario: link target refused \"" + target + "\""), 2u) << target;
    }
    std::this_thread::sleep_for(200ms); // a wrongly started handler would have written by now
    EXPECT_TRUE(fs::is_empty(scratch.path() / "calls"));
}

// With PATH set to an empty directory no handler can be found. The failure must reach the caller
// as false and the log with the system's error text.
TEST(link_opener, a_handler_that_cannot_start_is_logged) {
    char const *path = std::getenv("PATH");
    std::string const saved = path == nullptr ? "" : path;
    test_support::scratch_directory empty;
    setenv("PATH", empty.path().c_str(), 1);
    test_support::log_capture log;
    // The result is kept and checked later, so that PATH is restored before any expectation runs.
    bool const opened = ui::open_scenario_link("https://a.example/");
    setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(opened);
    EXPECT_EQ(log.count("launcher: cannot open link \"https://a.example/\": No such file or directory"), 1u);
}

} // namespace
