// register_ui_audio_hooks: the panels' hook into sound playback.
#pragma once

// Transcripts of starting sounds go to the subtitle list.
void register_ui_audio_hooks();
