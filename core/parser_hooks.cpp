// The tokenizer's ".inc" file hooks.
#include "core/parser_hooks.h"

// Keeps one process-wide pair of hooks, created empty on first use; a notification does nothing
// while its pointer is null.
inc_file_hooks &registered_inc_file_hooks() {
    static inc_file_hooks hooks;
    return hooks;
}

void notify_inc_file_opened() {
    if (auto const opened = registered_inc_file_hooks().opened) {
        opened();
    }
}

void notify_inc_file_closed() {
    if (auto const closed = registered_inc_file_hooks().closed) {
        closed();
    }
}
