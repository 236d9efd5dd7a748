// register_input_core_hooks: the input subsystem's hook into the settings reader.
#pragma once

// "feedbackmode" and "feedbackport" reach the feedback console (PoKeys::SetMode) after every parse.
void register_input_core_hooks();
