// Opens a web address or a document with the desktop's default handler (xdg-open), without a shell.
#pragma once

#include <string>

// Starts "xdg-open" with the target as its only argument and returns at once; a detached thread
// reaps the child. False, with "launcher: cannot open link ..." logged, when it cannot be started.
bool open_link(std::string const &target);
