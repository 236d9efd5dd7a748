// A case that needs a library's once-per-process state to itself runs again, alone, in a child process.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace test_support {

namespace own_process_detail {

inline constexpr char const *marker = "ZQ41_OWN_PROCESS";

// Runs the program with the arguments and the marker in its environment; its standard output and
// error, and whether it ended with 0.
inline bool run_child(std::string const &program, std::vector<std::string> const &arguments, std::string &output)
{
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) {
        output = "no pipe for the child";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);

    std::vector<std::string> environment{std::string(marker) + "=1"};
    for (char **entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    std::vector<char *> envp;
    for (auto &entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (auto &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    int const spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    if (spawned != 0) {
        ::close(pipe_ends[0]);
        output = "cannot start " + program;
        return false;
    }
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(pipe_ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace own_process_detail

// OpenAL Soft, for one, reads its configuration once per process. A case that needs one of its own
// begins with `if (test_support::runs_in_own_process()) return;`: in the test executable's run the
// call runs the case again alone in a child of the same executable, fails the case with the child's
// output when the child fails, and answers true; in that child it answers false and the case runs.
inline bool runs_in_own_process()
{
    if (std::getenv(own_process_detail::marker) != nullptr) {
        return false;
    }
    auto const *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string const name = std::string(info->test_suite_name()) + "." + info->name();
    std::string output;
    // the running file itself, also when a new build has replaced the one at its path
    bool const passed = own_process_detail::run_child("/proc/self/exe", {"--gtest_filter=" + name}, output);
    EXPECT_TRUE(passed) << "the child process running " << name << " alone failed:\n" << output;
    // a filter that matched nothing would pass without running the case
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    return true;
}

} // namespace test_support
