// Stand-in until the audio issue: a scenery sound as events and the region use it; plays nothing, each call is logged.
#pragma once

#include <iosfwd>
#include <string>

#include <glm/vec3.hpp>

class cParser;

// Play flags of the events: 0x82 play once, 0x83 loop.
namespace sound_flags {
inline constexpr int exclusive = 0x80;
inline constexpr int looping = 0x01;
inline constexpr int event = 0x02;
} // namespace sound_flags

// No buffers and no OpenAL source: `play`, `stop` and `replay_if_looping` write one log line
// each ("sound play: name 0x82" with the flags in hex, "sound stop: name" with " skip end" when
// told so, "sound replay: name" for a looping sound).
class sound_source {
public:
    sound_source() = default;
    // Placement 1 internal, 2 engine, 3 external; the range is the audible distance in metres.
    sound_source(int sound_placement, double sound_range) : placement(sound_placement), range(sound_range) {}

    glm::dvec3 location() const { return offset; }
    // scenery: the definition, one bare file token or a "{" ... "}" block. The stand-in keeps the
    // file of a bare token (or the block's first) as the main part and plays nothing.
    void deserialize(cParser &input, int kind, int flags = 0, double upper = 100.0);

    void play(int flags);
    void stop(bool skip_end = false);
    // Starts a looping sound again after it was out of range.
    void replay_if_looping();
    // One "node range 0 name sound x y z file endsound" line; nothing without a main file.
    void export_as_text(std::ostream &stream) const;

    int placement = 0;
    std::string name;
    std::string main_file;   // path of the main part, "sounds/..."
    double range = 0.0;      // audible range, metres
    glm::dvec3 offset{};
    bool looping = false;    // the last play asked for a loop
    bool playing = false;
};
