// The panels' hook into sound playback: transcripts reach the subtitle list.
#include "ui/audio_hooks.h"

#include "audio/sound_hooks.h"
#include "ui/subtitle_list.h"

namespace {

void add_to_subtitles(std::string const &text) { global_subtitles().add_transcript(text); }

} // namespace

void register_ui_audio_hooks() { set_transcript_sink(&add_to_subtitles); }
