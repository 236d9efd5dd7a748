// zq41_netpeer: one lockstep peer of the loopback case, or one of its socket tools.
//   run DIR [--line TEXT]... [--script FILE] [--bound N] -- START-UP ARGUMENTS
//   relay DIR TARGET_PORT | hostile PORT | recording FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "peer_run.h"

namespace {

// Picks one of four modes from the first argument and passes the rest to the matching netpeer
// function, whose result becomes the exit status. Only the run mode has options; they are gathered
// into run_options before the peer starts. Any command line that fits no mode ends here with
// status 2.
int usage() {
    std::fprintf(stderr, "usage: zq41_netpeer run DIR [--line TEXT]... [--script FILE] [--bound N] -- ARGS...\n"
                         "       zq41_netpeer relay DIR TARGET_PORT | hostile PORT | recording FILE\n");
    return 2;
}

int run(int argc, char **argv) {
    netpeer::run_options options;
    options.directory = argv[2];
    int index = 3;
    for (; index < argc && std::strcmp(argv[index], "--") != 0; ++index) {
        if (index + 1 >= argc) {
            return usage();
        }
        std::string const flag = argv[index];
        // Takes the next argument whatever it is, even "--", so a flag always uses up two places.
        std::string const value = argv[++index];
        if (flag == "--line") {
            options.lines.push_back(value);
        } else if (flag == "--script") {
            options.script = value;
        } else if (flag == "--bound") {
            options.bound = std::strtoul(value.c_str(), nullptr, 10);
        } else {
            return usage();
        }
    }
    // Steps over the "--": if it stands at 5, the start-up arguments begin at 6. Without one,
    // index is already argc and the list stays empty.
    for (++index; index < argc; ++index) {
        options.arguments.emplace_back(argv[index]);
    }
    return netpeer::run_peer(options);
}

} // namespace

int main(int argc, char **argv) {
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0) {
        auto const status = run(argc, argv);
        std::fflush(stdout);
        std::fflush(stderr);
        // _Exit skips static destructors and exit handlers and need not flush the streams, hence
        // the two flushes before it.
        std::_Exit(status);
    }
    if (argc == 4 && std::strcmp(argv[1], "relay") == 0) {
        return netpeer::run_relay(argv[2], std::atoi(argv[3]));
    }
    if (argc == 3 && std::strcmp(argv[1], "hostile") == 0) {
        return netpeer::run_hostile(std::atoi(argv[2]));
    }
    if (argc == 3 && std::strcmp(argv[1], "recording") == 0) {
        return netpeer::read_recording(argv[2]);
    }
    return usage();
}
