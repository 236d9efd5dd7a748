// The process set-up every fuzz target shares: an empty working directory and no log files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "core/file_resolver.h"
#include "core/settings.h"

namespace fuzz_support {

inline std::string &empty_directory() {
    static std::string path;
    return path;
}

inline void remove_empty_directory() {
    std::error_code ignored;
    std::filesystem::remove_all(empty_directory(), ignored);
}

// Files named by the input must find nothing, and nothing may write log files. Returns true so
// that a target can run it once from a static initialiser.
inline bool enter_empty_directory() {
    auto pattern = (std::filesystem::temp_directory_path() / "zq41-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
        std::abort();
    }
    empty_directory() = pattern;
    std::atexit(remove_empty_directory);
    clear_file_resolver_cache();
    global_settings().debuglog = 0;
    return true;
}

// A broken invariant ends the run as a crash, which the fuzzer reports.
inline void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace fuzz_support
