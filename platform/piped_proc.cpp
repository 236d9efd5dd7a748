// Child processes on pipe2 and posix_spawnp: word splitting, start-up, reading, writing and reaping.
#include "platform/piped_proc.h"

#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/logs.h"

extern char **environ;

namespace {

constexpr std::chrono::milliseconds end_wait{5000};
constexpr std::chrono::milliseconds term_wait{1000};
constexpr std::chrono::milliseconds poll_step{5};

// A child that has gone must turn writes into errors, not end the program.
void ignore_sigpipe_once() {
    static bool const ignored = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)ignored;
}

void close_fd(int &fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// The attributes and file actions of one spawn, released on every path.
struct spawn_setup {
    posix_spawnattr_t attributes{};
    posix_spawn_file_actions_t actions{};

    spawn_setup(int child_end, int target_fd) {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
        // the child leads a group of its own, so stopping it reaches what it starts; it gets the
        // default SIGPIPE back, since an ignored disposition would be inherited
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
        // only this end is made inheritable; every other pipe end stays close-on-exec
        posix_spawn_file_actions_adddup2(&actions, child_end, target_fd);
    }
    ~spawn_setup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    spawn_setup(spawn_setup const &) = delete;
    spawn_setup &operator=(spawn_setup const &) = delete;
};

// One read or write, retried when a signal interrupts it; 0 for no descriptor, nothing asked or a failure.
template <typename transfer>
std::size_t transferred(int fd, std::size_t count, transfer const &call) {
    if (fd < 0 || count == 0) {
        return 0;
    }
    for (;;) {
        auto const moved = call();
        if (moved >= 0) {
            return static_cast<std::size_t>(moved);
        }
        if (errno != EINTR) {
            return 0;
        }
    }
}

} // namespace

std::vector<std::string> command_words(std::string_view line, std::string_view record_name) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    for (char const c : line) {
        if (c == '"') {
            quoted = !quoted;
            in_word = true; // "" is an empty argument
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (in_word) {
                words.push_back(std::move(word));
                word.clear();
                in_word = false;
            }
        } else {
            word.push_back(c);
            in_word = true;
        }
    }
    if (in_word) {
        words.push_back(std::move(word));
    }
    if (!record_name.empty()) {
        constexpr std::string_view placeholder = "{RECORD}";
        for (auto &each : words) {
            auto const at = each.find(placeholder);
            if (at != std::string::npos) {
                each.replace(at, placeholder.size(), record_name);
                break;
            }
        }
    }
    return words;
}

piped_proc::piped_proc(std::vector<std::string> const &words, bool to_child, failure_log log) {
    start(words, to_child, log);
}

piped_proc::piped_proc(std::string_view command_line, bool to_child, failure_log log) {
    start(command_words(command_line), to_child, log);
}

piped_proc::~piped_proc() {
    close();
}

void piped_proc::start(std::vector<std::string> const &words, bool to_child, failure_log log) {
    auto const fail = [log](char const *message) {
        if (log == failure_log::report) {
            report_error(message, log_types::generic);
        }
    };
    ignore_sigpipe_once();
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        fail("piped_proc: CreatePipe failed!");
        return;
    }
    read_fd_ = ends[0];
    write_fd_ = ends[1];
    int &child_end = to_child ? read_fd_ : write_fd_;
    if (words.empty()) {
        close_fd(read_fd_);
        close_fd(write_fd_);
        fail("piped_proc: CreateProcess failed!");
        return;
    }
    std::vector<char *> argv;
    argv.reserve(words.size() + 1);
    for (auto const &word : words) {
        argv.push_back(const_cast<char *>(word.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    int result = 0;
    {
        spawn_setup const setup(child_end, to_child ? STDIN_FILENO : STDOUT_FILENO);
        result = ::posix_spawnp(&child, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    }
    close_fd(child_end);
    if (result != 0) {
        close_fd(read_fd_);
        close_fd(write_fd_);
        fail("piped_proc: CreateProcess failed!");
        return;
    }
    std::lock_guard const lock(child_mutex_);
    pid_ = child;
    started_ = true;
}

std::size_t piped_proc::read(void *buffer, std::size_t count) {
    return transferred(read_fd_, count, [&] { return ::read(read_fd_, buffer, count); });
}

std::size_t piped_proc::write(void const *buffer, std::size_t count) {
    return transferred(write_fd_, count, [&] { return ::write(write_fd_, buffer, count); });
}

void piped_proc::terminate() {
    signal_group(SIGTERM);
}

void piped_proc::signal_group(int signal_number) {
    std::lock_guard const lock(child_mutex_);
    if (pid_ > 0) {
        ::kill(-pid_, signal_number);
    }
}

void piped_proc::close() {
    close_fd(write_fd_);
    close_fd(read_fd_);
    if (reaped_within(end_wait)) {
        return;
    }
    signal_group(SIGTERM);
    if (reaped_within(term_wait)) {
        return;
    }
    signal_group(SIGKILL);
    std::lock_guard const lock(child_mutex_);
    if (pid_ > 0) {
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

bool piped_proc::reaped_within(std::chrono::milliseconds limit) {
    auto const deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        {
            std::lock_guard const lock(child_mutex_);
            if (pid_ <= 0) {
                return true;
            }
            auto const result = ::waitpid(pid_, nullptr, WNOHANG);
            if (result == pid_ || (result < 0 && errno != EINTR)) {
                pid_ = -1;
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(poll_step);
    }
}
