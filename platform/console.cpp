// Console output on Linux: standard output, coloured only when it is a terminal.
#include "platform/console.h"

#include <cstdio>

#include <unistd.h>

void platform_open_console() {}

std::string platform_console_format(std::string_view line, bool coloured) {
    std::string out;
    out.reserve(line.size() + 12);
    if (coloured) {
        out += "\x1b[1;32m";
    }
    for (char c : line) {
        auto const byte = static_cast<unsigned char>(c);
        // line breaks and tabs are layout; every other control byte could steer the terminal
        out += (byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7f ? '?' : c;
    }
    if (coloured) {
        out += "\x1b[0m";
    }
    out += '\n';
    return out;
}

void platform_console_write_green(std::string_view line) {
    auto const text = platform_console_format(line, ::isatty(STDOUT_FILENO) == 1);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
