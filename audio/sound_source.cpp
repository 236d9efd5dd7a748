// Stand-in scenery sound: every call writes one program-log line instead of playing.
#include "audio/sound_source.h"

#include <ostream>
#include <string>
#include <string_view>

#include "core/logs.h"
#include "core/number_text.h"
#include "core/word_text.h"

namespace {
std::string hex_flags(int flags)
{
    static constexpr char digits[] = "0123456789abcdef";
    auto value = static_cast<unsigned>(flags);
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return "0x" + text;
}

constexpr std::string_view sounds_folder = "sounds/";
} // namespace

void sound_source::play(int flags)
{
    looping = (flags & sound_flags::looping) != 0;
    playing = true;
    write_log_str("sound play: " + name + " " + hex_flags(flags), log_types::generic);
}

void sound_source::stop(bool skip_end)
{
    playing = false;
    write_log_str("sound stop: " + name + (skip_end ? " skip end" : ""), log_types::generic);
}

void sound_source::replay_if_looping()
{
    // called every frame for every sound near the camera: only a loop has something to replay
    if (looping) {
        write_log_str("sound replay: " + name, log_types::generic);
    }
}

void sound_source::export_as_text(std::ostream &stream) const
{
    if (main_file.empty()) {
        return;
    }
    std::string_view file = main_file;
    if (file.substr(0, sounds_folder.size()) == sounds_folder) {
        file.remove_prefix(sounds_folder.size());
    }
    stream << "node ";
    write_shortest(stream, range);
    stream << " 0 ";
    // An unnamed node is written "none", which the node reader turns back into no name.
    write_word(stream, name.empty() ? std::string_view("none") : std::string_view(name));
    stream << " sound ";
    write_shortest(stream, offset);
    stream << ' ';
    write_word(stream, file);
    stream << " endsound\n";
}
