// register_audio_simulation_hooks: the sound override table as the simulation sees it.
#pragma once

void register_audio_simulation_hooks();
