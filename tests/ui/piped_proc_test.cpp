// Child processes on one pipe: word splitting without a shell, reading, writing, inheritance and reaping.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/piped_proc.h"
#include "tests/support/log_capture.h"

namespace {

std::string read_all(piped_proc &child) {
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = child.read(buffer, sizeof buffer)) > 0;) {
        text.append(buffer, got);
    }
    return text;
}

// The pipes this process holds open, as "pipe:[inode]".
std::vector<std::string> open_pipes() {
    std::vector<std::string> pipes;
    for (auto const &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        auto target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.starts_with("pipe:")) {
            pipes.push_back(std::move(target));
        }
    }
    return pipes;
}

// A killed process can stay a zombie until its parent, or init, collects it: polled, with a bound.
bool group_gone_within_seconds(pid_t group, int seconds) {
    for (int step = 0; step < seconds * 100; ++step) {
        if (::kill(-group, 0) == -1 && errno == ESRCH) {
            return true;
        }
        ::usleep(10000);
    }
    return false;
}

} // namespace

TEST(command_words, split_at_blanks_and_tabs_with_quoted_parts_and_no_other_rule) {
    struct row {
        char const *line;
        char const *record_name;
        std::vector<std::string> words;
    };
    std::vector<row> const rows{
        {"rec -o {RECORD}.raw", "N", {"rec", "-o", "N.raw"}},
        {"rec -o {RECORD}.raw", "", {"rec", "-o", "{RECORD}.raw"}},
        {"rec {RECORD} {RECORD}", "a b", {"rec", "a b", "{RECORD}"}},
        {" \ta\t\tb  ", "", {"a", "b"}},
        {"sh -c \"x | y  >z\" \"\" q\"u o\"te", "", {"sh", "-c", "x | y  >z", "", "qu ote"}},
        {"echo $HOME * ; `id`", "", {"echo", "$HOME", "*", ";", "`id`"}},
        {"", "N", {}},
    };
    for (auto const &r : rows) {
        EXPECT_EQ(command_words(r.line, r.record_name), r.words) << r.line << " / " << r.record_name;
    }
}

TEST(piped_proc, reads_exactly_what_the_child_writes_then_zero) {
    piped_proc child("head -c 49152 /dev/zero", false);
    ASSERT_TRUE(child.started());
    std::size_t total = 0;
    char buffer[5000];
    for (std::size_t got; (got = child.read(buffer, sizeof buffer)) > 0;) {
        total += got;
    }
    EXPECT_EQ(total, 49152u);
    EXPECT_EQ(child.read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(child.write(buffer, 1), 0u); // a reading pipe has no write end
}

TEST(piped_proc, words_reach_the_program_as_written_with_no_shell_between) {
    piped_proc child("echo $HOME \"a  b\" *", false);
    EXPECT_EQ(read_all(child), "$HOME a  b *\n");
}

TEST(piped_proc, writing_to_a_child_that_has_ended_gives_zero_and_the_program_lives_on) {
    piped_proc child("true", true);
    ASSERT_TRUE(child.started());
    char const bytes[4096] = {};
    // until the child's end has gone; bounded, since a pipe holds far less than this
    std::size_t moved = 1;
    for (int attempt = 0; attempt < 100000 && moved > 0; ++attempt) {
        moved = child.write(bytes, sizeof bytes);
        if (moved > 0) {
            ::usleep(1000);
        }
    }
    EXPECT_EQ(moved, 0u);
    char buffer[1];
    EXPECT_EQ(child.read(buffer, 1), 0u);
}

TEST(piped_proc, a_program_that_cannot_start_is_reported_unless_asked_to_keep_quiet) {
    test_support::log_capture log;
    piped_proc missing("/nonexistent/zq41-no-such-program x", false);
    EXPECT_FALSE(missing.started());
    char buffer[8];
    EXPECT_EQ(missing.read(buffer, sizeof buffer), 0u);
    piped_proc quiet("/nonexistent/zq41-no-such-program", true, piped_proc::failure_log::quiet);
    EXPECT_FALSE(quiet.started());
    EXPECT_EQ(quiet.write(buffer, sizeof buffer), 0u);
    piped_proc nothing("  ", false);
    EXPECT_FALSE(nothing.started());
    EXPECT_EQ(log.count("piped_proc: CreateProcess failed!"), 2u);
}

// Only the child's own end is inherited: another child's pipe left open in it would hold back that
// pipe's end of input.
TEST(piped_proc, a_child_holds_no_end_of_another_childs_pipe) {
    auto const before = open_pipes();
    piped_proc writer("sleep 30", true);
    ASSERT_TRUE(writer.started());
    std::vector<std::string> writer_ends;
    for (auto const &pipe : open_pipes()) {
        if (std::find(before.begin(), before.end(), pipe) == before.end()) {
            writer_ends.push_back(pipe);
        }
    }
    ASSERT_EQ(writer_ends.size(), 1u); // the child's end was closed here after the start
    piped_proc lister("ls -l /proc/self/fd", false);
    auto const listing = read_all(lister);
    EXPECT_NE(listing.find("pipe:"), std::string::npos) << listing; // its own standard output
    EXPECT_EQ(listing.find(writer_ends[0]), std::string::npos) << listing;
    writer.terminate();
}

TEST(piped_proc, a_child_that_ignores_its_end_of_input_and_sigterm_is_killed_with_its_group_and_reaped) {
    pid_t group = 0;
    {
        // the shell names itself, then waits in a child that inherits the ignored SIGTERM
        piped_proc child("sh -c \"echo $$; trap '' TERM; sleep 30; echo late\"", false);
        ASSERT_TRUE(child.started());
        char buffer[32] = {};
        ASSERT_GT(child.read(buffer, sizeof buffer - 1), 0u);
        group = static_cast<pid_t>(std::stol(buffer));
        ASSERT_GT(group, 0);
        EXPECT_EQ(::kill(-group, 0), 0);
    }
    // the shell was this process's child: reaped before the destructor returned
    errno = 0;
    EXPECT_EQ(::kill(group, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(group_gone_within_seconds(group, 5)); // its sleep, reparented, is gone too
    int status = 0;
    EXPECT_LE(::waitpid(-1, &status, WNOHANG), 0);
}
