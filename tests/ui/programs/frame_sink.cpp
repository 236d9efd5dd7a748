// A stand-in recorder for the preview's tests: "FILE" copies its standard input into the file until the
// end of input; "stall" never reads and waits to be ended.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: frame_sink FILE | frame_sink stall\n");
        return 2;
    }
    if (std::strcmp(argv[1], "stall") == 0) {
        for (;;) {
            ::pause();
        }
    }
    std::FILE *out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror("frame_sink");
        return 1;
    }
    char buffer[65536];
    for (;;) {
        auto const got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(got), out) != static_cast<std::size_t>(got)) {
            std::fclose(out);
            return 1;
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
