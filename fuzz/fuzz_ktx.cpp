// Fuzz target: arbitrary bytes read as a KTX texture under a 256 size limit, so levels are dropped or halved.
#include <cstddef>
#include <cstdint>

#include "core/settings.h"
#include "resources/texture_readers.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size) {
    // the logs read the global settings: no log files
    global_settings().debuglog = 0;
    memory_byte_source source(data, size);
    texture_data texture;
    read_texture_data("fuzz", ".ktx", source, 256, texture);
    return 0;
}
