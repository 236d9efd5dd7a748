// A child process joined to the parent by one pipe: the parent reads its standard output or writes its
// standard input. The command line is split into words here; no shell ever runs it.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

// The words of a command line: split at blanks and tabs, a double-quoted part keeps its blanks (the
// quotes go), nothing else is special. A non-empty record name replaces "{RECORD}" in the first word
// holding it, after the split, so a name with blanks stays one argument.
std::vector<std::string> command_words(std::string_view line, std::string_view record_name = {});

class piped_proc {
public:
    enum class failure_log { report, quiet };

    // to_child false: the parent reads the child's standard output; true: it writes the child's standard
    // input. The child runs in a process group of its own and shares the parent's standard error.
    piped_proc(std::vector<std::string> const &words, bool to_child, failure_log log = failure_log::report);
    piped_proc(std::string_view command_line, bool to_child, failure_log log = failure_log::report);
    // Closes the pipe and reaps the child (see close).
    ~piped_proc();
    piped_proc(piped_proc const &) = delete;
    piped_proc &operator=(piped_proc const &) = delete;

    // Bytes moved; 0 when there is no pipe end, at the end of input, or when the call fails.
    std::size_t read(void *buffer, std::size_t count);
    std::size_t write(void const *buffer, std::size_t count);

    // True when the child was started.
    bool started() const { return started_; }
    // SIGTERM to the child's group, unless it has been reaped; a read blocked on it then returns 0.
    // Callable from another thread while this object lives.
    void terminate();
    // Closes the write end, then the read end, and reaps the child: it is given 5 s to end, then 1 s
    // after SIGTERM to its group, then SIGKILL. Once is enough; later calls do nothing.
    void close();

private:
    void start(std::vector<std::string> const &words, bool to_child, failure_log log);
    // Polls for the child's end for up to the given time; true once it has been reaped.
    bool reaped_within(std::chrono::milliseconds limit);
    void signal_group(int signal_number);

    int read_fd_ = -1;
    int write_fd_ = -1;
    bool started_ = false;
    std::mutex child_mutex_; // guards pid_ between the reaping thread and terminate
    pid_t pid_ = -1;         // -1 once reaped or never started
};
