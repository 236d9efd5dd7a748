// Sorted, non-throwing directory walks for the launcher's scans.
#include "launcher/directory_walk.h"

#include <algorithm>
#include <system_error>

#include "core/logs.h"
#include "core/utilities.h"

namespace ui {

namespace {

// Reads directories into name-sorted lists and hands the entries that are not directories to a
// callback. walk_directory_tree starts the recursion with an empty relative path, and walk reads
// and sorts a whole directory before it visits or descends into its entries. A failure travels up
// as a false return with its reason in one shared string, and only the outermost call reports it.
std::string failure(char const *operation, std::error_code const &code, std::filesystem::path const &directory)
{
    return std::string(operation) + ": " + code.message() + " [" + directory.generic_string() + "]";
}

// Names are folded once per entry, not per comparison. Names that differ only in case fall back to
// the exact name, so "A.txt" comes before "a.txt" whatever order the system listed them in.
void sort_entries(std::vector<directory_entry> &entries)
{
    struct keyed {
        std::string folded;
        std::string name;
        directory_entry entry;
    };
    std::vector<keyed> keys;
    keys.reserve(entries.size());
    for (auto &entry : entries) {
        auto name = entry.path.filename().string();
        // Braced initialisers run left to right, so the name is folded before it is moved from.
        keys.push_back({to_lower_copy(name), std::move(name), std::move(entry)});
    }
    std::sort(keys.begin(), keys.end(), [](keyed const &a, keyed const &b) {
        return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
    });
    for (std::size_t i = 0; i < keys.size(); ++i) {
        entries[i] = std::move(keys[i].entry);
    }
}

// false when the walk stopped
bool walk(std::filesystem::path const &directory, std::filesystem::path const &relative,
          std::function<void(std::filesystem::path const &, std::filesystem::path const &)> const &file,
          std::string &error)
{
    std::vector<directory_entry> entries;
    auto const complete = read_sorted_directory(directory, entries, error);
    for (auto const &entry : entries) {
        auto const name = entry.path.filename();
        if (entry.is_directory) {
            if (!walk(entry.path, relative / name, file, error)) {
                return false;
            }
        } else {
            file(entry.path, relative / name);
        }
    }
    // After a partial read the entries found so far have still gone to the callback; the false
    // then stops the parents.
    return complete;
}

} // namespace

bool read_sorted_directory(std::filesystem::path const &directory, std::vector<directory_entry> &entries,
                           std::string &error)
{
    std::error_code code;
    std::filesystem::directory_iterator at(directory, code);
    if (code) {
        error = failure("directory_iterator::directory_iterator", code, directory);
        return false;
    }
    bool complete = true;
    for (; at != std::filesystem::directory_iterator(); at.increment(code)) {
        if (code) {
            break;
        }
        std::error_code status_code;
        // The status is that of the link itself, so a link to a directory counts as a plain entry
        // and cannot lead the walk in circles. An entry whose status cannot be read is kept as a
        // non-directory.
        auto const status = at->symlink_status(status_code);
        entries.push_back({at->path(), !status_code && status.type() == std::filesystem::file_type::directory});
    }
    // A failed increment turns the iterator into the end iterator, so the loop can finish as if
    // complete; only the code tells the two apart.
    if (code) {
        error = failure("directory_iterator::operator++", code, directory);
        complete = false;
    }
    sort_entries(entries);
    return complete;
}

void walk_directory_tree(std::filesystem::path const &root,
                         std::function<void(std::filesystem::path const &, std::filesystem::path const &)> const &file,
                         std::string const &stop_message)
{
    std::string error;
    if (!walk(root, {}, file, error)) {
        report_error(stop_message + error, log_types::file);
    }
}

} // namespace ui
