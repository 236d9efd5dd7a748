// A stand-in camera for the preview's tests: "W H fps R G B" writes frames of one RGB colour to its
// standard output at that rate until the reader goes; "silent" writes nothing and waits to be ended.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

bool write_whole(unsigned char const *data, std::size_t count) {
    while (count > 0) {
        auto const moved = ::write(STDOUT_FILENO, data, count);
        if (moved <= 0) {
            return false;
        }
        data += moved;
        count -= static_cast<std::size_t>(moved);
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "silent") == 0) {
        for (;;) {
            ::pause();
        }
    }
    if (argc != 7) {
        std::fprintf(stderr, "usage: frame_source W H FPS R G B | frame_source silent\n");
        return 2;
    }
    long const width = std::strtol(argv[1], nullptr, 10);
    long const height = std::strtol(argv[2], nullptr, 10);
    double const fps = std::strtod(argv[3], nullptr);
    if (width < 1 || height < 1 || width > 8192 || height > 8192 || !(fps > 0.0)) {
        std::fprintf(stderr, "frame_source: bad size or rate\n");
        return 2;
    }
    unsigned char const rgb[3] = {static_cast<unsigned char>(std::atoi(argv[4])),
                                  static_cast<unsigned char>(std::atoi(argv[5])),
                                  static_cast<unsigned char>(std::atoi(argv[6]))};
    std::vector<unsigned char> frame(static_cast<std::size_t>(width * height * 3));
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = rgb[i % 3];
    }
    auto const period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / fps));
    // paced from the start, so the rate does not drift with the time each write takes
    auto next = std::chrono::steady_clock::now();
    while (write_whole(frame.data(), frame.size())) {
        next += period;
        std::this_thread::sleep_until(next);
    }
    return 0;
}
