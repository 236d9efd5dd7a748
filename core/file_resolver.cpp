// Finds data files written for a case-insensitive file system on a case-sensitive one.
#include "core/file_resolver.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/logs.h"

namespace fs = std::filesystem;

namespace {

// Resolves a path in two stages: the text with normalised separators is tried as it stands, and
// only if that does not exist is it walked component by component, with directory listings
// supplying the real spelling. The listings sit in one process-wide cache behind a mutex and are
// read again when a directory's modification time differs. Content paths must first pass a check
// on the text alone. A failed lookup gives an empty text, which callers have to test for.
struct directory_listing {
    fs::file_time_type modified;
    std::vector<std::string> names; // in byte order
};

class listing_cache {
public:
    // The name in the directory that equals the wanted one ignoring ASCII case, or "".
    std::string find(std::string const &directory, std::string const &wanted) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The pointer leads into listings_, so it is used only while the lock is held; the
        // matching name leaves as a copy.
        directory_listing const *listing = fresh_listing(directory);
        if (listing == nullptr) {
            return {};
        }
        // Byte order puts capitals first, so with both "Track.scn" and "track.scn" present, a
        // search for "TRACK.SCN" gives "Track.scn" whatever order the disk lists them in.
        for (auto const &name : listing->names) {
            if (equal_ignoring_ascii_case(name, wanted)) {
                return name;
            }
        }
        return {};
    }

    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        listings_.clear();
    }

private:
    static bool equal_ignoring_ascii_case(std::string const &a, std::string const &b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (lower_ascii(a[i]) != lower_ascii(b[i])) {
                return false;
            }
        }
        return true;
    }

    static char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

    // The cached listing, re-read when the directory changed since it was taken.
    directory_listing const *fresh_listing(std::string const &directory) {
        std::error_code error;
        // Taken before the directory is read, so a change during the reading that moves this time
        // on makes the next call read again.
        auto const modified = fs::last_write_time(directory.empty() ? "." : directory, error);
        if (error) {
            listings_.erase(directory);
            return nullptr;
        }
        auto found = listings_.find(directory);
        if (found != listings_.end() && found->second.modified == modified) {
            return &found->second;
        }
        directory_listing listing{modified, {}};
        for (auto const &entry : fs::directory_iterator(directory.empty() ? "." : directory, error)) {
            listing.names.push_back(entry.path().filename().string());
        }
        if (error) {
            listings_.erase(directory);
            return nullptr;
        }
        std::sort(listing.names.begin(), listing.names.end());
        // Replaces an outdated listing in place; an unordered_map keeps its elements' addresses
        // when it rehashes, so the pointer survives later insertions.
        return &(listings_[directory] = std::move(listing));
    }

    std::mutex mutex_;
    std::unordered_map<std::string, directory_listing> listings_;
};

listing_cache &cache() {
    static listing_cache instance;
    return instance;
}

bool exists(std::string const &path) {
    std::error_code error;
    return fs::exists(path.empty() ? "." : path, error);
}

// Empty components are kept: "a//b" gives "a", "", "b"; "/x" gives "", "x"; an empty path gives a
// single empty part.
std::vector<std::string> split_components(std::string const &path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto const end = std::min(path.find('/', start), path.size());
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string join(std::string const &directory, std::string const &name) {
    if (directory.empty()) {
        return name;
    }
    if (directory.back() == '/') {
        return directory + name;
    }
    return directory + "/" + name;
}

// With only "data/Track.scn" on disk, "Data/track.scn" first becomes "data" through the listing of
// the current directory, then "data/Track.scn" through the listing of "data".
std::string resolve_ignoring_case(std::string const &path) {
    std::string resolved;
    auto const parts = split_components(path);
    std::size_t first = 0;
    if (!path.empty() && path.front() == '/') {
        resolved = "/";
        first = 1;
    }
    for (std::size_t i = first; i < parts.size(); ++i) {
        auto const &part = parts[i];
        if (part.empty() || part == ".") {
            continue; // "a//b", "./a" and a trailing '/'
        }
        // An exact name wins over one that differs in case. A ".." in a plain path also passes
        // here, since directory listings do not contain it.
        auto const exact = join(resolved, part);
        if (exists(exact)) {
            resolved = exact;
            continue;
        }
        auto const match = cache().find(resolved, part);
        if (match.empty()) {
            return {};
        }
        resolved = join(resolved, match);
    }
    return resolved.empty() ? std::string(".") : resolved;
}

} // namespace

std::string normalise_path_separators(std::string_view path) {
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

// Only whole components count: "a..b" is accepted, while "a/../b" is refused although it would end
// up inside the tree.
bool is_path_inside_data_tree(std::string_view path) {
    if (path.empty()) {
        return true;
    }
    // The raw text is tested, so a leading '\' has to count as well: it would become '/' later.
    if (path.front() == '/' || path.front() == '\\') {
        return false;
    }
    auto const is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (path.size() >= 2 && is_letter(path[0]) && path[1] == ':') {
        return false; // a drive letter
    }
    for (auto const &part : split_components(normalise_path_separators(path))) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

std::string resolve_file_path(std::string_view path, path_origin origin) {
    if (origin == path_origin::content && !is_path_inside_data_tree(path)) {
        report_error("Bad file: refused path outside the data tree \"" + std::string(path) + "\"", 2);
        return {};
    }
    auto const normal = normalise_path_separators(path);
    if (normal.empty()) {
        return {};
    }
    if (exists(normal)) {
        return normal;
    }
    return resolve_ignoring_case(normal);
}

void clear_file_resolver_cache() {
    cache().clear();
}

std::string read_resolved_file(std::string const &path) {
    // When nothing was resolved, the open fails on the empty name and the read below yields an
    // empty text.
    std::ifstream input(resolve_file_path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}
