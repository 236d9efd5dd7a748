// The one resolver through which data files are found: '\' becomes '/', and a path
// that does not exist exactly is matched component by component ignoring ASCII case.
#pragma once

#include <string>
#include <string_view>

enum class path_origin {
    plain,   // trusted paths: the settings file, the program's own names
    content, // named by content or a network peer: must stay inside the data tree
};

// The path as it exists on disk (file or directory), or an empty text when nothing
// matches. A content path that is absolute or holds a ".." component is refused
// with a "Bad file: " error and answers empty.
std::string resolve_file_path(std::string_view path, path_origin origin = path_origin::plain);

// Whether a content path stays inside the data tree (relative, no ".." component).
bool is_path_inside_data_tree(std::string_view path);

// The whole file found by the resolver (plain origin); empty when there is none or it cannot be read.
std::string read_resolved_file(std::string const &path);

// '\' to '/', nothing else.
std::string normalise_path_separators(std::string_view path);

// Drops every cached directory listing.
void clear_file_resolver_cache();
