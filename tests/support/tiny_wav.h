// A tiny generated sound file for fixtures whose definitions name sounds: 16-bit mono PCM, a few samples of silence.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace test_support {

inline void write_tiny_wav(std::filesystem::path const &file, std::uint32_t frames = 64)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    auto u16 = [&out](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    std::uint32_t const bytes = frames * 2;
    out << "RIFF";
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16);
    u16(1);     // PCM
    u16(1);     // mono
    u32(22050); // rate
    u32(44100); // bytes per second
    u16(2);
    u16(16);
    out << "data";
    u32(bytes);
    out << std::string(bytes, '\0');
}

} // namespace test_support
