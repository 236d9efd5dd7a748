// The audit hook that keeps screen scripts from writing files, starting programs, using the network or loading native code.
#pragma once

// Adds the hook for the next interpreter; call before every initialisation (finalising drops it).
// A refused operation raises PermissionError in the script and is reported
// ("Python Interpreter: refused " + event + " " + its first argument).
bool install_python_sandbox();
