// inc_file_hooks: what the tokenizer's opening and closing of an ".inc" file does beyond reading it.
#pragma once

// The scenery's node groups follow its ".inc" files; the simulation hands these over at start-up.
// Until then an ".inc" file is only read.
struct inc_file_hooks {
    void (*opened)() = nullptr; // a parser opened an ".inc" file
    void (*closed)() = nullptr; // that parser ends
};

inc_file_hooks &registered_inc_file_hooks();

// Each runs its hook when one is registered.
void notify_inc_file_opened();
void notify_inc_file_closed();
