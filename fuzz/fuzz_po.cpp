// Fuzz target: arbitrary bytes as the translation file, read through init, then every key looked up.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/settings.h"
#include "core/translation.h"

namespace {

// A private working directory holding "lang/fuzz.po", removed at exit.
class fuzz_directory {
public:
    // The process id keeps fuzzers running side by side out of each other's files. Setting the
    // language to "fuzz" makes init read the file that each input rewrites.
    fuzz_directory() {
        path_ = std::filesystem::temp_directory_path() / ("zq41-fuzz-po-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_ / "lang");
        std::filesystem::current_path(path_);
        global_settings().lang = "fuzz";
        global_settings().debuglog = 0;
    }
    // Steps out of the directory before removing it; the error codes keep a failed step from
    // throwing out of a destructor.
    ~fuzz_directory() {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::filesystem::path path_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    static fuzz_directory directory;
    {
        // The enclosing block closes the file, so init reads all of it.
        std::ofstream file("lang/fuzz.po", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<char const *>(data), static_cast<std::streamsize>(size));
    }
    translation_table table;
    table.init();
    for (auto const &[key, translation] : table.entries()) {
        if (table.lookup(key) != translation) {
            __builtin_trap();
        }
        char const *cached = table.lookup_cstr(key.c_str(), true);
        // Compares pointers, not texts: asking twice must give the same stored string. c_str()
        // ends a key at its first zero byte, so such a key is looked up shortened.
        if (cached != table.lookup_cstr(key.c_str(), true)) {
            __builtin_trap();
        }
        table.lookup_format(key.c_str(), false);
        table.cab_control_label(key);
    }
    table.coupling_name(static_cast<int>(size));
    return 0;
}
