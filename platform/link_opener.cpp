// The link opener: posix_spawnp of xdg-open and a detached waiter for the child.
#include "platform/link_opener.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "core/logs.h"

extern char **environ;

bool open_link(std::string const &target) {
    std::string program = "xdg-open";
    std::string argument = target;
    char *argv[] = {program.data(), argument.data(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // a handler started from here must not inherit an ignored SIGPIPE
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    int const result = ::posix_spawnp(&child, argv[0], nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        report_error("launcher: cannot open link \"" + target + "\": " + std::strerror(result), log_types::generic);
        return false;
    }
    // the handler may run as long as it likes; only its exit status has to be collected
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
        }
    }).detach();
    return true;
}
