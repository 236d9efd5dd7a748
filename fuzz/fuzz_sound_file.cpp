// Fuzz target: arbitrary bytes as a sound file (the first byte picks ".wav", ".flac" or ".ogg") fetched into a bank with no OpenAL context.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "audio/buffer_bank.h"
#include "core/file_resolver.h"
#include "fuzz/fuzz_environment.h"

namespace {

[[maybe_unused]] bool const entered = fuzz_support::enter_empty_directory();

} // namespace

// libvorbis keeps a block of a stream whose setup header is broken; libsndfile cannot free it
extern "C" char const *__lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    static char const *const extensions[] = {".wav", ".flac", ".ogg"};
    std::filesystem::create_directories("sounds");
    for (char const *extension : extensions) {
        std::filesystem::remove(std::string("sounds/fz") + extension);
    }
    {
        std::ofstream file(std::string("sounds/fz") + extensions[data[0] % 3], std::ios::binary);
        file.write(reinterpret_cast<char const *>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    clear_file_resolver_cache();
    buffer_bank bank;
    bank.fetch("fz");
    return 0;
}
