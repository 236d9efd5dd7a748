// The launcher's directory walks: entries sorted by name with ASCII case folding, so every machine reads the same order.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ui {

struct directory_entry {
    std::filesystem::path path;
    bool is_directory = false; // links are not followed
};

// The entries of one directory, sorted. On failure the entries read before it are kept and
// error holds the reason ("directory_iterator::operator++: ... [dir]").
bool read_sorted_directory(std::filesystem::path const &directory, std::vector<directory_entry> &entries,
                           std::string &error);

// Depth first below root, a directory's contents right after it; file gets every entry that is not
// a directory, with its path relative to root. A failure stops the walk and is reported as
// stop_message + reason (log type 2).
void walk_directory_tree(std::filesystem::path const &root,
                         std::function<void(std::filesystem::path const &file, std::filesystem::path const &relative)> const &file,
                         std::string const &stop_message);

} // namespace ui
