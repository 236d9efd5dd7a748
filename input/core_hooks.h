// register_input_core_hooks: the input subsystem's hooks into the settings reader, the cab's lamps and the external reports.
#pragma once

// "feedbackmode" and "feedbackport" reach the feedback console (PoKeys::SetMode) after every parse;
// the cab's lamp and buzzer bits reach the console; the scenery, events and vehicles' reports go
// out through the window-message link.
void register_input_core_hooks();
