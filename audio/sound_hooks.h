// The subtitle panel's hook into playback: where a transcript goes when its part starts.
#pragma once

#include <string>

using transcript_sink = void (*)(std::string const &text);

// Registered at start-up by the panels; without one a transcript is dropped.
void set_transcript_sink(transcript_sink sink);
void show_transcript(std::string const &text);
